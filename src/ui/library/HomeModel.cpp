#include "ui/library/HomeModel.h"

#include <QRandomGenerator>

#include <algorithm>

HomeModel::HomeModel(QObject* parent) : TrackListModel(parent)
{
    // Named children, so that a test can follow them instead of sleeping past them.
    _search.setParent(this);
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
    const bool first = !_api && _popular.isEmpty();
    _api = api;
    _search.setApi(api);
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
    _favoritesTimer.stop();
    _player = player;
    if (_player)
        _favoritesListener = connect(_player->likes(), &Likes::toggled, this, &HomeModel::onFavoritesChanged);
    emit playerChanged();
}

void HomeModel::onFavoritesChanged()
{
    if (_recMode)
        _favoritesTimer.start();
}

void HomeModel::rebuildWaveFromFavorites()
{
    if (_recMode && _player && !_player->likes()->tracks().isEmpty())
        _loadWave(false);
}

void HomeModel::setRecMode(bool on)
{
    if (_recMode == on)
        return;
    _recMode = on;
    emit recModeChanged();
    updateShown();
    if (_recMode && _wave.isEmpty() && !_loadingWave)
        _loadWave(false);
}

void HomeModel::setSearchText(const QString& text)
{
    if (!_search.setText(text))
        return;
    emit searchTextChanged();
    const bool searchMode = !text.trimmed().isEmpty();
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
    QList<Track> copy = shown();
    std::shuffle(copy.begin(), copy.end(), *QRandomGenerator::global());
    _player->playList(copy, 0);
}

void HomeModel::setLoading(bool& flag, bool value)
{
    if (flag == value)
        return;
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
    _waveShown = kWaveStep;
    setLoading(_loadingWave, false);
    updateShown();
}
