/*
 * Paints the dial in fixed item units around the item's centre, so a larger item gets more margin,
 * not a larger dial. The setters store a value, signal it and ask for a repaint; paint then
 * derives the rings afresh from the minutes. For each hour it lays down the faint track, the ticks
 * and the accent part, and the knob comes last.
 */
#include "ui/settings/TimerDialPainter.h"

#include "ui/settings/DialMath.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace {
constexpr double ringRadius(int ring)
{
    // Gives radii of 60, 78 and 96. With the knob reaching 8 beyond the outermost, the dial spans
    // 208 units across at most.
    return 60 + 18 * ring;
}
constexpr double strokeWidth = 7;

QColor withAlpha(QColor c, double alpha)
{
    // The colour is passed by value, so the painter's own colour keeps its alpha.
    c.setAlphaF(float(alpha));
    return c;
}

// A point on a circle at `turns` clockwise from 12 o'clock.
QPointF onCircle(QPointF centre, double radius, double turns)
{
    // A quarter turn gives sin 1 and cos 0, the point straight right of the centre; y is
    // subtracted because it grows downwards on screen.
    const double a = turns * 2 * std::numbers::pi;
    return {centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a)};
}
} // namespace

TimerDialPainter::TimerDialPainter(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
}

void TimerDialPainter::setMinutes(int minutes)
{
    if (minutes == _minutes)
        return;
    _minutes = minutes;
    emit minutesChanged();
    update();
}

void TimerDialPainter::setAccent(const QColor& color)
{
    if (color == _accent)
        return;
    _accent = color;
    emit colorsChanged();
    update();
}

void TimerDialPainter::setText(const QColor& color)
{
    if (color == _text)
        return;
    _text = color;
    emit colorsChanged();
    update();
}

void TimerDialPainter::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2, height() / 2);
    const dialMath::Rings rings = dialMath::rings(_minutes);

    for (int i = 0; i < 3; ++i) {
        const double radius = ringRadius(i);
        // Without a brush, drawEllipse leaves the inside empty, so a ring does not paint over the
        // smaller ones drawn before it.
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(withAlpha(_text, 0.10), strokeWidth));
        painter->drawEllipse(centre, radius, radius);

        painter->setPen(QPen(withAlpha(_text, 0.40), 1));
        for (int tick = 0; tick < 60; ++tick) {
            const double length = tick % 5 == 0 ? 5 : 2.5;
            const double turns = tick / 60.0;
            // Ticks run inwards from 5.5 inside the ring's middle line, 2 units clear of its 3.5
            // half-stroke. The long ones end at 10.5, before the next smaller ring's stroke begins
            // at 14.5.
            painter->drawLine(onCircle(centre, radius - 5.5, turns),
                              onCircle(centre, radius - 5.5 - length, turns));
        }

        const QPen arcPen(_accent, strokeWidth, Qt::SolidLine, Qt::RoundCap);
        if (i < rings.full) {
            painter->setPen(arcPen);
            // The fraction is 0 at 0 minutes and at whole hours, so no arc is drawn then. At 75
            // minutes ring 1 gets 0.25, a span of -1440 sixteenths: 90 degrees, negative for
            // clockwise.
            painter->drawEllipse(centre, radius, radius);
        } else if (i == rings.active && rings.fraction > 0) {
            painter->setPen(arcPen);
            const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
            // Qt's angles run anticlockwise from 3 o'clock in 1/16 degrees.
            painter->drawArc(box, 90 * 16, -qRound(rings.fraction * 360 * 16));
        }
    }

    // Drawn after the loop so that no track or arc covers it. At 0 minutes it sits at the top of
    // the first ring with no arc.
    const QPointF knob = onCircle(centre, ringRadius(rings.active), rings.fraction);
    painter->setPen(Qt::NoPen);
    painter->setBrush(_accent);
    painter->drawEllipse(knob, 8, 8);
    painter->setBrush(Qt::white);
    painter->drawEllipse(knob, 3, 3);
}
