#pragma once

#include "core/Track.h"

#include <QList>

#include <optional>

// The player's own values that its saved record keeps: the queue and where it stands, volume, mute,
// shuffle and repeat. The player changes them; PlayerStateKeeper reads them for each save and sets
// them at the restore.
struct PlayerValues
{
    QList<Track> queue;
    quint64 queueRevision = 0; // moves with every change of the queue
    int currentIndex = -1;
    Track current; // not valid: none
    double volume = 0.8;
    bool muted = false;
    bool shuffle = false;
    int repeat = 0; // 0 off, 1 all, 2 one

    void setQueue(QList<Track> tracks)
    {
        queue = std::move(tracks);
        ++queueRevision;
    }
    void appendToQueue(const Track& track)
    {
        queue.append(track);
        ++queueRevision;
    }
    // An empty queue and no current track.
    void clearQueue();
    // The track held for an id: the current one, else the first queued; none when neither has it.
    std::optional<Track> trackFor(const QString& id) const;
};
