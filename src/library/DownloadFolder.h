#pragma once

#include "library/DownloadedTrack.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The downloads folder on disk: one folder per track directly under the root, holding
// "audio.mp3", "cover.jpg" (when a cover was saved) and "meta.json". A download is written into
// "<folder>.partial" and renamed to its folder once whole; a track's folder name never holds a ".",
// so a "<safe name>.partial" folder is always a download of ours that did not end.
namespace DownloadFolder {

inline constexpr auto audioFile = "audio.mp3";
inline constexpr auto coverFile = "cover.jpg";
inline constexpr auto metaFile = "meta.json";
inline constexpr auto partialSuffix = ".partial";

// The folder name of a track id: every character outside A-Z, a-z, 0-9, "_" and "-" becomes "_".
QString safeName(const QString& id);
// Where the download into the folder `name` is written until it is whole.
QString partialName(const QString& name);
// The folders directly under the root that downloads left unfinished (the program was killed or
// the computer went off): "<safe name>.partial" folders, never a link, a file or another name.
QStringList leftovers(const QString& root);
// Deletes those folders of the root. Writes the disk: not for the UI thread.
void removeLeftovers(const QString& root, const QStringList& names);

// meta.json of a finished download: "track", "audio", "cover", "lyrics", "saved_at" in this order.
QByteArray metaJson(const Track& track, bool hasCover, const std::optional<QJsonObject>& lyrics,
                    const QDateTime& savedAt);
// "saved_at": local time to the millisecond, without a zone.
QString savedAtText(const QDateTime& savedAt);

// The download one folder holds, or none when the folder is damaged: no readable meta.json, no
// track object, an empty id, a file name that is not a plain name inside the folder, or no audio
// file.
std::optional<DownloadedTrack> read(const QString& dir);

// Every download under the root, folders in name order (a later folder with the same id wins). A
// damaged folder is skipped and left on disk; an unfinished one is skipped. Reads the disk: not for
// the UI thread.
QList<DownloadedTrack> scan(const QString& root);

} // namespace DownloadFolder
