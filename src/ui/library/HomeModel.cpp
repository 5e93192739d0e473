/*
 * Fills the base list model from one of three lists: popular tracks, wave or search results. Every
 * change of mode or list ends in updateShown(), which picks the list and refreshes what depends on
 * it. The two loads are coroutines that replace their list, keep it in the store and show it; an
 * empty answer while the service is offline restores the kept copy instead. A valid saved time
 * marks a list as restored and an invalid one as received in this run, which both the note and
 * setRecMode() rely on.
 */
#include "ui/library/HomeModel.h"

#include "core/OrderedJson.h"
#include "core/SavedAnswer.h"
#include "service/ServiceAnswer.h"

#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::StringLiterals;

HomeModel::HomeModel(QObject* parent) : TrackListModel(parent)
{
    // Named children, so that a test can follow them instead of sleeping past them.
    _search.setParent(this);
    // A member that is also a child is destroyed before the QObject base and leaves its parent
    // then, so it is not deleted twice.
    _favoritesTimer.setParent(this);
    _favoritesTimer.setObjectName(QStringLiteral("likesSettle"));
    connect(&_search, &TrackSearch::searchingChanged, this, &HomeModel::searchingChanged);
    connect(&_search, &TrackSearch::answered, this, [this](QList<Track> results) {
        _results = std::move(results);
        updateShown();
    });
    _favoritesTimer.setSingleShot(true);
    _favoritesTimer.setInterval(kLikesSettleMs);
    connect(&_favoritesTimer, &QTimer::timeout, this, &HomeModel::rebuildWaveFromFavorites);
}

void HomeModel::setApi(ApiService* api)
{
    if (_api == api)
        return;
    // Taken before _api is replaced below, since it asks whether there was a service until now.
    const bool first = !_api && _popular.isEmpty();
    // Otherwise the old service coming back online would still fetch the lists again.
    if (_api)
        disconnect(_connectionListener);
    _api = api;
    _search.setApi(api);
    if (_api)
        _connectionListener =
            connect(_api->connection(), &ServiceConnection::backOnline, this, &HomeModel::_refresh);
    emit apiChanged();
    if (first && _api)
        _loadPopular();
}

void HomeModel::setPlayer(PlayerProvider* player)
{
    if (_player == player)
        return;
    if (_player)
        disconnect(_favoritesListener);
    // A reload still waiting because of the old player's likes must not run for the new player.
    _favoritesTimer.stop();
    _player = player;
    if (_player)
        _favoritesListener = connect(_player->likes(), &Likes::toggled, this, &HomeModel::onFavoritesChanged);
    emit playerChanged();
}

void HomeModel::setStore(KeyValueStore* store)
{
    if (_store == store)
        return;
    _store = store;
    emit storeChanged();
    if (_store)
        _showSaved();
}

QString HomeModel::savedNote(const QDateTime& fetchedAt, const QDateTime& now)
{
    const QDateTime local = fetchedAt.toLocalTime();
    // Counts calendar days in local time, not spans of 24 hours: kept at 23:50 and read at 00:10
    // gives 1, so "вчера". A negative count, after the clock was set back, takes the form with the
    // date.
    const qint64 daysAgo = local.date().daysTo(now.toLocalTime().date());
    const QString time = local.toString(u"HH:mm"_s);
    if (daysAgo == 0)
        return u"сохранено сегодня в "_s + time;
    if (daysAgo == 1)
        return u"сохранено вчера в "_s + time;
    return u"сохранено "_s + local.toString(u"dd.MM"_s) + u" в "_s + time;
}

QString HomeModel::savedNote() const
{
    const QDateTime& savedAt = _recMode ? _waveSavedAt : _popularSavedAt;
    if (_searchMode || !savedAt.isValid())
        return {};
    return savedNote(savedAt, QDateTime::currentDateTime());
}

QString HomeModel::_user() const
{
    return _player ? _player->session()->usernameText() : QString();
}

QCoro::Task<> HomeModel::_showSaved()
{
    // The model may be destroyed while the store opens, so the pointer is tested before any member
    // is used again.
    QPointer<HomeModel> self(this);
    QCoro::Task<bool> opening = _store->ready();
    co_await opening;
    if (self)
        _restoreSaved();
}

void HomeModel::_restoreSaved()
{
    // A fetch that failed offline also comes here, perhaps before the store is set or read.
    if (!_store || !_store->isReady())
        return;
    const auto restore = [this](const SettingKey<QByteArray>& key, QList<Track>& list, QDateTime& savedAt) {
        // A list already there wins, so a store that opens late cannot replace a fresh answer with
        // an older one.
        if (!list.isEmpty())
            return;
        if (const std::optional<SavedAnswer> saved = SavedAnswer::read(*_store, key, _user())) {
            list = ServiceAnswer::tracks(QJsonObject{{u"tracks"_s, saved->value}}, u"tracks"_s);
            // A record that yields no tracks leaves the time invalid, so an empty list gets no
            // note.
            savedAt = list.isEmpty() ? QDateTime() : saved->fetchedAt;
        }
    };
    restore(settings::savedPopular, _popular, _popularSavedAt);
    restore(settings::savedWave, _wave, _waveSavedAt);
    updateShown();
}

