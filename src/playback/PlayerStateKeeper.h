#pragma once

#include "playback/PlayerStateRecord.h"
#include "playback/PlayerValues.h"

#include <QObject>

#include <qcorotask.h>

#include <functional>

class KeyValueStore;
class Likes;
class PlayerStateStore;
class SessionState;

// Keeps the player's state across restarts: the record's store, whose saves take the values, the
// sign-in and the likes as they are at the moment of writing, and the restore at start, which gives
// the saved sign-in to the session (a sign-in change made meanwhile keeps its own), puts the saved
// likes before those made meanwhile and sets the player's values. Operations asked for before the
// restore has ended wait and run right after it, in their order, so that the restore cannot
// overwrite what the listener asked for meanwhile; then the save that waited is written.
class PlayerStateKeeper : public QObject
{
    Q_OBJECT

public:
    // The store, the session and the likes outlive the keeper; `values` are the player's own.
    PlayerStateKeeper(KeyValueStore* store, SessionState* session, Likes* likes, PlayerValues* values,
                      QObject* parent = nullptr);

    PlayerStateStore* store() const { return _store; }
    // Reads the saved record in the background and applies it; called once.
    QCoro::Task<> restore();
    bool isRestored() const { return _restored; }
    // Runs the operation now, or, before the restore has ended, right after it, after the
    // operations that came before.
    void whenRestored(std::function<void()> operation);
    // Ends once the restore has ended: the record applied, or found missing or unreadable.
    QCoro::Task<> restored();

signals:
    // A saved record's values have been set; the waiting operations have not run yet.
    void valuesRestored();
    // The end of the restore, whatever its outcome.
    void restoreEnded();

private:
    // What could be read is used; the store has said what could not.
    void _apply(PlayerStateRecord::Saved saved);
    PlayerStateRecord::State _snapshot() const;

    SessionState* _session;
    Likes* _likes;
    PlayerValues* _values;
    PlayerStateStore* _store;
    bool _restored = false;
    QList<std::function<void()>> _waiting;
};
