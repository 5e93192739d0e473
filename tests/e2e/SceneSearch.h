#pragma once

#include <QQuickItem>
#include <QString>
#include <QTest>
#include <QWindow>

// Finds an object by its objectName in the visual tree below `under`, where loaded screens and the
// non-visual objects they hold (models) live.
inline QObject* findInScene(QQuickItem* under, const QString& name)
{
    if (under->objectName() == name)
        return under;
    if (auto* child = under->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return child;
    for (QQuickItem* child : under->childItems()) {
        if (QObject* found = findInScene(child, name))
            return found;
    }
    return nullptr;
}

// Shown in full: visible, enabled and opaque, with every item around it opaque too, so that a tap
// lands on it as a listener's would (steps and fields fade in together with their slide).
inline bool shownInFull(const QQuickItem* target)
{
    if (!target || !target->isVisible() || !target->isEnabled())
        return false;
    for (const QQuickItem* it = target; it; it = it->parentItem()) {
        if (it->opacity() < 1)
            return false;
    }
    return true;
}

// Types `text` into whatever has the keyboard focus of `window`, a key per character.
inline void typeText(QWindow* window, const QString& text)
{
    for (const QChar ch : text) {
        const auto key =
            ch.isLetterOrNumber() && ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(ch), Qt::NoModifier);
    }
}
