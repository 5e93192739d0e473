#pragma once

#include "appearance/PaintedImageItem.h"

#include <QImage>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// A square cover image with rounded corners that also works on the software scene graph: the image
// (a local file, the picture of music on this computer, "image://deviceartwork/<id>", or a network
// address fetched through QML's access manager, and so through the disk cache; one request per
// address while it is on its way, whatever the number of covers that show it) is decoded off the UI thread at
// `decodeSize` pixels on its shorter side, cropped to a centred square and painted through a rounded path.
// Decoded images are kept in a small memory cache shared by all covers, so rows scrolling back into view
// paint at once.
class CoverImage : public PaintedImageItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int decodeSize READ decodeSize WRITE setDecodeSize NOTIFY decodeSizeChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum class Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    static constexpr int transferTimeoutMs = 30000;
    // Of decoded images, shared by every cover.
    static constexpr qsizetype memoryCacheBytes = 32 * 1024 * 1024;

    explicit CoverImage(QQuickItem* parent = nullptr);

    const QUrl& source() const { return _source; }
    void setSource(const QUrl& source);
    int decodeSize() const { return _decodeSize; }
    void setDecodeSize(int size);
    qreal radius() const { return _radius; }
    void setRadius(qreal radius);
    Status status() const { return _status; }

    void paint(QPainter* painter) override;

    // The centred square of the encoded image, its side scaled down to `side` pixels (0: as
    // stored). Null when the bytes are not an image.
    static QImage decodeSquare(const QByteArray& bytes, int side);

signals:
    void sourceChanged();
    void decodeSizeChanged();
    void radiusChanged();
    void statusChanged();

protected:
    void componentComplete() override;
    // A cover that is loading or failed shows what is behind it and keeps no picture.
    bool hasContent() const override { return !_image.isNull(); }

private:
    void _reload();
    QCoro::Task<> _load(QUrl source, int side, quint64 generation);
    void _show(QImage image, Status status);

    QUrl _source;
    int _decodeSize = 0;
    qreal _radius = 0;
    Status _status = Status::Null;
    QImage _image;
    // Results of superseded loads are dropped.
    quint64 _generation = 0;
};
