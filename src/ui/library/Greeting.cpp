/*
 * Keeps a greeting that fits the time of day. update() reads the clock, picks the text and
 * restarts the single-shot timer that calls it again, so each run arranges the next.
 */
#include "ui/library/Greeting.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {
// The hours at which the greeting changes.
constexpr std::array changes{6, 12, 17, 22};
// Upper limit on the wait, so a clock set by hand or a new time zone shows within about a minute.
constexpr int atLeastEveryMs = 60 * 1000;

int msUntilNextChange(QTime time)
{
    const int now = time.msecsSinceStartOfDay();
    // The first hour later than now wins, so the hours must ascend, and they must match the bounds
    // in textAt(). At exactly 12:00 the next change is 17:00.
    for (int hour : changes) {
        const int at = hour * 3600 * 1000;
        if (at > now)
            return at - now;
    }
    // Past the last change the wait runs over midnight: at 23:00 it is 24 - 23 + 6 = 7 hours.
    return 24 * 3600 * 1000 - now + changes.front() * 3600 * 1000;
}
} // namespace

Greeting::Greeting(QObject* parent) : QObject(parent), _clock([] { return QDateTime::currentDateTime(); })
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &Greeting::update);
    update();
}

QString Greeting::textAt(QTime time)
{
    const int hour = time.hour();
    if (hour >= 6 && hour <= 11)
        return u"Доброе утро \u2600\ufe0f"_s;
    if (hour >= 12 && hour <= 16)
        return u"Добрый день 🎵"_s;
    if (hour >= 17 && hour <= 21)
        return u"Добрый вечер 🎧"_s;
    return u"Ночной режим 🌙"_s;
}

void Greeting::setClock(Clock clock)
{
    _clock = std::move(clock);
    update();
}

void Greeting::update()
{
    const QTime time = _clock().time();
    const QString text = textAt(time);
    // A moment past the change, so the next reading is already on the new side of it.
    _timer.start(std::min(msUntilNextChange(time) + 1, atLeastEveryMs));
    if (text == _text)
        return;
    _text = text;
    emit textChanged();
}
