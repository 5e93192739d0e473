/*
 * Keeps the tracks in a list for order and a hash from id to list index for lookup. Each change
 * must keep both in step.
 */
#include "core/LikesMap.h"

void LikesMap::insert(const Track& track)
{
    const auto known = _positions.constFind(track.id());
    if (known != _positions.cend()) {
        _tracks[*known] = track;
        return;
    }
    _positions.insert(track.id(), _tracks.size());
    _tracks.append(track);
}

void LikesMap::clear()
{
    _tracks.clear();
    _positions.clear();
}

void LikesMap::reserve(qsizetype count)
{
    _tracks.reserve(count);
    _positions.reserve(count);
}

void LikesMap::remove(const QString& id)
{
    const auto known = _positions.constFind(id);
    if (known == _positions.cend())
        return;
    const qsizetype at = *known;
    _tracks.removeAt(at);
    _positions.erase(known);
    // Tracks behind the gap moved down by one: removing index 1 of a, b, c puts c at 1, so its
    // stored 2 becomes 1.
    for (auto it = _positions.begin(); it != _positions.end(); ++it) {
        if (*it > at)
            --*it;
    }
}

std::optional<Track> LikesMap::value(const QString& id) const
{
    const auto known = _positions.constFind(id);
    if (known == _positions.cend())
        return std::nullopt;
    return _tracks.at(*known);
}
