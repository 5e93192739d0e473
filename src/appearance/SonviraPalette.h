/*
 * Describes a palette as a value that C++ and QML can copy and compare. Its colours are set at
 * construction and have getters but no setters. The static functions give access to the built-in
 * palettes, whose ids are kept beside them in the table, not inside them.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

// One colour palette of the app. Immutable.
class SonviraPalette
{
    Q_GADGET
    QML_VALUE_TYPE(sonviraPalette)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor bg READ bg CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)

public:
    // Leaves the name empty and the four colours invalid until a real palette is assigned.
    SonviraPalette() = default;
    // fromRgba() keeps the alpha byte, which QColor's own QRgb constructor would ignore.
    SonviraPalette(QString name, QRgb accent, QRgb bg, QRgb surface, QRgb text)
        : _name(std::move(name)), _accent(QColor::fromRgba(accent)), _bg(QColor::fromRgba(bg)),
          _surface(QColor::fromRgba(surface)), _text(QColor::fromRgba(text))
    {
    }

    const QString& name() const { return _name; }
    QColor accent() const { return _accent; }
    QColor bg() const { return _bg; }
    QColor surface() const { return _surface; }
    QColor text() const { return _text; }

    // The palette table, in its fixed order: oled, midnight, ocean, sunset, forest, rose, gold.
    static const QList<std::pair<QString, SonviraPalette>>& all();
    // Takes the table's key, not the display name: "oled" is found, "OLED" is not.
    static std::optional<SonviraPalette> byId(const QString& id);

    friend bool operator==(const SonviraPalette&, const SonviraPalette&) = default;

private:
    QString _name;
    QColor _accent;
    QColor _bg;
    QColor _surface;
    QColor _text;
};
