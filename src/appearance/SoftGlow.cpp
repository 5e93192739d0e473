#include "SoftGlow.h"

#include <QPainter>

#include <cmath>

SoftGlow::SoftGlow(QQuickItem* parent) : QQuickPaintedItem(parent) {}

qreal SoftGlow::intensity(qreal distance, qreal radius, qreal blur)
{
    // A blur "radius" b is a Gaussian of sigma b * 0.57735 + 0.5; a disc's edge blurred by it falls
    // off as the complementary error function.
    const qreal sigma = blur * 0.57735 + 0.5;
    return 0.5 * std::erfc((distance - radius) / (sigma * std::sqrt(2.0)));
}

void SoftGlow::invalidate()
{
    _cache = QImage();
    emit shapeChanged();
    update();
}

void SoftGlow::setColor(const QColor& c)
{
    if (c != _color) {
        _color = c;
        invalidate();
    }
}

void SoftGlow::setCircleRadius(qreal r)
{
    if (r != _circleRadius) {
        _circleRadius = r;
        invalidate();
    }
}

void SoftGlow::setBlur(qreal b)
{
    if (b != _blur) {
        _blur = b;
        invalidate();
    }
}

void SoftGlow::setSpread(qreal s)
{
    if (s != _spread) {
        _spread = s;
        invalidate();
    }
}

void SoftGlow::paint(QPainter* painter)
{
    const QSize size = QSizeF(width(), height()).toSize();
    if (size.isEmpty())
        return;
    if (_cache.size() != size) {
        _cache = QImage(size, QImage::Format_ARGB32_Premultiplied);
        const qreal cx = width() / 2, cy = height() / 2;
        const qreal radius = _circleRadius + _spread;
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(_cache.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const qreal d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                QColor c = _color;
                c.setAlphaF(float(_color.alphaF() * intensity(d, radius, _blur)));
                line[x] = qPremultiply(c.rgba());
            }
        }
    }
    painter->drawImage(0, 0, _cache);
}
