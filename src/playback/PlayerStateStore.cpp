/*
 * Moves the player's record between the key-value store and the player. read() fetches the text,
 * has it parsed on a worker thread and hands the result to the caller, who applies it and then
 * calls markRead(). Until then a save only raises a flag, so markRead() has to be called even when
 * read() returns nothing. Afterwards saveLater(), saveNow() and flush() all write through
 * saveNow(), which asks for the snapshot at that moment.
 */
#include "playback/PlayerStateStore.h"

#include "core/FreedHeap.h"
#include "core/KeyValueStore.h"
#include "core/Likes.h"
#include "core/Settings.h"
#include "playback/PlaybackLog.h"

#include <QDateTime>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

using namespace Qt::StringLiterals;

PlayerStateStore::PlayerStateStore(KeyValueStore* store, Likes* likes, Snapshot snapshot, QObject* parent)
    : QObject(parent), _store(store), _snapshot(std::move(snapshot))
{
    connect(likes, &Likes::changed, this, &PlayerStateStore::saveLater);
    _timer.setSingleShot(true);
    _timer.setInterval(saveDelayMs);
    connect(&_timer, &QTimer::timeout, this, &PlayerStateStore::saveNow);
}

QCoro::Task<std::optional<PlayerStateRecord::Saved>> PlayerStateStore::read()
{
    // The object may be destroyed while the coroutine is suspended, so self is checked after each
    // co_await before a member is used.
    QPointer<PlayerStateStore> self(this);
    const bool open = co_await _store->ready();
    if (!self)
        co_return std::nullopt;
    if (!open) {
        qCWarning(lcPlayer) << "Load state error: the store is not available";
        co_return std::nullopt;
    }

    std::optional<QByteArray> text;
    // Presence alone picks the key: a current record of another type ends in the catch below, and
    // the older one is not tried.
    const bool current = _store->contains(QString(settings::playerState.name));
    try {
        text = current ? settings::find(*_store, settings::playerState)
                       : settings::find(*_store, settings::olderPlayerState);
    } catch (const KeyValueStore::TypeError& error) {
        qCWarning(lcPlayer) << "Load state error:" << error.what();
        co_return std::nullopt;
    }
    if (!text)
        co_return std::nullopt;

    QFuture<PlayerStateRecord::Saved> reading = QtConcurrent::run(&PlayerStateRecord::read, *text);
    PlayerStateRecord::Saved saved = co_await reading;
    if (!self)
        co_return std::nullopt;
    if (saved.error) {
        const QString key = QString(current ? settings::playerState.name : settings::olderPlayerState.name) +
                            u".damaged-"_s +
                            QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
        _store->setUtf8(key, *text);
        _damagedCopyKey = key;
        qCWarning(lcPlayer).noquote()
            << u"The saved player state could not be read completely (%1); "
               u"what was readable is used, the record is kept under %2"_s.arg(*saved.error, key);
    }
    co_return saved;
}

void PlayerStateStore::markRead()
{
    if (_read)
        return;
    // Set before saveNow(), which would otherwise only raise the flag again.
    _read = true;
    // What the parse built and the player took apart is freed by now.
    giveBackFreedHeap();
    if (std::exchange(_saveAfterRead, false))
        saveNow();
}

void PlayerStateStore::saveLater()
{
    // Starting a running timer restarts it, so a burst of changes ends in one write.
    _timer.start();
}

void PlayerStateStore::saveNow()
{
    _timer.stop();
    if (!_read) {
        _saveAfterRead = true;
        return;
    }
    settings::write(*_store, settings::playerState, _record.write(_snapshot()));
}

void PlayerStateStore::flush()
{
    if (_timer.isActive())
        saveNow();
}
