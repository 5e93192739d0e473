#pragma once

#include "Track.h"

#include <QHash>
#include <QList>

// The listener's likes: tracks by id, in the order they were first added. Setting a track for an
// id that is already there keeps its place.
class FavoritesMap
{
public:
    void insert(const Track& track);
    bool contains(const QString& id) const { return _positions.contains(id); }
    void clear();

    const QList<Track>& tracks() const { return _tracks; }

private:
    QList<Track> _tracks;
    QHash<QString, qsizetype> _positions;
};
