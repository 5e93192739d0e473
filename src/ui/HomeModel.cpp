/*
 * Serves one list of tracks to the view, chosen from three sources: search results, the
 * recommendation wave or the popular tracks. Each source is loaded by its own coroutine into its
 * own list, and updateShown copies the one the current modes select into _shown, from which the
 * rows, playback and the collage are taken. Two single-shot timers hold back searches while text
 * is being typed and wave rebuilds while favorites are changing. Whatever changes a source list or
 * a mode has to end in updateShown, or the rows stay as they were.
 */
#include "ui/HomeModel.h"

#include <QRandomGenerator>

#include <algorithm>

HomeModel::HomeModel(QObject* parent) : QAbstractListModel(parent)
{
    // Named children, so that a test can follow them instead of sleeping past them.
    _searchTimer.setParent(this);
    _searchTimer.setObjectName(QStringLiteral("searchDebounce"));
    _favoritesTimer.setParent(this);
    _favoritesTimer.setObjectName(QStringLiteral("likesSettle"));
    _searchTimer.setSingleShot(true);
    _searchTimer.setInterval(kSearchDebounceMs);
    connect(&_searchTimer, &QTimer::timeout, this, &HomeModel::runSearch);
    _favoritesTimer.setSingleShot(true);
    _favoritesTimer.setInterval(kLikesSettleMs);
    connect(&_favoritesTimer, &QTimer::timeout, this, &HomeModel::rebuildWaveFromFavorites);
}

int HomeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_shown.size());
}

