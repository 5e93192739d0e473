#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

// An item drawn with QPainter into one picture, which the scene graph shows as a texture and nothing
// keeps a second time: QQuickPaintedItem holds two pixmaps of its size on the software scene graph
// (and an image beside its texture on OpenGL). The picture is painted again when the subclass calls
// update(), and when the item's size, window or device pixel ratio changes.
class PaintedImageItem : public QQuickItem
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit PaintedImageItem(QQuickItem* parent = nullptr);

protected:
    // A subclass overrides paint() or, to make the whole picture itself, picture(). paint() paints
    // the item in its own coordinates onto a transparent picture, antialiased when the item's
    // `antialiasing` is on.
    virtual void paint(QPainter* painter);
    // False while there is nothing to show: no picture is made or kept.
    virtual bool hasContent() const { return true; }
    // Pixels of the picture per item unit at the window's device pixel ratio. A subclass whose
    // picture has no detail smaller than a few pixels asks for fewer; the texture is scaled up
    // smoothly.
    virtual qreal pictureScale(qreal devicePixelRatio) const { return devicePixelRatio; }
    // The picture of the item's area, `scale` pixels per unit and `pixels` in all (the size rounded
    // up to whole pixels); by default painted by paint().
    virtual QImage picture(QSize pixels, qreal scale);

    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
};
