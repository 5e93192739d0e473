#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace DeepLink {

inline constexpr QLatin1StringView kScheme("sonvira");

// The last command-line argument that begins with "sonvira://", if any.
std::optional<QString> lastLaunchLink(const QStringList& arguments);

// The files given on the command line (every argument after the program's own name that is neither
// a "sonvira://" link nor an option), as "file:" addresses of their absolute paths, in order.
QStringList launchFiles(const QStringList& arguments);
// The files of several "file:" addresses joined by spaces into one message (the form that crosses
// the single-instance channel), and back; back gives nothing when any part is not a local file.
QString filesMessage(const QStringList& fileUrls);
QStringList filesOf(const QString& message);

// The track id a link names: "sonvira://<anything>/<id>", or a link of any scheme and host whose
// path is "/t/<id>". Anything else names no track.
std::optional<QString> trackId(const QUrl& link);

} // namespace DeepLink
