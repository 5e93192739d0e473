/*
 * Runs a track search from typed text and holds the answer as list rows. setText() starts the
 * debounce timer, whose timeout calls searchNow(), and that hands a new query to _search().
 * _lastQuery ties these steps together: it stops a repeated query from being sent and tells
 * _search() whether its answer is still wanted. The timer is a member as well as a child; it is
 * destroyed before the QObject base deletes its children, so it has left the child list by then.
 */
#include "ui/PlayerSearchModel.h"

PlayerSearchModel::PlayerSearchModel(QObject* parent) : QAbstractListModel(parent)
{
    // Named, so that a test can follow it instead of sleeping past it.
    _debounce.setParent(this);
    _debounce.setObjectName(QStringLiteral("searchDebounce"));
    _debounce.setSingleShot(true);
    _debounce.setInterval(kDebounceMs);
    connect(&_debounce, &QTimer::timeout, this, &PlayerSearchModel::searchNow);
}

int PlayerSearchModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_results.size());
}

QVariant PlayerSearchModel::data(const QModelIndex& index, int role) const
{
    // Past this check the row is within _results, which the indexing below needs.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Track& track = _results[index.row()];
    switch (role) {
    case TrackRole:
        return QVariant::fromValue(track);
    case Qt::DisplayRole:
    case TitleRole:
        return track.title();
    case ArtistRole:
        return track.artist();
    case DurationRole:
        return track.displayDuration();
    default:
        return {};
    }
}

QHash<int, QByteArray> PlayerSearchModel::roleNames() const
{
    return {{TrackRole, "track"}, {TitleRole, "title"}, {ArtistRole, "artist"}, {DurationRole, "duration"}};
}

void PlayerSearchModel::setApi(ApiService* api)
{
    if (_api == api)
        return;
    _api = api;
    emit servicesChanged();
}

void PlayerSearchModel::setPlayer(PlayerProvider* player)
{
    if (_player == player)
        return;
    _player = player;
    emit servicesChanged();
}

void PlayerSearchModel::setText(const QString& text)
{
    if (_text == text)
        return;
    _text = text;
    emit textChanged();
    _debounce.stop();
    if (text.trimmed().isEmpty()) {
        // An emptied _lastQuery matches no query on its way, so a late answer cannot refill the
        // list. It also lets the same text be searched again when retyped.
        _lastQuery.clear();
        _setSearching(false);
        _setResults({});
        return;
    }
    _debounce.start();
}

void PlayerSearchModel::searchNow()
{
    // A direct call, from the search key, must also cancel the pending timeout.
    _debounce.stop();
    const QString query = _text.trimmed();
    // The trimmed text is compared, so adding a space after "abc" sends nothing new. Without an
    // api the query is not recorded, and a later call can still send it.
    if (query.isEmpty() || query == _lastQuery || !_api)
        return;
    _lastQuery = query;
    _search(query);
}

void PlayerSearchModel::play(int row)
{
    // The row comes from QML and is checked against the current results, which may have changed
    // since it was shown.
    if (_player && row >= 0 && row < _results.size())
        _player->playList({_results[row]}, 0);
}

void PlayerSearchModel::_setResults(QList<Track> results)
{
    // Compared before the move below empties the incoming list.
    const bool countMoves = _results.size() != results.size();
    beginResetModel();
    _results = std::move(results);
    endResetModel();
    if (countMoves)
        emit countChanged();
}

void PlayerSearchModel::_setSearching(bool searching)
{
    if (_searching == searching)
        return;
    _searching = searching;
    emit searchingChanged();
}

QCoro::Task<> PlayerSearchModel::_search(QString query)
{
    QPointer<PlayerSearchModel> self(this);
    _setSearching(true);
    QCoro::Task<QList<Track>> answer = _api->search(query);
    QList<Track> tracks = co_await answer;
    // An answer for an older query, or one that came after the text was cleared, is dropped.
    if (!self || query != _lastQuery)
        co_return;
    _setSearching(false);
    _setResults(std::move(tracks));
}
