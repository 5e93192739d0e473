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
    // Not kept: the index after the latest track put to play next, where the next one goes when it
    // is still ahead of the current entry.
    int playNextEnd = 0;

    void setQueue(QList<Track> tracks)
    {
        queue = std::move(tracks);
        playNextEnd = 0;
        ++queueRevision;
    }
    void appendToQueue(const Track& track) { insertIntoQueue(int(queue.size()), {track}); }
    // The edits of the queue; the current index follows its entry. Taking the current entry out
    // leaves the index where it was: the player says which entry is current then.
    void insertIntoQueue(int index, const QList<Track>& tracks);
    void removeFromQueue(int index);
    void moveInQueue(int from, int to);
    // Where "play next" puts a track: after the current entry, after the latest such track still ahead.
    int playNextIndex() const;
    // An empty queue and no current track.
    void clearQueue();
    // The track held for an id: the current one, else the first queued; none when neither has it.
    std::optional<Track> trackFor(const QString& id) const;
};
