#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace DeepLink {

inline constexpr QLatin1StringView kScheme("sonvira");

// The last command-line argument that begins with "sonvira://", if any.
std::optional<QString> lastLaunchLink(const QStringList& arguments);

// The track id a link names: "sonvira://<anything>/<id>", or a link of any scheme and host whose
// path is "/t/<id>". Anything else names no track.
std::optional<QString> trackId(const QUrl& link);

} // namespace DeepLink
