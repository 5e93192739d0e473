/*
 * Holds which panels of the window frame are open and whether lyrics show, and turns relative seek
 * and volume steps into absolute values for the player. Setting a store starts _loadPrefs, which
 * waits until the store is ready and then lets _applyStoredLyrics read the preference. setLyrics
 * may run before that read, so the two share a flag that settles which value wins.
 */
#include "ui/DesktopShellState.h"

#include "core/KeyValueStore.h"
#include "playback/PlayerProvider.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcDesktopShell, "sonvira.shell", QtWarningMsg)

DesktopShellState::DesktopShellState(QObject* parent) : QObject(parent) {}

DesktopShellState::DesktopShellState(KeyValueStore* store, PlayerProvider* player, QObject* parent)
    : QObject(parent), _player(player)
{
    setStore(store);
}

void DesktopShellState::setStore(KeyValueStore* store)
{
    if (_store == store)
        return;
    _store = store;
    emit servicesChanged();
    _loadPrefs();
}

void DesktopShellState::setPlayer(PlayerProvider* player)
{
    if (_player == player)
        return;
    _player = player;
    emit servicesChanged();
}

QCoro::Task<> DesktopShellState::_loadPrefs()
{
    if (!_store)
        co_return;
    if (!_store->isReady()) {
        QPointer<DesktopShellState> self(this);
        auto ready = _store->ready();
        co_await ready;
        // Either object can go during the wait; self is tested first because _store is one of its
        // members.
        if (!self || !_store)
            co_return;
    }
    _applyStoredLyrics();
}

void DesktopShellState::_applyStoredLyrics()
{
    // A store that is ready but not open is not read, and the present value stays.
    if (_lyricsChosen || !_store->isOpen())
        return;
    try {
        _showLyrics = settings::read(*_store, settings::desktopLyrics);
    } catch (const KeyValueStore::TypeError&) {
        qCDebug(lcDesktopShell) << "desktopLyrics holds another type; lyrics stay shown";
        _showLyrics = settings::desktopLyrics.defaultValue;
    }
    if (!_showLyrics)
        emit showLyricsChanged();
}

void DesktopShellState::setPlayerOpen(bool open)
{
    if (_playerOpen == open)
        return;
    _playerOpen = open;
    emit playerOpenChanged();
}

void DesktopShellState::setQueueOpen(bool open)
{
    if (_queueOpen == open)
        return;
    _queueOpen = open;
    emit queueOpenChanged();
}

void DesktopShellState::setLyrics(bool show)
{
    // Set even when the value does not change: choosing the value already shown, before the store
    // is read, must still win over a different stored one.
    _lyricsChosen = true;
    if (_showLyrics != show) {
        _showLyrics = show;
        emit showLyricsChanged();
    }
    if (_store)
        settings::write(*_store, settings::desktopLyrics, show);
}

void DesktopShellState::escape()
{
    // One layer for each call: with both open, the first call closes the player view and the
    // second the queue.
    if (_playerOpen)
        setPlayerOpen(false);
    else
        setQueueOpen(false);
}

void DesktopShellState::openSection(int index)
{
    setPlayerOpen(false);
    emit sectionRequested(index);
}

void DesktopShellState::seekBy(double seconds)
{
    if (!_player || !std::isfinite(seconds))
        return;
    const PlayerPositionNotifier* notifier = _player->positionNotifier();
    // Positions are in milliseconds: at 3000, a step of -5 seconds gives -2000 and so 0. At 198000
    // of 200000, a step of +5 gives 203000 and so 200000. A duration of 0 counts as unknown and
    // sets no upper limit.
    qint64 position = std::max<qint64>(0, notifier->position() + std::llround(seconds * 1000));
    if (notifier->duration() > 0)
        position = std::min(position, notifier->duration());
    _player->seek(position);
}

void DesktopShellState::volumeBy(double delta)
{
    // The clamp would let NaN through, so it is refused first. A step of 0.1 from 0.95 ends at
    // 1.0.
    if (!_player || !std::isfinite(delta))
        return;
    _player->setVolume(std::clamp(_player->volume() + delta, 0.0, 1.0));
}
