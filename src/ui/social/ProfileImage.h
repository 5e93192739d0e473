#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <variant>

// A picture picked for the profile, made ready to upload: decoded whatever its file is called,
// turned upright, scaled down to fit the limit, and written again as JPEG at quality 90, or PNG when
// it has see-through pixels. A large picture is decoded at the size it is scaled to where its format
// can (a JPEG at a fraction of its size), so a 48-megapixel photo takes a few megabytes; one whose
// pixels do not fit the image reader's memory bound at all is refused as too large.
namespace ProfileImage {

inline constexpr QSize kAvatarLimit{1024, 1024};
inline constexpr QSize kBannerLimit{1600, 1600};

struct Prepared
{
    QByteArray bytes;
    QString mediaType; // "image/jpeg" or "image/png"
    QSize size;
};

enum class Refusal { NotAnImage, TooLarge };

std::variant<Prepared, Refusal> prepare(const QByteArray& bytes, QSize limit);

} // namespace ProfileImage
