/*
 * Keeps a permutation of source indexes: the place in _sources is the play position, the value is
 * the index in the list. Unshuffled it is simply 0, 1, 2 and so on, which insert() and move() rely
 * on. Each edit renumbers the stored values to follow the list, and while shuffled _nextEnd is
 * moved along so that items placed next stay in the order they were asked for.
 */
#include "playback/PlayOrder.h"

#include <algorithm>
#include <numeric>

void PlayOrder::reset(int count, bool shuffled, int first)
{
    _shuffled = shuffled;
    _nextEnd = 0;
    _sources.resize(count);
    std::iota(_sources.begin(), _sources.end(), 0);
    if (shuffled && count > 0) {
        // With 4 items and first = 2, 0 1 2 3 becomes 2 1 0 3, and only the places after the first
        // are shuffled. The clamp turns -1, for no current item, into 0.
        std::swap(_sources[0], _sources[std::clamp(first, 0, count - 1)]);
        shuffleAfterFirst();
    }
}

void PlayOrder::setShuffled(bool shuffled, int current)
{
    // Without this return, turning shuffle on twice would draw a new order in the middle of
    // listening.
    if (shuffled == _shuffled)
        return;
    reset(size(), shuffled, current);
}

void PlayOrder::insert(int source, int count, int current, Placement placement)
{
    if (count <= 0)
        return;
    // From here on current uses the new numbering, like the values in _sources after the loop
    // below.
    if (current >= source)
        current += count;
    for (int& s : _sources) {
        if (s >= source)
            s += count;
    }
    if (!_shuffled) {
        for (int i = 0; i < count; ++i)
            _sources.insert(source + i, source + i);
        return;
    }
    const int after = positionOf(current) + 1; // 0 when nothing is current
    if (placement == Placement::Next) {
        // With order 2 0 1 and 2 current, a first item goes to position 1 and sets _nextEnd to 2;
        // a second one then goes to 2, behind the first. Once playback has moved past that run,
        // `after` is the larger and wins.
        const int at = std::max(after, std::min(_nextEnd, size()));
        for (int i = 0; i < count; ++i)
            _sources.insert(at + i, source + i);
        _nextEnd = at + count;
        return;
    }
    for (int i = 0; i < count; ++i) {
        // The + 1 lets an item land at the very end too. size() is read anew in each round, as the
        // order grows.
        const int position = after + int(_random->bounded(size() - after + 1));
        _sources.insert(position, source + i);
        if (position < _nextEnd)
            ++_nextEnd;
    }
}

void PlayOrder::remove(int source)
{
    const int position = positionOf(source);
    if (position < 0)
        return;
    _sources.removeAt(position);
    if (position < _nextEnd)
        --_nextEnd;
    for (int& s : _sources) {
        if (s > source)
            --s;
    }
}

void PlayOrder::move(int from, int to)
{
    if (from == to || !_shuffled)
        return;
    for (int& s : _sources)
        s = movedSource(s, from, to);
}

// From 1 to 3, source 1 becomes 3, 2 becomes 1 and 3 becomes 2, while 0 and 4 stay.
int PlayOrder::movedSource(int source, int from, int to)
{
    // The indexes between the two places shift by one towards `from`.
    if (source == from)
        return to;
    if (from < to && source > from && source <= to)
        return source - 1;
    if (to < from && source >= to && source < from)
        return source + 1;
    return source;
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

std::optional<int> PlayOrder::successor(int current, AudioPlayer::LoopMode loop) const
{
    // With One, next() would return the very item that is going away, so that mode counts as Off
    // here.
    return next(current, loop == AudioPlayer::LoopMode::One ? AudioPlayer::LoopMode::Off : loop);
}

void PlayOrder::shuffleAfterFirst()
{
    // Fisher-Yates over positions 1..n-1.
    for (int i = size() - 1; i > 1; --i)
        std::swap(_sources[i], _sources[1 + int(_random->bounded(i))]);
}
