#include "playback/PlayerPositionNotifier.h"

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
}

void PlayerPositionNotifier::update(qint64 positionMs, qint64 durationMs)
{
    _positionMs = positionMs;
    _durationMs = durationMs;
    const qint64 now = _clock();
    if (_lastNotifyMs && now - *_lastNotifyMs < minimumIntervalMs)
        return;
    _lastNotifyMs = now;
    emit changed();
}

void PlayerPositionNotifier::forceNotify()
{
    _lastNotifyMs.reset();
    emit changed();
}
