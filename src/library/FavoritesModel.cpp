#include "library/FavoritesModel.h"

#include "service/ApiService.h"
#include "library/DownloadsProvider.h"
#include "playback/PlayerProvider.h"
#include "core/QmlRootInstance.h"

#include <QTimer>

FavoritesModel::FavoritesModel(QObject* parent)
    : FavoritesModel(QmlRootInstance<PlayerProvider>::instance, QmlRootInstance<ApiService>::instance,
                     QmlRootInstance<DownloadsProvider>::instance, parent)
{
}

FavoritesModel::FavoritesModel(PlayerProvider* player, ApiService* api, DownloadsProvider* downloads,
                               QObject* parent)
    : QObject(parent), _player(player), _api(api), _downloads(downloads)
{
    if (!_player)
        return;
    connect(_player, &PlayerProvider::isLoggedInChanged, this, &FavoritesModel::_checkUser);
    connect(_player, &PlayerProvider::usernameChanged, this, &FavoritesModel::_checkUser);
    _checkUser();
}

void FavoritesModel::_checkUser()
{
    if (!_player->isLoggedIn()) {
        _syncedUser.reset();
        return;
    }
    const QString user = _player->username().value_or(QString());
    if (_syncedUser == user)
        return;
    _syncedUser = user;
    // After the current frame, and only while the screen (this model) is still there.
    QTimer::singleShot(0, this, [this] { syncFromApi(false); });
}

void FavoritesModel::refresh()
{
    syncFromApi(true);
}

void FavoritesModel::_setLoading(bool loading)
{
    if (_loading == loading)
        return;
    _loading = loading;
    emit loadingChanged();
}

QCoro::Task<> FavoritesModel::syncFromApi(bool showError)
{
    if (!_player || !_api || !_player->isLoggedIn())
        co_return;
    _setLoading(true);
    QPointer<FavoritesModel> self(this);
    QCoro::Task<std::optional<QList<Track>>> request = _api->getFavorites();
    const std::optional<QList<Track>> favorites = co_await request;
    if (!self || !_player || !_api)
        co_return;
    if (favorites) {
        // The service wins; what is still queued offline reaches it with the replay and shows
        // at the next sync.
        _player->syncFavorites(*favorites);
        if (_downloads)
            _downloads->startSyncPendingLikes(_api);
    } else if (showError) {
        emit notice(refreshFailedNotice);
    }
    _setLoading(false);
}
