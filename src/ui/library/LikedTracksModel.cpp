/*
 * Serves its own copy of the likes as rows. Each change of the likes replaces the whole copy in a
 * model reset, and play() hands the player that same copy, so a row number from a view means the
 * track shown there.
 */
#include "ui/library/LikedTracksModel.h"

#include "core/Likes.h"

LikedTracksModel::LikedTracksModel(QObject* parent) : QAbstractListModel(parent) {}

int LikedTracksModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_tracks.size());
}

QVariant LikedTracksModel::data(const QModelIndex& index, int role) const
{
    // Lets through only a valid top-level index of this model, which keeps the row within _tracks
    // below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Track& track = _tracks[index.row()];
    switch (role) {
    case TrackRole:
        return QVariant::fromValue(track);
    case IdRole:
        return track.id();
    case TitleRole:
        return track.title();
    case ArtistRole:
        return track.artist();
    default:
        return {};
    }
}

QHash<int, QByteArray> LikedTracksModel::roleNames() const
{
    return {{TrackRole, "track"}, {IdRole, "trackId"}, {TitleRole, "title"}, {ArtistRole, "artist"}};
}

void LikedTracksModel::setLikes(Likes* likes)
{
    if (_likes == likes)
        return;
    // Drops all connections from the old likes to this model, whose changes would otherwise still
    // reload the rows.
    if (_likes)
        disconnect(_likes, nullptr, this, nullptr);
    _likes = likes;
    if (_likes)
        connect(_likes, &Likes::changed, this, &LikedTracksModel::_reload);
    _reload();
    emit likesChanged();
}

void LikedTracksModel::setPlayer(PlayerProvider* player)
{
    if (_player == player)
        return;
    _player = player;
    emit playerChanged();
}

void LikedTracksModel::play(int row)
{
    if (_player && row >= 0 && row < _tracks.size())
        _player->playList(_tracks, row);
}

void LikedTracksModel::_reload()
{
    // The size is compared after the reset, so replacing one track by another sends no
    // countChanged.
    const qsizetype before = _tracks.size();
    beginResetModel();
    _tracks = _likes ? _likes->tracks() : QList<Track>();
    endResetModel();
    if (_tracks.size() != before)
        emit countChanged();
}
