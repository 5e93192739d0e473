#pragma once

#include "core/Track.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The player's saved record ("sonvira.player.v4"): JSON text with the queue, the current track,
// volume, shuffle, repeat, the service address, the likes and the sign-in. Reading touches no
// object, so it runs off the UI thread; writing re-encodes the queue and the likes only after
// their revision moved.
class PlayerStateRecord
{
public:
    // The record's members: each one that reads well is set; one of a wrong type stays unset (the
    // player keeps its own value) and is named in `error`, as is a record that is no JSON object at
    // all. A member absent from the record stays unset.
    struct Saved
    {
        std::optional<std::optional<QString>> serverBase;
        std::optional<double> volume;
        std::optional<bool> muted;
        std::optional<bool> shuffle;
        std::optional<int> repeat; // 0 off, 1 all, 2 one
        std::optional<bool> isLoggedIn;
        std::optional<std::optional<QString>> username;
        std::optional<QList<Track>> queue;
        std::optional<int> currentIndex;
        std::optional<Track> current;
        std::optional<QList<Track>> favorites;
        std::optional<QString> error;
    };

    // What a save writes. The revisions tell whether the lists moved since the last save.
    struct State
    {
        const QList<Track>& queue;
        quint64 queueRevision;
        int currentIndex;
        const Track& current; // not valid: none
        double volume;
        bool muted;
        bool shuffle;
        int repeat;
        const std::optional<QString>& serverBase;
        const QList<Track>& favorites;
        quint64 favoritesRevision;
        bool isLoggedIn;
        const std::optional<QString>& username;
    };

    // The record is UTF-8 JSON text.
    static Saved read(const QByteArray& text);
    QByteArray write(const State& state);

private:
    // A track list as saved JSON text, kept until the list's revision moves.
    struct EncodedTracks
    {
        std::optional<quint64> revision;
        QByteArray json;
    };
    static const QByteArray& encoded(EncodedTracks& cache, quint64 revision, const QList<Track>& tracks);

    EncodedTracks _queue;
    EncodedTracks _favorites;
};
