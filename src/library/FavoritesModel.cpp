/*
 * Brings the signed-in user's favorites from the service into the player, which holds the list
 * that both play methods read. A change of user schedules a quiet sync and refresh() asks for one
 * that reports failure; both go through syncFromApi(), which lets one run at a time. A call during
 * a running sync only adds its wish for a notice to that run.
 */
#include "library/FavoritesModel.h"

#include "library/DownloadsProvider.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"

#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

FavoritesModel::FavoritesModel(PlayerProvider* player, ApiService* api, DownloadsProvider* downloads,
                               QObject* parent)
    : QObject(parent), _player(player), _api(api), _downloads(downloads)
{
    connect(_player, &PlayerProvider::isLoggedInChanged, this, &FavoritesModel::_checkUser);
    connect(_player, &PlayerProvider::usernameChanged, this, &FavoritesModel::_checkUser);
    // Covers a user who was signed in before the signals were connected.
    _checkUser();
}

void FavoritesModel::_checkUser()
{
    if (!_player->isLoggedIn()) {
        // Forgotten at sign-out, so the same user signing in again is synced again.
        _syncedUser.reset();
        return;
    }
    const QString user = _player->username().value_or(QString());
    // Both signals may fire for one sign-in; the second finds the same name and starts nothing.
    if (_syncedUser == user)
        return;
    _syncedUser = user;
    // After the current frame, once whatever signed the user in has finished its changes.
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

void FavoritesModel::play(int row)
{
    if (!_player)
        return;
    const QList<Track>& likes = _player->favoriteTracks();
    if (row >= 0 && row < likes.size())
        _player->playList(likes, row);
}

void FavoritesModel::playShuffled()
{
    if (!_player || _player->favoriteTracks().isEmpty())
        return;
    // A copy, because shuffling works in place and must not reorder the player's own favorites.
    QList<Track> shuffled = _player->favoriteTracks();
    std::shuffle(shuffled.begin(), shuffled.end(), *QRandomGenerator::global());
    _player->playList(shuffled, 0);
}

QCoro::Task<> FavoritesModel::syncFromApi(bool showError)
{
    if (!_player || !_api || !_player->isLoggedIn())
        co_return;
    // Recorded before the loading check, so a refresh() during a quiet sync still gets its notice.
    _showError = _showError || showError;
    if (_loading)
        co_return;
    _setLoading(true);
    QPointer<FavoritesModel> self(this);
    const auto signedIn = [this] {
        return _player->isLoggedIn() ? std::optional(_player->username().value_or(QString())) : std::nullopt;
    };
    std::optional<QString> askedFor;
    std::optional<QList<Track>> favorites;
    do {
        // Read anew for each request: if the user changes from A to B during the wait, A's answer
        // is dropped and the loop asks for B.
        askedFor = signedIn();
        QCoro::Task<std::optional<QList<Track>>> request = _api->getFavorites();
        favorites = co_await request;
        if (!self || !_player || !_api)
            co_return;
        // An answer for the user signed in before is dropped; the one signed in now is asked.
    } while (signedIn() && signedIn() != askedFor);

    // After a sign-out during the wait the loop ends, and neither the list nor a notice is
    // delivered.
    if (signedIn()) {
        if (favorites) {
            // The service wins; what is still queued offline reaches it with the replay and shows
            // at the next sync.
            _player->syncFavorites(*favorites);
            if (_downloads)
                _downloads->startSyncPendingLikes(_api);
        } else if (_showError) {
            emit notice(refreshFailedNotice);
        }
    }
    // Cleared before loadingChanged goes out, so a sync started from that signal keeps its own
    // wish.
    _showError = false;
    _setLoading(false);
}
