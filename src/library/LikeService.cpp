/*
 * Changes the likes locally first and brings them together with the service afterwards, through
 * three coroutines: a control's toggle, the replay of queued wishes and the full sync. A toggle
 * without an answer is reverted or queued; a sync replaces the list, puts back edits made during
 * its wait and then starts the replay. _syncing and _replaying admit one run of each kind, and
 * later callers wait for the end signals. After a wait, a weak pointer is tested before members
 * are touched.
 */
#include "library/LikeService.h"

#include "core/KeyValueStore.h"
#include "core/Likes.h"
#include "core/NextEmission.h"
#include "core/SessionState.h"
#include "core/Settings.h"
#include "library/DownloadsProvider.h"
#include "service/ApiService.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcLikes, "sonvira.likes")

LikeService::LikeService(Shared shared, QObject* parent)
    : QObject(parent), _store(shared.store), _session(shared.session), _likes(shared.likes), _api(shared.api),
      _downloads(shared.downloads)
{
    connect(_session, &SessionState::isLoggedInChanged, this, &LikeService::_checkUser);
    connect(_session, &SessionState::usernameChanged, this, &LikeService::_checkUser);
    connect(_downloads, &DownloadsProvider::removed, this, &LikeService::_forgetPendingLike);
    // The downloads list's refresh: its rescan, then the replay.
    connect(_downloads, &DownloadsProvider::refreshed, this, [this] { syncPendingLikes(); });
    // Covers a user already signed in before the connections were made, for whom no change signal
    // would come.
    _checkUser();
}

QCoro::Task<> LikeService::init()
{
    QPointer<LikeService> self(this);
    QCoro::Task<bool> storeReady = _store->ready();
    co_await storeReady;
    if (self)
        _readPendingLikes();
}

// The flow

void LikeService::toggle(const Track& track, Control control, QObject* view)
{
    _toggle(track, control, view);
}

QCoro::Task<> LikeService::_toggle(Track track, Control control, QPointer<QObject> view)
{
    QPointer<LikeService> self(this);
    QCoro::Task<Outcome> flow = run(std::move(track), control, view);
    const Outcome outcome = co_await flow;
    // Unsaved can come back for the options sheet after its view is gone, so the view is tested
    // here too.
    if (self && view && outcome == Outcome::Unsaved)
        emit notice(view, networkErrorNotice);
}

QCoro::Task<LikeService::Outcome> LikeService::run(Track track, Control control, QPointer<QObject> view)
{
    QPointer<LikeService> self(this);
    const QString id = track.id();
    // Taken before the flip, since both failure reactions derive from it: an unliked track gives
    // false, so a revert removes it and an offline wish asks for liked.
    const bool wasFavorite = _likes->contains(id);
    toggleFavorite(id, track);

    QCoro::Task<std::optional<bool>> request = _api->toggleFavorite(track);
    const std::optional<bool> answer = co_await request;
    if (answer)
        co_return Outcome::Answered; // brought together with the service by its next sync
    if (!self)
        co_return Outcome::Unchanged;

    const auto revert = [&] { revertFavorite(id, wasFavorite, track); };
    const auto keepOffline = [&] { return keepOfflineLike(track, !wasFavorite); };
    switch (control) {
    case Control::DesktopPlayer:
    case Control::DesktopBar:
        revert();
        co_return Outcome::Reverted;
    case Control::DownloadsRow:
        co_return keepOffline() ? Outcome::KeptOffline : Outcome::Unchanged;
    case Control::PlayerDetails:
        if (keepOffline())
            co_return Outcome::KeptOffline;
        revert();
        co_return Outcome::Reverted;
    case Control::OptionsSheet:
        if (keepOffline())
            co_return Outcome::KeptOffline;
        revert();
        co_return Outcome::Unsaved;
    case Control::TrackMenu:
        revert();
        co_return view ? Outcome::Unsaved : Outcome::Reverted;
    }
    co_return Outcome::Reverted;
}

bool LikeService::toggleFavorite(const QString& id, const Track& fromControl)
{
    // The lookup may be unset or find nothing; the control's own track is used then.
    const std::optional<Track> playing = _playingTrack && !id.isEmpty() ? _playingTrack(id) : std::nullopt;
    if (_syncing)
        _editedDuringSync.insert(id);
    return _likes->toggle(id, playing.value_or(fromControl));
}

