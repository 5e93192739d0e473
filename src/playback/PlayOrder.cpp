#include "playback/PlayOrder.h"

#include <algorithm>
#include <numeric>

void PlayOrder::reset(int count, bool shuffled, int first)
{
    _shuffled = shuffled;
    _sources.resize(count);
    std::iota(_sources.begin(), _sources.end(), 0);
    if (shuffled && count > 0) {
        std::swap(_sources[0], _sources[std::clamp(first, 0, count - 1)]);
        shuffleAfterFirst();
    }
}

void PlayOrder::setShuffled(bool shuffled, int current)
{
    if (shuffled == _shuffled)
        return;
    reset(size(), shuffled, current);
}

int PlayOrder::append(int current)
{
    const int source = size();
    if (!_shuffled) {
        _sources.append(source);
        return source;
    }
    const int after = positionOf(current) + 1; // 0 when nothing is current
    const int position = after + int(_random->bounded(size() - after + 1));
    _sources.insert(position, source);
    return position;
}

std::optional<int> PlayOrder::next(int current, AudioPlayer::LoopMode loop) const
{
    const int position = positionOf(current);
    if (position < 0)
        return std::nullopt;
    if (loop == AudioPlayer::LoopMode::One)
        return current;
    if (position + 1 < size())
        return _sources[position + 1];
    if (loop == AudioPlayer::LoopMode::All)
        return _sources.first();
    return std::nullopt;
}

std::optional<int> PlayOrder::previous(int current, AudioPlayer::LoopMode loop) const
{
    const int position = positionOf(current);
    if (position < 0)
        return std::nullopt;
    if (loop == AudioPlayer::LoopMode::One)
        return current;
    if (position > 0)
        return _sources[position - 1];
    if (loop == AudioPlayer::LoopMode::All)
        return _sources.last();
    return std::nullopt;
}

void PlayOrder::shuffleAfterFirst()
{
    // Fisher-Yates over positions 1..n-1.
    for (int i = size() - 1; i > 1; --i)
        std::swap(_sources[i], _sources[1 + int(_random->bounded(i))]);
}