QVariant HomeModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Track& track = _shown.at(index.row());
    switch (role) {
    case TrackRole:
        return QVariant::fromValue(track);
    case IdRole:
        return track.id();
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

QHash<int, QByteArray> HomeModel::roleNames() const
{
    return {{TrackRole, "track"},
            {IdRole, "trackId"},
            {TitleRole, "title"},
            {ArtistRole, "artist"},
            {DurationRole, "duration"}};
}

void HomeModel::setApi(ApiService* api)
{
    if (_api == api)
        return;
    // Popular tracks load by themselves only when a service arrives where none was set and the
    // list is still empty; replacing one service with another keeps the rows.
    const bool first = !_api && _popular.isEmpty();
    _api = api;
    emit apiChanged();
    if (first && _api)
        _loadPopular();
}

void HomeModel::setPlayer(PlayerProvider* player)
{
    if (_player == player)
        return;
    if (_player)
        _player->removeFavoritesListener(_favoritesListener);
    // A pending rebuild was caused by the previous player's favorites, so it is dropped with that
    // player.
    _favoritesTimer.stop();
    _player = player;
    if (_player)
        _favoritesListener = _player->addFavoritesListener(this, [this] { onFavoritesChanged(); });
    emit playerChanged();
}

void HomeModel::onFavoritesChanged()
{
    // Starting a running timer restarts it, so a burst of changes leads to one rebuild,
    // kLikesSettleMs after the last of them.
    if (_recMode)
        _favoritesTimer.start();
}

void HomeModel::rebuildWaveFromFavorites()
{
    // Checked again because the mode, the player or the favorites may have changed during the
    // wait; with no favorites left, the present wave stays.
    if (_recMode && _player && !_player->favoriteTracks().isEmpty())
        _loadWave(false);
}

void HomeModel::setRecMode(bool on)
{
    if (_recMode == on)
        return;
    _recMode = on;
    emit recModeChanged();
    updateShown();
    // The wave is first fetched when it is asked for; _loadingWave keeps switching off and on
    // during that fetch from sending another.
    if (_recMode && _wave.isEmpty() && !_loadingWave)
        _loadWave(false);
}

void HomeModel::setSearchText(const QString& text)
{
    if (_searchText == text)
        return;
    _searchText = text;
    emit searchTextChanged();
    // Stopped before the branch, so that a search scheduled for earlier text cannot fire after the
    // field is emptied.
    _searchTimer.stop();
    if (text.trimmed().isEmpty()) {
        // Forgetting the query makes an answer still on its way fail the comparison in _search,
        // and lets the same words be searched again later.
        _lastQuery.clear();
        _results.clear();
        setSearching(false);
        setSearchMode(false);
        return;
    }
    // The mode changes at once, before any request: until an answer comes, the rows are the
    // previous results, or none for a first search.
    setSearchMode(true);
    _searchTimer.start();
}

void HomeModel::runSearch()
{
    const QString query = _searchText.trimmed();
    // Typing a letter and deleting it within the delay, or adding a space at the end, gives the
    // same trimmed query and sends nothing.
    if (query.isEmpty() || query == _lastQuery || !_api)
        return;
    _lastQuery = query;
    _search(query);
}

void HomeModel::reload()
{
    if (_recMode)
        _loadWave(true);
    else
        _loadPopular();
}

void HomeModel::loadMore()
{
    if (!canLoadMore())
        return;
    // May pass the end of the wave; updateShown limits it, so 40 asked of a wave of 25 shows 25.
    _waveShown += kWaveStep;
    updateShown();
}

void HomeModel::play(int row)
{
    // The whole shown list becomes the player's list, starting at the row; a row outside it is
    // ignored.
    if (_player && row >= 0 && row < _shown.size())
        _player->playList(_shown, row);
}

void HomeModel::playShuffled()
{
    if (!_player || _shown.isEmpty())
        return;
    // Shuffling a copy leaves the rows on screen in their order.
    QList<Track> copy = _shown;
    std::shuffle(copy.begin(), copy.end(), *QRandomGenerator::global());
    _player->playList(copy, 0);
}

QList<Track> HomeModel::collage() const
{
    constexpr qsizetype kCollageSize = 4;
    QList<Track> covered;
    for (const Track& track : _shown) {
        if (covered.size() == kCollageSize)
            break;
        if (track.cover() && !track.cover()->isEmpty())
            covered << track;
    }
    return covered;
}

// flag is one of the separate loading members. The signal depends on loading() as a whole, so a
// flag that leaves its value unchanged is not announced.
void HomeModel::setLoading(bool& flag, bool value)
{
    if (flag == value)
        return;
    const bool before = loading();
    flag = value;
    if (before != loading())
        emit loadingChanged();
}

void HomeModel::setSearching(bool value)
{
    if (_searching == value)
        return;
    _searching = value;
    emit searchingChanged();
}

void HomeModel::setSearchMode(bool value)
{
    if (_searchMode == value)
        return;
    _searchMode = value;
    emit searchModeChanged();
    updateShown();
}

void HomeModel::updateShown()
{
    // Search wins over the recommendation mode, so switching that mode during a search leaves the
    // results on screen.
    QList<Track> next = _searchMode ? _results
                        : _recMode  ? _wave.first(std::min(_waveShown, int(_wave.size())))
                                    : _popular;
    beginResetModel();
    _shown = std::move(next);
    endResetModel();
    emit rowsShownChanged();
}

QCoro::Task<> HomeModel::_loadPopular()
{
    if (!_api)
        co_return;
    QPointer<HomeModel> self(this);
    setLoading(_loadingPopular, true);
    QList<Track> tracks = co_await _api->getPopular();
    // The model may be destroyed during the wait, so no member is touched before this test.
    if (!self)
        co_return;
    _popular = std::move(tracks);
    setLoading(_loadingPopular, false);
    updateShown();
}

QCoro::Task<> HomeModel::_loadWave(bool refresh)
{
    if (!_api)
        co_return;
    QPointer<HomeModel> self(this);
    setLoading(_loadingWave, true);
    QList<Track> tracks = co_await _api->getWave(refresh);
    if (!self)
        co_return;
    _wave = std::move(tracks);
    // A new wave starts again from its first step, however far the old one had been extended.
    _waveShown = kWaveStep;
    setLoading(_loadingWave, false);
    updateShown();
}

QCoro::Task<> HomeModel::_search(QString query)
{
    QPointer<HomeModel> self(this);
    // runSearch has already made sure that _api is set. A dropped answer leaves this flag alone,
    // since by then it belongs to the newer query or was cleared with the text.
    setSearching(true);
    QList<Track> tracks = co_await _api->search(query, kSearchLimit);
    // An answer for an older query (or one that came after the search was left) is dropped.
    if (!self || query != _lastQuery)
        co_return;
    _results = std::move(tracks);
    setSearching(false);
    updateShown();
}