void LikeService::revertFavorite(const QString& id, bool wasFavorite, const Track& track)
{
    if (id.isEmpty())
        return;
    if (_syncing)
        _editedDuringSync.insert(id);
    // A like can only be restored from a track with the same id; with another one the likes stay
    // unchanged.
    if (!wasFavorite)
        _likes->remove(id);
    else if (track.id() == id)
        _likes->insert(track);
}

void LikeService::syncFavorites(const QList<Track>& tracks)
{
    _likes->replace(tracks);
}

// The offline queue

bool LikeService::keepOfflineLike(const Track& track, bool liked)
{
    const std::optional<QString> user = _session->signedInUser();
    if (!_downloads || !_downloads->isDownloaded(track.id()) || !user)
        return false;
    // Wishes of another user, or without an owner, are dropped so that the queue belongs to one
    // account: if A queued x and B now keeps y, only y remains.
    if (_pendingLikesUser != user)
        _pendingLikes.clear();
    _pendingLikesUser = user;
    _pendingLikes.set(track.id(), liked);
    _writePendingLikes();
    emit pendingLikesChanged();
    return true;
}

void LikeService::_forgetPendingLike(const QString& id)
{
    if (!_pendingLikes.contains(id))
        return;
    _pendingLikes.remove(id);
    _writePendingLikes();
    emit pendingLikesChanged();
}

void LikeService::_dropLikesOfOtherUsers()
{
    const std::optional<QString> user = _session->signedInUser();
    // A sign-out alone keeps the queue, so the same user can still send it after signing in again.
    // Wishes without an owner count as another user's.
    if (!user || _pendingLikes.isEmpty() || _pendingLikesUser == user)
        return;
    qCDebug(lcLikes) << "another user signed in: their offline likes are dropped";
    _pendingLikes.clear();
    _pendingLikesUser.reset();
    _writePendingLikes();
    emit pendingLikesChanged();
}

void LikeService::_readPendingLikes()
{
    try {
        const std::optional<QString> text = settings::find(*_store, settings::pendingLikes);
        if (!text)
            return;
        std::optional<PendingLikes> read = PendingLikes::fromJson(text->toUtf8());
        if (!read)
            return;
        _pendingLikes = std::move(*read);
        _pendingLikesUser = settings::find(*_store, settings::pendingLikesUser);
    } catch (const KeyValueStore::TypeError&) {
        return; // a damaged value is overwritten by the next write
    }
    emit pendingLikesChanged();
    // The constructor's check ran before the queue was loaded, so its owner is checked again now.
    _dropLikesOfOtherUsers();
}

void LikeService::_writePendingLikes()
{
    // The owner first: a write cut short leaves likes without an owner, which are never replayed.
    if (_pendingLikesUser)
        settings::write(*_store, settings::pendingLikesUser, *_pendingLikesUser);
    else
        settings::remove(*_store, settings::pendingLikesUser);
    settings::write(*_store, settings::pendingLikes, QString::fromUtf8(_pendingLikes.toJson()));
}

QCoro::Task<> LikeService::syncPendingLikes()
{
    QPointer<LikeService> self(this);
    // One replayEnded wakes all waiters, and the first to go on may set _replaying again, so the
    // flag is tested in a loop.
    while (_replaying) {
        co_await nextEmission(this, &LikeService::replayEnded);
        if (!self)
            co_return;
    }
    if (_pendingLikes.isEmpty() || !_api || !_downloads)
        co_return;

    _replaying = true;
    // A copy, because wishes can be added or removed while a request is awaited.
    const QList<QString> ids = _pendingLikes.ids();
    for (const QString& id : ids) {
        const std::optional<bool> wish = _pendingLikes.wish(id);
        if (!wish)
            continue; // removed meanwhile
        // Only into the account of the user who made them.
        if (!_api || !_downloads || !_session->signedInUser() || _session->signedInUser() != _pendingLikesUser)
            break;
        const std::optional<DownloadedTrack> item = _downloads->item(id);
        if (!item) {
            _pendingLikes.remove(id);
            continue;
        }
        using Answer = ApiService::LikeAnswer;
        QCoro::Task<std::optional<Answer>> first = _api->toggleFavoriteAnswer(item->track);
        std::optional<Answer> answer = co_await first;
        if (!self)
            co_return;
        // A refusal (an expired session, say) is no confirmation: the wish stays for later.
        if (!answer || *answer == Answer::Refused || !_api)
            break;
        // The request toggles, so its answer gives the state it led to. If the wish is liked and
        // the service already has the like, the first request takes it away and the second sets it
        // again. Should the second fail, the wish stays for the next replay.
        if ((*answer == Answer::Liked) != *wish) {
            QCoro::Task<std::optional<Answer>> second = _api->toggleFavoriteAnswer(item->track);
            answer = co_await second;
            if (!self)
                co_return;
            if (!answer || *answer == Answer::Refused)
                break;
        }
        // A wish changed while its request ran is sent by a later replay.
        if (_pendingLikes.wish(id) == wish)
            _pendingLikes.remove(id);
    }
    if (_pendingLikes.isEmpty())
        _pendingLikesUser.reset();
    // Reached after a break as well, so wishes already confirmed leave the store too and are not
    // toggled again after a restart.
    _writePendingLikes();
    QCoro::Task<> writing = _store->flush();
    co_await writing;
    if (!self)
        co_return;
    // Lowered only after the flush and before replayEnded: a waiter that still saw it raised would
    // go back to waiting.
    _replaying = false;
    emit pendingLikesChanged();
    emit replayEnded();
}

