#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

// A picture picked for the profile, made ready to upload: decoded whatever its file is called,
// turned upright, scaled down to fit the limit, and written again as JPEG at quality 90, or PNG when
// it has see-through pixels. None when the bytes are not an image.
namespace ProfileImage {

inline constexpr QSize kAvatarLimit{1024, 1024};
inline constexpr QSize kBannerLimit{1600, 1600};

struct Prepared
{
    QByteArray bytes;
    QString mediaType; // "image/jpeg" or "image/png"
    QSize size;
};

std::optional<Prepared> prepare(const QByteArray& bytes, QSize limit);

} // namespace ProfileImage
