#pragma once

#include <QQuickItem>
#include <QString>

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
