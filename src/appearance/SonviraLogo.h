#pragma once

#include "appearance/PaintedImageItem.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// The product mark: three rounded vertical bars of different heights, filling the item's area.
class SonviraLogo : public PaintedImageItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit SonviraLogo(QQuickItem* parent = nullptr);

    QColor color() const { return _color; }
    // Repaints only when the colour really changes.
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

    // The bars for an area of the given size, in drawing order; each one's corner radius is half its width.
    static QList<QRectF> bars(QSizeF area);
    static void paintBars(QPainter& painter, QSizeF area, const QColor& color);

signals:
    void colorChanged();

private:
    QColor _color = Qt::white;
};
