#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The blurred halo of a circle (a box shadow with blur and spread), painted once into an image and
// reused: it looks the same on every scene-graph renderer and costs nothing per frame.
// Centre it on the circle it belongs to; the item must be large enough for the blur to fade out.
class SoftGlow : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    Q_PROPERTY(qreal circleRadius READ circleRadius WRITE setCircleRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY shapeChanged)
    Q_PROPERTY(qreal spread READ spread WRITE setSpread NOTIFY shapeChanged)

public:
    explicit SoftGlow(QQuickItem* parent = nullptr);

    QColor color() const { return _color; }
    qreal circleRadius() const { return _circleRadius; }
    qreal blur() const { return _blur; }
    qreal spread() const { return _spread; }
    void setColor(const QColor& c);
    void setCircleRadius(qreal r);
    void setBlur(qreal b);
    void setSpread(qreal s);

    void paint(QPainter* painter) override;

    // The halo's opacity (0..1) at distance d from the centre.
    static qreal intensity(qreal distance, qreal radius, qreal blur);

signals:
    void shapeChanged();

private:
    void invalidate();

    QColor _color = Qt::white;
    qreal _circleRadius = 40;
    qreal _blur = 40;
    qreal _spread = 0;
    QImage _cache;
};
