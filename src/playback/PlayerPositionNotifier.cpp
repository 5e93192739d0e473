/*
 * Stores each reported position and length at once but limits how often changed() is emitted.
 * update() announces directly when the interval has passed and otherwise leaves it to the
 * single-shot timer, which then shows whatever values are stored by that time.
 */
#include "playback/PlayerPositionNotifier.h"

#include <algorithm>

#include <QElapsedTimer>

namespace {
PlayerPositionNotifier::Clock monotonicClock()
{
    QElapsedTimer timer;
    timer.start();
    return [timer] { return timer.elapsed(); };
}
} // namespace

PlayerPositionNotifier::PlayerPositionNotifier(QObject* parent)
    : PlayerPositionNotifier(monotonicClock(), parent)
{
}

PlayerPositionNotifier::PlayerPositionNotifier(Clock clock, QObject* parent)
    : QObject(parent), _clock(std::move(clock))
{
    _heldBack.setSingleShot(true);
    connect(&_heldBack, &QTimer::timeout, this, &PlayerPositionNotifier::_announce);
}

void PlayerPositionNotifier::update(qint64 positionMs, qint64 durationMs)
{
    _positionMs = positionMs;
    _durationMs = durationMs;
    // With the last announcement 100 ms ago, the timer is started for the remaining 150 ms.
    // Without an earlier one, the full interval counts as passed.
    const qint64 sinceLast = _lastNotifyMs ? _clock() - *_lastNotifyMs : minimumIntervalMs;
    if (sinceLast >= minimumIntervalMs) {
        _announce();
        return;
    }
    if (!_heldBack.isActive())
        _heldBack.start(int(std::clamp<qint64>(minimumIntervalMs - sinceLast, 0, minimumIntervalMs)));
}

void PlayerPositionNotifier::setDuration(std::optional<qint64> durationMs)
{
    if (durationMs)
        update(_positionMs, *durationMs);
}

// forceNotify() comes last because update() may have started the timer or set the time of the last
// announcement; clearing both lets the new track's first report through at once.
void PlayerPositionNotifier::reset()
{
    update(0, 0);
    forceNotify();
}

void PlayerPositionNotifier::_announce()
{
    // An update can arrive after the interval but before the timer has fired; stopping it here
    // avoids a second announcement.
    _heldBack.stop();
    _lastNotifyMs = _clock();
    emit changed();
}

void PlayerPositionNotifier::forceNotify()
{
    _heldBack.stop();
    _lastNotifyMs.reset();
    emit changed();
}
