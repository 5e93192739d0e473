#include "ui/CoverImage.h"

#include "ui/DeviceArtworkProvider.h"

#include <QBuffer>
#include <QCache>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QQmlEngine>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

#include <functional>
#include <memory>

Q_LOGGING_CATEGORY(lcCover, "sonvira.cover", QtWarningMsg)

using namespace Qt::StringLiterals;

namespace {
QCache<QString, QImage>& decodedImages()
{
    static QCache<QString, QImage> cache(CoverImage::memoryCacheBytes);
    return cache;
}

QString cacheKey(const QUrl& source, int side)
{
    return source.toString() + u'@' + QString::number(side);
}

// The covers on their way, by access manager and address: a view that asks for an address while it
// is being fetched waits for that one answer instead of sending a request of its own. An entry
// leaves when its answer is in, so later views go through the disk cache and its rules.
using FetchKey = std::pair<const QNetworkAccessManager*, QString>;

QHash<FetchKey, QFuture<QByteArray>>& fetchesInFlight()
{
    static QHash<FetchKey, QFuture<QByteArray>> fetches;
    return fetches;
}

// Asks the cover's host; when no answer comes (the host cannot be reached), the copy the disk cache
// holds, however old, so that the covers seen before show without a connection.
void getCover(QNetworkAccessManager* manager, const QUrl& source, bool cacheOnly,
              const std::function<void(const QByteArray&)>& settle)
{
    QNetworkRequest request(source);
    request.setTransferTimeout(CoverImage::transferTimeoutMs);
    if (cacheOnly)
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
    QNetworkReply* reply = manager->get(request);
    QPointer<QNetworkAccessManager> owner(manager);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, settle, source, cacheOnly, owner] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            qCDebug(lcCover) << "cover" << source.path() << "error:" << reply->errorString();
            const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
            if (!cacheOnly && !answered && owner && owner->cache()) {
                QObject::disconnect(reply, &QObject::destroyed, nullptr, nullptr);
                getCover(owner, source, true, settle);
                return;
            }
            settle({});
            return;
        }
        settle(reply->readAll());
    });
    // A reply that goes with its access manager never finishes.
    QObject::connect(reply, &QObject::destroyed, [settle] { settle({}); });
}

// The body at the address; empty when it could not be fetched.
QFuture<QByteArray> fetchCover(QNetworkAccessManager* manager, const QUrl& source)
{
    const FetchKey key{manager, source.toString()};
    if (const auto running = fetchesInFlight().constFind(key); running != fetchesInFlight().cend())
        return *running;

    auto answer = std::make_shared<QPromise<QByteArray>>();
    answer->start();
    const auto settle = [answer, key](const QByteArray& bytes) {
        if (answer->future().isFinished())
            return;
        fetchesInFlight().remove(key);
        answer->addResult(bytes);
        answer->finish();
    };
    getCover(manager, source, false, settle);
    fetchesInFlight().insert(key, answer->future());
    return answer->future();
}

QImage readSquare(const QString& path, int side)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return CoverImage::decodeSquare(file.readAll(), side);
}

QImage centredSquare(QImage image)
{
    if (image.isNull())
        return {};
    const int square = qMin(image.width(), image.height());
    if (image.width() != image.height())
        image = image.copy((image.width() - square) / 2, (image.height() - square) / 2, square, square);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

constexpr QLatin1StringView deviceArtwork("deviceartwork");
} // namespace

CoverImage::CoverImage(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
}

void CoverImage::setSource(const QUrl& source)
{
    if (source == _source)
        return;
    _source = source;
    emit sourceChanged();
    _reload();
}

void CoverImage::setDecodeSize(int size)
{
    if (size == _decodeSize)
        return;
    _decodeSize = size;
    emit decodeSizeChanged();
    _reload();
}

void CoverImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, _radius))
        return;
    _radius = radius;
    emit radiusChanged();
    update();
}

void CoverImage::componentComplete()
{
    PaintedImageItem::componentComplete();
    _reload();
}

void CoverImage::_reload()
{
    if (!isComponentComplete())
        return;
    const quint64 generation = ++_generation;
    if (_source.isEmpty()) {
        _show({}, Status::Null);
        return;
    }
    if (const QImage* cached = decodedImages().object(cacheKey(_source, _decodeSize))) {
        _show(*cached, Status::Ready);
        return;
    }
    _show({}, Status::Loading);
    _load(_source, _decodeSize, generation);
}

QCoro::Task<> CoverImage::_load(QUrl source, int side, quint64 generation)
{
    QPointer<CoverImage> self(this);
    QFuture<QImage> decoding;
    if (source.isLocalFile()) {
        decoding = QtConcurrent::run(&readSquare, source.toLocalFile(), side);
    } else if (source.scheme() == "image"_L1) {
        // The picture of music on this computer, read where the image provider reads it.
        QQmlEngine* engine = qmlEngine(this);
        const auto* provider =
            engine && source.host() == deviceArtwork
                ? dynamic_cast<DeviceArtworkProvider*>(engine->imageProvider(deviceArtwork))
                : nullptr;
        if (!provider) {
            _show({}, Status::Error);
            co_return;
        }
        decoding = QtConcurrent::run([artwork = provider->artwork(), id = source.path().mid(1), side] {
            const QSize size = side > 0 ? QSize(side, side) : QSize();
            return centredSquare(DeviceArtworkProvider::read(*artwork, id, size));
        });
    } else {
        QQmlEngine* engine = qmlEngine(this);
        if (!engine) {
            _show({}, Status::Error);
            co_return;
        }
        QFuture<QByteArray> fetching = fetchCover(engine->networkAccessManager(), source);
        const QByteArray bytes = co_await fetching;
        if (!self || generation != _generation)
            co_return;
        // A failed fetch has no bytes, and no bytes are no image.
        decoding = QtConcurrent::run(&CoverImage::decodeSquare, bytes, side);
    }
    QImage image = co_await decoding;
    if (!self || generation != _generation)
        co_return;
    if (image.isNull()) {
        _show({}, Status::Error);
        co_return;
    }
    const auto cost = image.sizeInBytes();
    decodedImages().insert(cacheKey(source, side), new QImage(image), cost);
    _show(std::move(image), Status::Ready);
}

void CoverImage::_show(QImage image, Status status)
{
    _image = std::move(image);
    update();
    if (status != _status) {
        _status = status;
        emit statusChanged();
    }
}

QImage CoverImage::decodeSquare(const QByteArray& bytes, int side)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize stored = reader.size();
    if (stored.isEmpty())
        return {};
    const int shorter = qMin(stored.width(), stored.height());
    // Decoded straight at the shown size where the format allows (JPEG scales while decoding).
    if (side > 0 && side < shorter)
        reader.setScaledSize(stored.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    return centredSquare(reader.read());
}

void CoverImage::paint(QPainter* painter)
{
    if (_image.isNull())
        return;
    // The covering fit: the image fills the item and the excess is cropped.
    const QRectF box(0, 0, width(), height());
    const qreal scale = qMax(box.width() / _image.width(), box.height() / _image.height());
    QTransform toBox;
    toBox.translate((box.width() - _image.width() * scale) / 2, (box.height() - _image.height() * scale) / 2);
    toBox.scale(scale, scale);
    QBrush brush(_image);
    brush.setTransform(toBox);
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    const qreal radius = qMin(_radius, qMin(box.width(), box.height()) / 2);
    painter->drawRoundedRect(box, radius, radius);
}
