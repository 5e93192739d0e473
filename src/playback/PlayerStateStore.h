#pragma once

#include "playback/PlayerStateRecord.h"

#include <QObject>
#include <QTimer>

#include <qcorotask.h>

#include <functional>
#include <optional>

class KeyValueStore;
class Likes;

// Where the player's record lives in the store: read once at start, off the UI thread, and written
// 800 ms after the last change that saves (or at once). No write happens before the read has been
// applied, so an early save cannot overwrite the stored queue and likes; such a save is written
// when the read is done. Every change of the likes (Likes::changed) saves by itself, whoever made
// it: a like or unlike, the service's list replacing them, a clear. The heap freed by reading and by
// each save is given back to the system.
class PlayerStateStore : public QObject
{
    Q_OBJECT

public:
    // What a save writes, asked at the moment of writing.
    using Snapshot = std::function<PlayerStateRecord::State()>;

    static constexpr int saveDelayMs = 800;

    PlayerStateStore(KeyValueStore* store, Likes* likes, Snapshot snapshot, QObject* parent = nullptr);

    // Reads "sonvira.player.v4" (else the older "sonvira.player.v3"). None when the store is not
    // available, holds no record or holds one of another type. A record that could not be read
    // completely says why in its `error`, and its text is first kept aside under
    // "<key>.damaged-<UTC time>", so that the next save cannot lose what it held.
    QCoro::Task<std::optional<PlayerStateRecord::Saved>> read();
    // Where the last read kept a damaged record; none when it kept none.
    const std::optional<QString>& damagedCopyKey() const { return _damagedCopyKey; }
    // The read has been applied: saves are written from now on, first the one that waited.
    void markRead();
    bool isRead() const { return _read; }

    // A save 800 ms after the last call.
    void saveLater();
    void saveNow();
    // Writes a pending saveLater now; the program is quitting.
    void flush();

private:
    KeyValueStore* _store;
    Snapshot _snapshot;
    PlayerStateRecord _record;
    QTimer _timer;
    bool _read = false;
    bool _saveAfterRead = false;
    std::optional<QString> _damagedCopyKey;
};
