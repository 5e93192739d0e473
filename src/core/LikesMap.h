#pragma once

#include "core/Track.h"

#include <QHash>
#include <QList>

#include <optional>

// The listener's likes: tracks by id, in the order they were first added. Setting a track for an
// id that is already there keeps its place; an id removed and added again goes to the end.
class LikesMap
{
public:
    void insert(const Track& track);
    void remove(const QString& id);
    bool contains(const QString& id) const { return _positions.contains(id); }
    // The track stored for the id, or none.
    std::optional<Track> value(const QString& id) const;
    void clear();
    // Room for `count` tracks, so that filling a large map allocates its storage once.
    void reserve(qsizetype count);

    const QList<Track>& tracks() const { return _tracks; }

private:
    QList<Track> _tracks;
    QHash<QString, qsizetype> _positions;
};
