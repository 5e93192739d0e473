/*
 * Decodes picked bytes into an upright image within the limit and encodes it again for upload. The
 * size is read first so that the decoder can scale while reading, and the finished image's pixels,
 * not the source format, decide between PNG and JPEG.
 */
#include "ui/social/ProfileImage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace {

// An alpha channel alone is not enough: an image whose pixels are all opaque still goes out as
// JPEG.
bool seeThrough(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 255)
                return true;
        }
    }
    return false;
}

} // namespace

std::variant<ProfileImage::Prepared, ProfileImage::Refusal> ProfileImage::prepare(const QByteArray& bytes,
                                                                                  QSize limit)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The size as stored, before turning upright; the limits are square, so it fits either way.
    const QSize stored = reader.size();
    // For example, 8000x6000 with a limit of 1024 is decoded as 1024x768. Smaller pictures are
    // never enlarged.
    if (stored.isValid() && (stored.width() > limit.width() || stored.height() > limit.height()))
        reader.setScaledSize(stored.scaled(limit, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) {
        // Four bytes a pixel, widened to 64 bits before multiplying so that large sizes do not
        // overflow. With a bound of 256 MB, 10000x10000 needs 400,000,000 bytes against
        // 268,435,456 and counts as too large.
        const qint64 bytesNeeded = qint64(stored.width()) * stored.height() * 4;
        const bool tooLarge =
            stored.isValid() && bytesNeeded > qint64(QImageReader::allocationLimit()) * 1024 * 1024;
        return tooLarge ? Refusal::TooLarge : Refusal::NotAnImage;
    }
    // Catches pictures whose size was not known before decoding.
    if (image.width() > limit.width() || image.height() > limit.height())
        image = image.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    Prepared prepared;
    prepared.size = image.size();
    QBuffer out(&prepared.bytes);
    out.open(QIODevice::WriteOnly);
    if (seeThrough(image)) {
        prepared.mediaType = u"image/png"_s;
        image.save(&out, "PNG");
    } else {
        prepared.mediaType = u"image/jpeg"_s;
        image.convertToFormat(QImage::Format_RGB32).save(&out, "JPEG", 90);
    }
    return prepared;
}
