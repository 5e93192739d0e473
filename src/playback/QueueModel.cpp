/*
 * Keeps its own copy of the player's queue and turns each difference into row signals, so that
 * views can keep the rows that did not change. Control runs in a circle: play, remove and move
 * only ask the player, and rows change when its queueChanged leads to _takeQueue. The current
 * index is copied in the same way, while a like is looked up at each read. Without a player the
 * list is empty.
 */
#include "playback/QueueModel.h"

#include "playback/PlayerProvider.h"

#include <algorithm>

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

void QueueModel::remove(int row)
{
    if (_player)
        _player->removeFromQueue(row);
}

void QueueModel::move(int from, int to)
{
    if (_player)
        _player->moveInQueue(from, to);
}

void QueueModel::setPlayer(PlayerProvider* player)
{
    if (_player == player)
        return;
    if (_player) {
        // The likes are a sender of their own and need their own disconnect. Both calls must come
        // while _player still points to the old player.
        disconnect(_player, nullptr, this, nullptr);
        disconnect(_player->likes(), nullptr, this, nullptr);
    }
    _player = player;
    if (_player) {
        connect(_player, &PlayerProvider::queueChanged, this, &QueueModel::_takeQueue);
        connect(_player, &PlayerProvider::currentIndexChanged, this, &QueueModel::_takeCurrentIndex);
        connect(_player->likes(), &Likes::changed, this, [this] {
            // Which track changed is not looked at, so the like of every row is refreshed. An
            // empty list has no last row to name.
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
    const int before = int(_tracks.size());
    const int after = int(queue.size());
    // What lies between the common start and the common end of the two lists is what changed: rows
    // taken out, put in, or one row moved across it. Anything else is a new list.
    int head = 0;
    while (head < before && head < after && _tracks[head] == queue[head])
        ++head;
    int tail = 0;
    // Stopping at head keeps a row from being counted in both runs: A A becoming A gives head 1
    // and tail 0, so only row 1 is removed.
    while (tail < before - head && tail < after - head && _tracks[before - 1 - tail] == queue[after - 1 - tail])
        ++tail;
    const int end = before - tail; // the changed rows are [head, end) before and [head, after - tail) after
    const auto same = [&](int from, int to, int count) {
        return std::equal(_tracks.cbegin() + from, _tracks.cbegin() + from + count, queue.cbegin() + to);
    };
    if (head == end && head == after - tail) {
        _tracks = queue; // the same tracks
    } else if (head == after - tail) {
        beginRemoveRows({}, head, end - 1);
        _tracks = queue;
        endRemoveRows();
    } else if (head == end) {
        beginInsertRows({}, head, after - tail - 1);
        _tracks = queue;
        endInsertRows();
    } else if (before == after && _tracks[head] == queue[end - 1] && same(head + 1, head, end - head - 1)) {
        // One row moved down: A B C D becoming A C D B has head 1 and end 4. Qt counts the
        // destination in rows before the move, so B goes to 4, not 3.
        beginMoveRows({}, head, head, {}, end);
        _tracks = queue;
        endMoveRows();
    } else if (before == after && _tracks[end - 1] == queue[head] && same(head, head + 1, end - head - 1)) {
        // One row moved up: A B C D becoming A D B C takes row 3 to row 1.
        beginMoveRows({}, end - 1, end - 1, {}, head);
        _tracks = queue;
        endMoveRows();
    } else {
        beginResetModel();
        _tracks = queue;
        // Set inside the reset, so a view that reads again at its end finds the right mark;
        // _takeCurrentIndex then has nothing left to do.
        _current = _player ? _player->currentIndex() : -1;
        endResetModel();
    }
    if (before != after)
        emit countChanged();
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
        // Either index can be -1 for none, and the previous one can lie past the end of a queue
        // that has just become shorter.
        if (row >= 0 && row < _tracks.size())
            emit dataChanged(index(row), index(row), {CurrentRole});
    }
}
