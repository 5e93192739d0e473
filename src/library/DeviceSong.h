#pragma once

#include "core/Track.h"

#include <QString>

#include <optional>

// One song of the music on this computer, as the media library lists it.
struct DeviceSong
{
    qint64 id = 0; // stable while the file stays at its path
    QString path;  // absolute
    QString title; // the file name (without its suffix) when the file has no title
    std::optional<QString> artist;
    std::optional<qint64> durationMs;

    // "dev" and the id.
    QString trackId() const { return QStringLiteral("dev") + QString::number(id); }
    // Its picture, served to the views by DeviceArtworkProvider.
    QString artworkUrl() const { return QStringLiteral("image://deviceartwork/") + QString::number(id); }
    // A track that plays the file: "device:" and the path as its address, its picture as its cover.
    Track toTrack() const
    {
        return Track(trackId(), title, artist.value_or(QString()), artworkUrl(),
                     QStringLiteral("device:") + path, std::nullopt, int(durationMs.value_or(0) / 1000));
    }
};
