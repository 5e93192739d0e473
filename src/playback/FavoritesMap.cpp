/*
 * Keeps each id's index into the track list, so adding a known id replaces its track without a
 * search.
 */
#include "FavoritesMap.h"

void FavoritesMap::insert(const Track& track)
{
    const auto known = _positions.constFind(track.id());
    if (known != _positions.cend()) {
        _tracks[*known] = track;
        return;
    }
    _positions.insert(track.id(), _tracks.size());
    _tracks.append(track);
}

void FavoritesMap::clear()
{
    _tracks.clear();
    _positions.clear();
}
