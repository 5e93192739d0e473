/*
 * Maps the few palette colours onto the many roles of a theme, deriving the muted shades by
 * lowering the text colour's alpha.
 */
#include "appearance/SonviraTheme.h"

QColor withAlpha(QColor c, qreal alpha)
{
    // Replaces the alpha instead of multiplying it, so a half-transparent colour given 0.4 ends at
    // 0.4, not 0.2.
    c.setAlphaF(float(alpha));
    return c;
}

SonviraTheme SonviraTheme::build(const SonviraPalette& p)
{
    const QColor t = p.text(), a = p.accent(), b = p.bg(), s = p.surface();
    SonviraTheme th;
    th.pageBackground = b;
    th.cardColor = s;
    th.dividerColor = withAlpha(t, 0.09);
    th.primary = a;
    // Content on the primary colour takes the page colour: black on the white accent of the OLED
    // palette.
    th.onPrimary = b;
    th.secondary = a;
    th.onSecondary = Qt::black;
    th.error = QColor::fromRgba(0xFFFF5D6C);
    th.onError = Qt::black;
    th.surface = s;
    th.onSurface = t;
    th.outline = withAlpha(t, 0.09);
    // This pair is fixed and does not follow the palette; the page itself uses pageBackground.
    th.background = QColor::fromRgba(0xFF121212);
    th.onBackground = Qt::white;
    th.displayLarge = {28, 800, -0.6, t};
    th.titleMedium = {14.5, 600, 0, t};
    th.bodyMedium = {12.5, 400, 0, withAlpha(t, 0.4)};
    th.appBarBackground = b;
    th.appBarForeground = t;
    th.appBarElevation = 0;
    th.sliderTrackHeight = 3;
    th.sliderActiveTrack = a;
    th.sliderInactiveTrack = withAlpha(t, 0.14);
    th.sliderThumb = a;
    th.sliderThumbRadius = 6;
    th.sliderOverlay = withAlpha(a, 0.16);
    th.sliderOverlayRadius = 14;
    return th;
}

