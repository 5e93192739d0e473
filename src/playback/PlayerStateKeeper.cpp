/*
 * Ties the player's values, the session and the likes to one saved record. Constructing the keeper
 * gives the store a callback to _snapshot(), so a save collects the values at the time it asks for
 * them. restore() waits for the store's read, hands the result to _apply(), and then runs the
 * operations that whenRestored() had queued. The _restored flag decides between queueing and
 * running at once.
 */
#include "playback/PlayerStateKeeper.h"

#include "core/Likes.h"
#include "core/SessionState.h"
#include "playback/PlayerStateStore.h"

#include <QPointer>

#include <qcorosignal.h>

// The store's callback reads _session, _likes and _values; the class declares these before _store,
// so they are set by the time the store is built.
PlayerStateKeeper::PlayerStateKeeper(KeyValueStore* store, SessionState* session, Likes* likes,
                                     PlayerValues* values, QObject* parent)
    : QObject(parent), _session(session), _likes(likes), _values(values),
      _store(new PlayerStateStore(
          store, likes, [this] { return _snapshot(); }, this))
{
    connect(_session, &SessionState::signInRecorded, _store, &PlayerStateStore::saveNow);
}

void PlayerStateKeeper::whenRestored(std::function<void()> operation)
{
    if (_restored)
        operation();
    else
        _waiting.append(std::move(operation));
}

QCoro::Task<> PlayerStateKeeper::restored()
{
    // restoreEnded comes once, so a caller arriving after it must not wait for it.
    if (!_store->isRead()) {
        auto ending = qCoro(this, &PlayerStateKeeper::restoreEnded);
        co_await ending;
    }
}

QCoro::Task<> PlayerStateKeeper::restore()
{
    // The keeper may be destroyed during the read; this local lives in the coroutine's frame and
    // tells, before any member is touched.
    QPointer<PlayerStateKeeper> self(this);
    QCoro::Task<std::optional<PlayerStateRecord::Saved>> reading = _store->read();
    std::optional<PlayerStateRecord::Saved> saved = co_await reading;
    if (!self)
        co_return;
    if (saved) {
        _apply(std::move(*saved));
        emit valuesRestored();
    }
    // Whatever the outcome, sign-in changes made meanwhile win over the stored state (the session
    // keeps them), the operations and clears that arrived meanwhile run now in their order, and then
    // the save that waited is written.
    _restored = true;
    // With _restored already true, an operation that calls whenRestored() again runs its inner one
    // immediately.
    for (const auto& operation : std::exchange(_waiting, {}))
        operation();
    _store->markRead();
    emit restoreEnded();
    _session->markRestored();
}

void PlayerStateKeeper::_apply(PlayerStateRecord::Saved saved)
{
    _session->restore({saved.serverBase, saved.isLoggedIn, saved.username});
    PlayerValues& values = *_values;
    // An unset field leaves the player's present value alone.
    if (saved.volume)
        values.volume = *saved.volume;
    if (saved.muted)
        values.muted = *saved.muted;
    if (saved.shuffle)
        values.shuffle = *saved.shuffle;
    if (saved.repeat)
        values.repeat = *saved.repeat;
    if (saved.queue)
        values.setQueue(std::move(*saved.queue));
    if (saved.currentIndex)
        values.currentIndex = *saved.currentIndex;
    if (saved.current)
        values.current = std::move(*saved.current);
    if (saved.favorites)
        _likes->replace(_likes->tracks() + *saved.favorites);
}

PlayerStateRecord::State PlayerStateKeeper::_snapshot() const
{
    const PlayerValues& values = *_values;
    return {
        .queue = values.queue,
        .queueRevision = values.queueRevision,
        .currentIndex = values.currentIndex,
        .current = values.current,
        .volume = values.volume,
        .muted = values.muted,
        .shuffle = values.shuffle,
        .repeat = values.repeat,
        .serverBase = _session->serverBase(),
        .favorites = _likes->tracks(),
        .favoritesRevision = _likes->revision(),
        .isLoggedIn = _session->isLoggedIn(),
        .username = _session->username(),
    };
}