void HomeModel::_keep(const SettingKey<QByteArray>& key, const QList<Track>& tracks)
{
    // An empty answer does not overwrite the last kept list that had tracks.
    if (!_store || tracks.isEmpty())
        return;
    // The time is kept in UTC and turned into local time only when the note is made.
    SavedAnswer::write(
        *_store, key, _user(),
        OrderedJsonObject::encodeEach(tracks, [](const Track& track) { return track.toJson(); }),
        QDateTime::currentDateTimeUtc());
}

void HomeModel::_refresh()
{
    _loadPopular();
    // A wave that is neither switched on nor held costs no request here.
    if (_recMode || !_wave.isEmpty())
        _loadWave(false);
}

void HomeModel::onFavoritesChanged()
{
    // Starting a running timer begins its interval again: likes at 0, 500 and 900 ms give one
    // reload at 2100 ms.
    if (_recMode)
        _favoritesTimer.start();
}

void HomeModel::rebuildWaveFromFavorites()
{
    // The mode is tested again because it may have been switched off during the wait. With no
    // likes left the wave stays as it is.
    if (_recMode && _player && !_player->likes()->tracks().isEmpty())
        _loadWave(false);
}

void HomeModel::setRecMode(bool on)
{
    if (_recMode == on)
        return;
    _recMode = on;
    emit recModeChanged();
    // Shows the wave already held, if there is one, while a new one is fetched.
    updateShown();
    // A wave restored from the store has a valid saved time, so it is shown first and then
    // replaced. A load already running is not doubled.
    if (_recMode && (_wave.isEmpty() || _waveSavedAt.isValid()) && !_loadingWave)
        _loadWave(false);
}

void HomeModel::setSearchText(const QString& text)
{
    if (!_search.setText(text))
        return;
    emit searchTextChanged();
    const bool searchMode = !text.trimmed().isEmpty();
    // Blank text drops the results, so the next search does not begin with the old ones. Between
    // two non-blank texts they stay until the new answer.
    if (!searchMode)
        _results.clear();
    setSearchMode(searchMode);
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
    // The number may pass the size of the wave, as updateShown() caps it: for 25 tracks it goes
    // 10, 20, 30, and the last step shows 25.
    _waveShown += kWaveStep;
    updateShown();
}

void HomeModel::play(int row)
{
    if (_player && row >= 0 && row < shown().size())
        _player->playList(shown(), row);
}

void HomeModel::playShuffled()
{
    if (!_player || shown().isEmpty())
        return;
    // Only a copy is shuffled; the rows on screen keep their order.
    QList<Track> copy = shown();
    std::shuffle(copy.begin(), copy.end(), *QRandomGenerator::global());
    _player->playList(copy, 0);
}

void HomeModel::setLoading(bool& flag, bool value)
{
    if (flag == value)
        return;
    // The flag is one of the two that loading() joins, so the old value is read before the
    // assignment. When both loads run, the first to end sends no signal.
    const bool before = loading();
    flag = value;
    if (before != loading())
        emit loadingChanged();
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
    QList<Track> next = _searchMode ? _results
                        : _recMode  ? _wave.first(std::min(_waveShown, int(_wave.size())))
                                    : _popular;
    // The collage reads shown(), so the tracks are set first. The signal comes last and also
    // announces the note, so a saved time has to be changed before this method runs.
    setTracks(std::move(next));
    _collage.showCoversOf(shown());
    emit rowsShownChanged();
}

QCoro::Task<> HomeModel::_loadPopular()
{
    if (!_api)
        co_return;
    QPointer<HomeModel> self(this);
    setLoading(_loadingPopular, true);
    QList<Track> tracks = co_await _api->getPopular();
    if (!self)
        co_return;
    // Nothing came because the service is away: the list kept from before stays, or comes back.
    if (tracks.isEmpty() && _api && _api->connection()->offline()) {
        setLoading(_loadingPopular, false);
        _restoreSaved();
        co_return;
    }
    // An empty answer while the service is online counts as real and empties the list.
    _popular = std::move(tracks);
    _popularSavedAt = QDateTime();
    _keep(settings::savedPopular, _popular);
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
    if (tracks.isEmpty() && _api && _api->connection()->offline()) {
        setLoading(_loadingWave, false);
        _restoreSaved();
        co_return;
    }
    _wave = std::move(tracks);
    _waveSavedAt = QDateTime();
    _keep(settings::savedWave, _wave);
    // A new wave starts at ten rows again, however many loadMore() had opened.
    _waveShown = kWaveStep;
    setLoading(_loadingWave, false);
    updateShown();
}
