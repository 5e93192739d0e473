#pragma once

#include "appearance/PaintedImageItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// The blurred halo of a rounded rectangle or circle (a box shadow with blur and spread), computed once
// into a picture and reused: it looks the same on every scene-graph renderer and costs nothing per
// frame. The halo has no detail finer than its blur, so the picture has a pixel per eighth of the
// blur's sigma and is scaled up smoothly: for a blur of 30 to 40, a fifth to a tenth of the memory,
// within a few levels of colour.
// Centre it on the shape it belongs to; the item must be large enough for the blur to fade out.
class SoftGlow : public PaintedImageItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    Q_PROPERTY(qreal shapeWidth READ shapeWidth WRITE setShapeWidth NOTIFY shapeChanged)
    Q_PROPERTY(qreal shapeHeight READ shapeHeight WRITE setShapeHeight NOTIFY shapeChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY shapeChanged)
    Q_PROPERTY(qreal spread READ spread WRITE setSpread NOTIFY shapeChanged)

public:
    explicit SoftGlow(QQuickItem* parent = nullptr);

    QColor color() const { return _color; }
    qreal shapeWidth() const { return _shapeWidth; }
    qreal shapeHeight() const { return _shapeHeight; }
    qreal cornerRadius() const { return _cornerRadius; }
    qreal blur() const { return _blur; }
    qreal spread() const { return _spread; }
    void setColor(const QColor& c);
    void setShapeWidth(qreal w);
    void setShapeHeight(qreal h);
    void setCornerRadius(qreal r);
    void setBlur(qreal b);
    void setSpread(qreal s);

    // The halo's opacity (0..1) at a signed distance from the shape's edge (negative inside).
    static qreal intensity(qreal distance, qreal blur);
    // The spread of the Gaussian that a blur "radius" stands for.
    static qreal sigma(qreal blur);
    // Signed distance from a point (relative to the centre) to a rounded rectangle's edge.
    static qreal distanceToRoundedRect(QPointF p, QSizeF size, qreal radius);

signals:
    void shapeChanged();

protected:
    qreal pictureScale(qreal devicePixelRatio) const override;
    QImage picture(QSize pixels, qreal scale) override;

private:
    void invalidate();
    void set(qreal& field, qreal value);

    QColor _color = Qt::white;
    qreal _shapeWidth = 80;
    qreal _shapeHeight = 80;
    qreal _cornerRadius = 40;
    qreal _blur = 40;
    qreal _spread = 0;
};
