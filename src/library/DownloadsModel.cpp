/*
 * Keeps a copy of the store's sorted downloads and serves it to views by role. A new store, or
 * itemsChanged from the current one, leads to reload(), which replaces the rows as a whole. The
 * pending-like flag is not part of the copy: data() asks the like service on every read, so a
 * change there only announces that role again.
 */
#include "library/DownloadsModel.h"

#include "library/DownloadsProvider.h"

DownloadsModel::DownloadsModel(QObject* parent) : QAbstractListModel(parent) {}

DownloadsModel::DownloadsModel(DownloadsProvider* downloads, LikeService* likes, QObject* parent)
    : QAbstractListModel(parent)
{
    setDownloads(downloads);
    setLikes(likes);
}

void DownloadsModel::setDownloads(DownloadsProvider* downloads)
{
    if (_downloads == downloads)
        return;
    // Otherwise the previous store's itemsChanged would go on resetting the rows of the new one.
    if (_downloads)
        disconnect(_downloads, nullptr, this, nullptr);
    _downloads = downloads;
    if (_downloads)
        connect(_downloads, &DownloadsProvider::itemsChanged, this, &DownloadsModel::reload);
    // Runs for a null store too, which empties the rows.
    reload();
    emit downloadsChanged();
}

void DownloadsModel::setLikes(LikeService* likes)
{
    if (_likes == likes)
        return;
    if (_likes)
        disconnect(_likes, nullptr, this, nullptr);
    _likes = likes;
    if (_likes) {
        connect(_likes, &LikeService::pendingLikesChanged, this, [this] {
            // With no rows the last index would be -1, which is no valid index to announce.
            if (!_rows.isEmpty())
                emit dataChanged(index(0), index(int(_rows.size()) - 1), {HasPendingLikeRole});
        });
    }
    if (!_rows.isEmpty())
        emit dataChanged(index(0), index(int(_rows.size()) - 1), {HasPendingLikeRole});
    emit likesChanged();
}

void DownloadsModel::reload()
{
    const qsizetype before = _rows.size();
    beginResetModel();
    _rows = _downloads ? _downloads->items() : QList<DownloadedTrack>();
    endResetModel();
    // A reload that swaps five rows for five others resets the model but leaves count as it was.
    if (_rows.size() != before)
        emit countChanged();
}

int DownloadsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant DownloadsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DownloadedTrack& row = _rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.track.title();
    case TrackRole:
        return QVariant::fromValue(row.track);
    case AudioPathRole:
        return row.audioPath;
    case CoverPathRole:
        return row.coverPath.value_or(QString());
    case HasLyricsRole:
        return row.lyrics.has_value();
    case HasPendingLikeRole:
        return _likes && _likes->hasPendingLike(row.track.id());
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadsModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {TrackRole, "track"},
            {AudioPathRole, "audioPath"}, {CoverPathRole, "coverPath"},
            {HasLyricsRole, "hasLyrics"}, {HasPendingLikeRole, "hasPendingLike"}};
}

void DownloadsModel::setPlayer(PlayerProvider* player)
{
    if (_player == player)
        return;
    _player = player;
    emit playerChanged();
}

void DownloadsModel::play(int row)
{
    if (!_player || row < 0 || row >= _rows.size())
        return;
    // Takes over every row without filtering, so the row number is also the position in the track
    // list.
    QList<Track> tracks;
    tracks.reserve(_rows.size());
    for (const DownloadedTrack& item : _rows)
        tracks.append(item.track);
    _player->playList(tracks, row);
}
