#include "playback/PlayerStateStore.h"

#include "core/KeyValueStore.h"
#include "core/Settings.h"
#include "playback/PlaybackLog.h"

#include <QDateTime>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace {
// Reading or writing the record (thousands of likes, for some) frees megabytes of copies and
// intermediate objects, partly in the reader thread's arena, that stay resident until given back.
void giveBackFreedHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
} // namespace

PlayerStateStore::PlayerStateStore(KeyValueStore* store, Snapshot snapshot, QObject* parent)
    : QObject(parent), _store(store), _snapshot(std::move(snapshot))
{
    _timer.setSingleShot(true);
    _timer.setInterval(saveDelayMs);
    connect(&_timer, &QTimer::timeout, this, &PlayerStateStore::saveNow);
}

QCoro::Task<std::optional<PlayerStateRecord::Saved>> PlayerStateStore::read()
{
    QPointer<PlayerStateStore> self(this);
    const bool open = co_await _store->ready();
    if (!self)
        co_return std::nullopt;
    if (!open) {
        qCWarning(lcPlayer) << "Load state error: the store is not available";
        co_return std::nullopt;
    }

    std::optional<QString> text;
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
        _store->setString(key, *text);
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
    _read = true;
    if (std::exchange(_saveAfterRead, false))
        saveNow();
    else
        giveBackFreedHeap();
}

void PlayerStateStore::saveLater()
{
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
    giveBackFreedHeap();
}

void PlayerStateStore::flush()
{
    if (_timer.isActive())
        saveNow();
}
