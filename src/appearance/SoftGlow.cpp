#include "appearance/SoftGlow.h"

#include <QImage>

#include <algorithm>
#include <cmath>

SoftGlow::SoftGlow(QQuickItem* parent) : PaintedImageItem(parent) {}

qreal SoftGlow::sigma(qreal blur)
{
    // A blur "radius" b is a Gaussian of sigma b * 0.57735 + 0.5.
    return blur * 0.57735 + 0.5;
}

qreal SoftGlow::intensity(qreal distance, qreal blur)
{
    // A shape's edge blurred by a Gaussian falls off as the complementary error function.
    return 0.5 * std::erfc(distance / (sigma(blur) * std::sqrt(2.0)));
}

qreal SoftGlow::distanceToRoundedRect(QPointF p, QSizeF size, qreal radius)
{
    radius = std::min({radius, size.width() / 2, size.height() / 2});
    const qreal qx = std::abs(p.x()) - (size.width() / 2 - radius);
    const qreal qy = std::abs(p.y()) - (size.height() / 2 - radius);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

void SoftGlow::invalidate()
{
    emit shapeChanged();
    update();
}

void SoftGlow::set(qreal& field, qreal value)
{
    if (field != value) {
        field = value;
        invalidate();
    }
}

void SoftGlow::setColor(const QColor& c)
{
    if (c != _color) {
        _color = c;
        invalidate();
    }
}

void SoftGlow::setShapeWidth(qreal w) { set(_shapeWidth, w); }
void SoftGlow::setShapeHeight(qreal h) { set(_shapeHeight, h); }
void SoftGlow::setCornerRadius(qreal r) { set(_cornerRadius, r); }
void SoftGlow::setBlur(qreal b) { set(_blur, b); }
void SoftGlow::setSpread(qreal s) { set(_spread, s); }

qreal SoftGlow::pictureScale(qreal devicePixelRatio) const
{
    // Interpolated linearly between pixels an eighth of sigma apart, the halo is off by under a level
    // of colour (of 255) outside the shape and by a few at most inside its rounded corners.
    return std::min(devicePixelRatio, 8 / sigma(_blur));
}

QImage SoftGlow::picture(QSize pixels, qreal scale)
{
    QImage glow(pixels, QImage::Format_ARGB32_Premultiplied);
    const QPointF centre(width() / 2, height() / 2);
    const QSizeF shape(_shapeWidth + 2 * _spread, _shapeHeight + 2 * _spread);
    const qreal radius = _cornerRadius + _spread;
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(glow.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QPointF at((x + 0.5) / scale, (y + 0.5) / scale);
            const qreal d = distanceToRoundedRect(at - centre, shape, radius);
            QColor c = _color;
            c.setAlphaF(float(_color.alphaF() * intensity(d, _blur)));
            line[x] = qPremultiply(c.rgba());
        }
    }
    return glow;
}
