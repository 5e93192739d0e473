#include "playback/PlayerValues.h"

#include <algorithm>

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
