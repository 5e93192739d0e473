/*
 * Draws the mark from a table of proportions, so it scales to any area. bars() turns the fractions
 * into rectangles and paintBars() fills them; paint() passes in the item's size and colour. Both
 * helpers are static and need no item.
 */
#include "appearance/SonviraLogo.h"

#include <QPainter>

namespace {
struct Bar
{
    qreal centreX, top, bottom; // fractions of the width / height
};
constexpr Bar kBars[] = {{0.27, 0.40, 0.66}, {0.50, 0.24, 0.76}, {0.73, 0.34, 0.60}};
constexpr qreal kBarWidth = 0.13; // of the width
} // namespace

SonviraLogo::SonviraLogo(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
}

void SonviraLogo::setColor(const QColor& color)
{
    if (color == _color)
        return;
    _color = color;
    emit colorChanged();
    update();
}

QList<QRectF> SonviraLogo::bars(QSizeF area)
{
    const qreal w = area.width(), h = area.height();
    // In a 100 by 100 area this is 6.5, so the first bar spans x 20.5 to 33.5 and y 40 to 66.
    const qreal half = kBarWidth * w / 2;
    QList<QRectF> out;
    for (const Bar& bar : kBars)
        out.append(QRectF(QPointF(bar.centreX * w - half, bar.top * h), QPointF(bar.centreX * w + half, bar.bottom * h)));
    return out;
}

void SonviraLogo::paintBars(QPainter& painter, QSizeF area, const QColor& color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QRectF& r : bars(area)) {
        // Half the width as radius rounds each end into a semicircle.
        const qreal radius = r.width() / 2;
        painter.drawRoundedRect(r, radius, radius);
    }
}

void SonviraLogo::paint(QPainter* painter)
{
    paintBars(*painter, size(), _color);
}
