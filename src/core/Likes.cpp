/*
 * Keeps the liked tracks in a LikesMap and routes each completed change through _changed(). The
 * revision moves before the signal goes out, so a directly connected slot already reads the new
 * number.
 */
#include "core/Likes.h"

Likes::Likes(QObject* parent) : QObject(parent) {}

bool Likes::toggle(const QString& id, const Track& stored)
{
    if (id.isEmpty())
        return false;
    const bool liked = !_tracks.contains(id);
    if (liked && stored.isValid() && stored.id() == id)
        _tracks.insert(stored);
    else if (!liked)
        _tracks.remove(id);
    _changed();
    emit toggled();
    return liked;
}

void Likes::insert(const Track& track)
{
    if (track.id().isEmpty())
        return;
    _tracks.insert(track);
    _changed();
}

void Likes::remove(const QString& id)
{
    // An id that was not there still moves the revision and emits changed().
    _tracks.remove(id);
    _changed();
}

void Likes::replace(const QList<Track>& tracks)
{
    _tracks.clear();
    _tracks.reserve(tracks.size());
    for (const Track& track : tracks) {
        if (!track.id().isEmpty())
            _tracks.insert(track);
    }
    _changed();
}

void Likes::clear()
{
    _tracks.clear();
    _changed();
}

void Likes::_changed()
{
    ++_revision;
    emit changed();
}
