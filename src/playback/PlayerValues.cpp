/*
 * Edits the queue and keeps two positions in step with it: currentIndex and playNextEnd, the
 * exclusive end of the run put to play next. Each edit also raises queueRevision, which makes the
 * next save encode the queue again. Indexes are not checked here, so callers must pass valid ones.
 */
#include "playback/PlayerValues.h"

#include "playback/PlayOrder.h"

#include <algorithm>

void PlayerValues::insertIntoQueue(int index, const QList<Track>& tracks)
{
    const int count = int(tracks.size());
    for (int i = 0; i < count; ++i)
        queue.insert(index + i, tracks[i]);
    if (currentIndex >= index)
        currentIndex += count;
    // Tracks put in exactly at the end stay outside the run: with an end of 3, two tracks at 2
    // make it 5, at 3 leave it.
    if (playNextEnd > index)
        playNextEnd += count;
    ++queueRevision;
}

void PlayerValues::removeFromQueue(int index)
{
    queue.removeAt(index);
    if (currentIndex > index)
        --currentIndex;
    if (playNextEnd > index)
        --playNextEnd;
    ++queueRevision;
}

void PlayerValues::moveInQueue(int from, int to)
{
    queue.move(from, to);
    currentIndex = PlayOrder::movedSource(currentIndex, from, to);
    // The run of tracks to play next ends where it did, one place earlier or later for the moved one.
    if (from < playNextEnd && to >= playNextEnd)
        --playNextEnd;
    else if (from >= playNextEnd && to < playNextEnd)
        ++playNextEnd;
    ++queueRevision;
}

int PlayerValues::playNextIndex() const
{
    // Current 4 and end 3 give 5; current 1 and end 4 give 4.
    return std::clamp(std::max(currentIndex + 1, playNextEnd), 0, int(queue.size()));
}

void PlayerValues::clearQueue()
{
    setQueue({});
    currentIndex = -1;
    current = Track();
}

std::optional<Track> PlayerValues::trackFor(const QString& id) const
{
    if (current.isValid() && current.id() == id)
        return current;
    const auto queued =
        std::find_if(queue.cbegin(), queue.cend(), [&id](const Track& t) { return t.id() == id; });
    return queued != queue.cend() ? std::optional(*queued) : std::nullopt;
}
