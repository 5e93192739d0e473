/*
 * Derives one track's liked flag afresh whenever the likes object, the track id or the likes
 * themselves change; each path ends in _update().
 */
#include "core/LikeStatus.h"

#include "core/Likes.h"

void LikeStatus::setLikes(Likes* likes)
{
    if (_likes == likes)
        return;
    if (_likes)
        disconnect(_likes, nullptr, this, nullptr);
    _likes = likes;
    if (_likes)
        connect(_likes, &Likes::changed, this, &LikeStatus::_update);
    emit likesChanged();
    _update();
}

void LikeStatus::setTrackId(const QString& id)
{
    if (_trackId == id)
        return;
    _trackId = id;
    emit trackIdChanged();
    _update();
}

void LikeStatus::_update()
{
    // Without a likes object the flag is false.
    const bool liked = _likes && _likes->contains(_trackId);
    if (liked == _liked)
        return;
    _liked = liked;
    emit likedChanged();
}
