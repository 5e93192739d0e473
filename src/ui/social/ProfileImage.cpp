#include "ui/social/ProfileImage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace {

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

std::optional<ProfileImage::Prepared> ProfileImage::prepare(const QByteArray& bytes, QSize limit)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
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
