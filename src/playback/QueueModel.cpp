#include "playback/QueueModel.h"

#include "playback/PlayerProvider.h"

QueueModel::QueueModel(QObject* parent) : QAbstractListModel(parent) {}

int QueueModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_tracks.size());
}

QVariant QueueModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Track& track = _tracks[index.row()];
    switch (role) {
    case TrackRole:
        return QVariant::fromValue(track);
    case TitleRole:
        return track.title();
    case ArtistRole:
        return track.artist();
    case CurrentRole:
        return index.row() == _current;
    case LikedRole:
        return _player && _player->likes()->contains(track.id());
    default:
        return {};
    }
}

QHash<int, QByteArray> QueueModel::roleNames() const
{
    return {{TrackRole, "track"},
            {TitleRole, "title"},
            {ArtistRole, "artist"},
            {CurrentRole, "current"},
            {LikedRole, "liked"}};
}

void QueueModel::play(int row)
{
    if (_player && row >= 0 && row < _tracks.size())
        _player->jumpToQueueIndex(row);
}

void QueueModel::setPlayer(PlayerProvider* player)
{
    if (_player == player)
        return;
    if (_player) {
        disconnect(_player, nullptr, this, nullptr);
        disconnect(_player->likes(), nullptr, this, nullptr);
    }
    _player = player;
    if (_player) {
        connect(_player, &PlayerProvider::queueChanged, this, &QueueModel::_takeQueue);
        connect(_player, &PlayerProvider::currentIndexChanged, this, &QueueModel::_takeCurrentIndex);
        connect(_player->likes(), &Likes::changed, this, [this] {
            if (!_tracks.isEmpty())
                emit dataChanged(index(0), index(int(_tracks.size()) - 1), {LikedRole});
        });
    }
    _takeQueue();
    emit playerChanged();
}

void QueueModel::_takeQueue()
{
    const QList<Track> queue = _player ? _player->queue() : QList<Track>();
    const int current = _player ? int(_player->currentIndex()) : -1;
    const bool appended =
        queue.size() >= _tracks.size() && std::equal(_tracks.cbegin(), _tracks.cend(), queue.cbegin());
    if (appended && queue.size() > _tracks.size()) {
        beginInsertRows({}, int(_tracks.size()), int(queue.size()) - 1);
        _tracks = queue;
        endInsertRows();
        emit countChanged();
    } else if (!appended) {
        const bool countMoves = queue.size() != _tracks.size();
        beginResetModel();
        _tracks = queue;
        _current = current;
        endResetModel();
        if (countMoves)
            emit countChanged();
    }
    _takeCurrentIndex();
}

void QueueModel::_takeCurrentIndex()
{
    const int current = _player ? _player->currentIndex() : -1;
    if (current == _current)
        return;
    const int previous = _current;
    _current = current;
    for (const int row : {previous, current}) {
        if (row >= 0 && row < _tracks.size())
            emit dataChanged(index(row), index(row), {CurrentRole});
    }
}
