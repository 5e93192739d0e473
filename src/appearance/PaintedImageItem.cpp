/*
 * Turns a subclass's painting into one textured scene-graph node. Each update asks for a scale,
 * rounds the item's size up to whole pixels, gets the picture through the virtual hooks and
 * uploads it. The node is reused between updates, while its texture is replaced each time.
 */
#include "appearance/PaintedImageItem.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>

PaintedImageItem::PaintedImageItem(QQuickItem* parent) : QQuickItem(parent)
{
    // Without this flag the scene graph would not call updatePaintNode().
    setFlag(ItemHasContents);
}

void PaintedImageItem::paint(QPainter*) {}

QImage PaintedImageItem::picture(QSize pixels, qreal scale)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so areas that paint() leaves alone need this fill.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (antialiasing())
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    paint(&painter);
    return image;
}

QSGNode* PaintedImageItem::updatePaintNode(QSGNode* node, UpdatePaintNodeData*)
{
    const qreal scale = pictureScale(window()->effectiveDevicePixelRatio());
    const QSize pixels(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)));
    if (pixels.isEmpty() || !hasContent()) {
        // The item must delete the old node itself before returning null.
        delete node;
        return nullptr;
    }
    const QImage image = picture(pixels, scale);
    auto* imageNode = static_cast<QSGImageNode*>(node);
    if (!imageNode) {
        imageNode = window()->createImageNode();
        // The node then frees the old texture whenever a new one is set.
        imageNode->setOwnsTexture(true);
        imageNode->setFiltering(QSGTexture::Linear);
    }
    // The texture keeps the only copy of the picture; the image goes when this returns.
    imageNode->setTexture(window()->createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel));
    imageNode->setSourceRect(QRectF(QPointF(0, 0), image.size()));
    // At scale 1.5 a width of 101 needs 152 pixels and is shown 101.33 wide, so the rounding does
    // not squeeze the picture.
    imageNode->setRect(QRectF(0, 0, pixels.width() / scale, pixels.height() / scale));
    return imageNode;
}

void PaintedImageItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // A new size or window brings a new picture by itself; a new pixel ratio does not.
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}
