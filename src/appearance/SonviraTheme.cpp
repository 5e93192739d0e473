#include "SonviraTheme.h"

QColor withAlpha(QColor c, qreal alpha)
{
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
    th.onPrimary = b;
    th.secondary = a;
    th.onSecondary = Qt::black;
    th.error = QColor::fromRgba(0xFFFF5D6C);
    th.onError = Qt::black;
    th.surface = s;
    th.onSurface = t;
    th.outline = withAlpha(t, 0.09);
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

QPalette SonviraTheme::controlsPalette() const
{
    QPalette pal;
    pal.setColor(QPalette::Window, pageBackground);
    pal.setColor(QPalette::WindowText, onSurface);
    pal.setColor(QPalette::Base, surface);
    pal.setColor(QPalette::AlternateBase, cardColor);
    pal.setColor(QPalette::Text, onSurface);
    pal.setColor(QPalette::PlaceholderText, bodyMedium.color);
    pal.setColor(QPalette::Button, cardColor);
    pal.setColor(QPalette::ButtonText, onSurface);
    pal.setColor(QPalette::BrightText, onBackground);
    pal.setColor(QPalette::Highlight, primary);
    pal.setColor(QPalette::HighlightedText, onPrimary);
    pal.setColor(QPalette::ToolTipBase, surface);
    pal.setColor(QPalette::ToolTipText, onSurface);
    pal.setColor(QPalette::Light, withAlpha(onSurface, 0.18));
    pal.setColor(QPalette::Midlight, withAlpha(onSurface, 0.14));
    pal.setColor(QPalette::Mid, dividerColor);
    pal.setColor(QPalette::Dark, pageBackground);
    pal.setColor(QPalette::Shadow, Qt::black);
    pal.setColor(QPalette::Link, primary);
    return pal;
}
