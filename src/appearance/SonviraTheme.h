/*
 * Defines the theme as plain data that QML reads as value types. build() fills a theme from a
 * palette in one go, and nothing here links the result back to that palette, so another palette
 * needs another build(). Both types compare by value, the theme's comparison relying on that of
 * its text styles.
 */
#pragma once

#include "appearance/SonviraPalette.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// A text style of the app theme.
struct SonviraTextStyle
{
    // The macro leaves the access level private, so the public: below is needed for the fields to
    // be reachable and for brace initialisation to work.
    Q_GADGET
    QML_VALUE_TYPE(sonviraTextStyle)
    Q_PROPERTY(qreal size MEMBER size CONSTANT)
    Q_PROPERTY(int weight MEMBER weight CONSTANT)
    Q_PROPERTY(qreal letterSpacing MEMBER letterSpacing CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)

public:
    // The order of these four fields matters, because build() fills them by position: {28, 800,
    // -0.6, t} means size 28, weight 800, spacing -0.6 and colour t.
    qreal size = 14;
    int weight = 400;
    qreal letterSpacing = 0;
    QColor color;

    friend bool operator==(const SonviraTextStyle&, const SonviraTextStyle&) = default;
};

// The app-wide visual theme derived from a palette: the defaults for everything a screen does not
// colour itself (page, dialogs, sliders, dividers, text styles, top bars). Dark, Material 3 shaped.
class SonviraTheme
{
    // A new field needs a property here to be visible in QML and an assignment in build(), or it
    // keeps its default.
    Q_GADGET
    QML_VALUE_TYPE(sonviraTheme)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor cardColor MEMBER cardColor CONSTANT)
    Q_PROPERTY(QColor dividerColor MEMBER dividerColor CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor onBackground MEMBER onBackground CONSTANT)
    Q_PROPERTY(SonviraTextStyle displayLarge MEMBER displayLarge CONSTANT)
    Q_PROPERTY(SonviraTextStyle titleMedium MEMBER titleMedium CONSTANT)
    Q_PROPERTY(SonviraTextStyle bodyMedium MEMBER bodyMedium CONSTANT)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground CONSTANT)
    Q_PROPERTY(QColor appBarForeground MEMBER appBarForeground CONSTANT)
    Q_PROPERTY(qreal appBarElevation MEMBER appBarElevation CONSTANT)
    Q_PROPERTY(qreal sliderTrackHeight MEMBER sliderTrackHeight CONSTANT)
    Q_PROPERTY(QColor sliderActiveTrack MEMBER sliderActiveTrack CONSTANT)
    Q_PROPERTY(QColor sliderInactiveTrack MEMBER sliderInactiveTrack CONSTANT)
    Q_PROPERTY(QColor sliderThumb MEMBER sliderThumb CONSTANT)
    Q_PROPERTY(qreal sliderThumbRadius MEMBER sliderThumbRadius CONSTANT)
    Q_PROPERTY(QColor sliderOverlay MEMBER sliderOverlay CONSTANT)
    Q_PROPERTY(qreal sliderOverlayRadius MEMBER sliderOverlayRadius CONSTANT)

public:
    // The result depends on the palette alone. ThemeProvider::theme() calls this at every read, so
    // it should stay cheap and free of side effects.
    static SonviraTheme build(const SonviraPalette& palette);

    // Colours start out invalid; only build() gives them usable values.
    QColor pageBackground, cardColor, dividerColor;
    QColor primary, onPrimary, secondary, onSecondary, error, onError;
    QColor surface, onSurface, outline, background, onBackground;
    SonviraTextStyle displayLarge, titleMedium, bodyMedium;
    QColor appBarBackground, appBarForeground;
    // The numeric defaults here and below repeat the values that build() sets, so change both
    // together.
    qreal appBarElevation = 0;
    qreal sliderTrackHeight = 3;
    QColor sliderActiveTrack, sliderInactiveTrack, sliderThumb;
    qreal sliderThumbRadius = 6;
    QColor sliderOverlay;
    qreal sliderOverlayRadius = 14;

    // Compares every field, so a new one is included without further work.
    friend bool operator==(const SonviraTheme&, const SonviraTheme&) = default;
};

// A colour with its alpha replaced (0..1).
QColor withAlpha(QColor c, qreal alpha);
