/*
 * Wraps a single-shot timer and keeps the end time beside it, announcing that time only when it
 * differs.
 */
#include "playback/SleepTimer.h"

#include <algorithm>
#include <chrono>

SleepTimer::SleepTimer(QObject* parent) : QObject(parent)
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // Cleared before ended() goes out, so a handler that starts the timer again keeps its new
        // end time.
        _setEndsAt(std::nullopt);
        emit ended();
    });
}

void SleepTimer::start(qint64 afterMs)
{
    _timer.start(std::chrono::milliseconds(std::max<qint64>(afterMs, 0)));
    _setEndsAt(QDateTime::currentDateTime().addMSecs(afterMs));
}

void SleepTimer::cancel()
{
    _timer.stop();
    _setEndsAt(std::nullopt);
}

void SleepTimer::_setEndsAt(std::optional<QDateTime> endsAt)
{
    if (_endsAt == endsAt)
        return;
    _endsAt = std::move(endsAt);
    emit endsAtChanged();
}