// The sync

void LikeService::_checkUser()
{
    _dropLikesOfOtherUsers();
    const std::optional<QString> user = _session->signedInUser();
    if (!user) {
        _syncedUser.reset();
        return;
    }
    // Both session signals lead here, so one sign-in may call this twice; the second call stops at
    // the same name.
    if (_syncedUser == user)
        return;
    _syncedUser = user;
    // After the current frame, once whatever signed the user in has finished its changes.
    QTimer::singleShot(0, this, [this] { syncFromService(); });
}

void LikeService::refresh(QObject* view)
{
    syncFromService(view);
}

void LikeService::_setSyncing(bool syncing)
{
    if (_syncing == syncing)
        return;
    _syncing = syncing;
    emit syncingChanged();
}

QCoro::Task<> LikeService::syncFromService(QPointer<QObject> failureView)
{
    QPointer<LikeService> self(this);
    if (!_api || !_session->isLoggedIn())
        co_return;
    // Set before the test for a running sync, so a refresh that joins one still hears of its
    // failure. A call without a view leaves the earlier view in place.
    if (failureView)
        _failureView = failureView;
    if (_syncing) {
        co_await nextEmission(this, &LikeService::syncEnded);
        co_return;
    }
    _setSyncing(true);
    std::optional<QString> askedFor;
    std::optional<QList<Track>> favorites;
    do {
        // Read anew each round: if A's list is on the way when B signs in, the names differ and
        // another request goes out for B.
        askedFor = _session->signedInUser();
        QCoro::Task<std::optional<QList<Track>>> request = _api->getFavorites();
        favorites = co_await request;
        if (!self || !_api)
            co_return;
        if (_session->signedInUser() != askedFor)
            _editedDuringSync.clear(); // changes of the user signed in before
        // An answer for the user signed in before is dropped; the one signed in now is asked.
    } while (_session->signedInUser() && _session->signedInUser() != askedFor);

    if (_session->isLoggedIn()) {
        if (favorites) {
            // The service wins, except for the likes changed here while its answer was on the way:
            // the answer may predate them. What is still queued offline reaches it with the replay
            // and shows at the next sync.
            const QSet<QString> edited = std::exchange(_editedDuringSync, {});
            QList<Track> kept;
            for (const Track& track : _likes->tracks()) {
                if (edited.contains(track.id()))
                    kept.append(track);
            }
            syncFavorites(*favorites);
            // An edited id missing from kept was unliked here. Example: the service lists A and B,
            // but meanwhile B was unliked and C liked; kept, filled before the replacement, holds
            // C, so B is removed and C inserted, leaving A and C.
            for (const QString& id : edited) {
                const auto keptTrack = std::find_if(kept.cbegin(), kept.cend(),
                                                    [&id](const Track& track) { return track.id() == id; });
                if (keptTrack == kept.cend())
                    _likes->remove(id);
                else if (!_likes->contains(id))
                    _likes->insert(*keptTrack);
            }
            syncPendingLikes();
        } else if (_failureView) {
            // On failure the local likes stay untouched, and only a view that still exists is
            // told.
            emit notice(_failureView, refreshFailedNotice);
        }
    }
    _failureView.clear();
    _editedDuringSync.clear();
    // Lowered before syncEnded, so a sync started by a listener runs by itself instead of waiting
    // for a signal already sent.
    _setSyncing(false);
    emit syncEnded();
}
