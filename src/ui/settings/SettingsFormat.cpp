/*
 * Builds the screen's texts by integer arithmetic on minutes and seconds; a running countdown
 * passes through secondsUntil and then remainingText.
 */
#include "ui/settings/SettingsFormat.h"

#include <QtMath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace settingsFormat {

QString sleepCaption(int minutes)
{
    // Zero also takes this branch and reads "0 мин".
    if (minutes < 60)
        return u"%1 мин"_s.arg(minutes);
    const int rest = minutes % 60;
    const QString hours = u"%1 ч"_s.arg(minutes / 60);
    return rest == 0 ? hours : u"%1 %2 мин"_s.arg(hours).arg(rest);
}

QString dialUnit(int minutes)
{
    if (minutes < 60)
        return u"минут"_s;
    return u"%1 ч %2 мин"_s.arg(minutes / 60).arg(minutes % 60);
}

qint64 secondsUntil(const QDateTime& end, const QDateTime& now)
{
    // Division drops the fraction: 1999 ms left gives 1, so the last second before the end already
    // reads 0.
    return std::max<qint64>(0, now.msecsTo(end) / 1000);
}

QString remainingText(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    const qint64 hours = seconds / 3600;
    // Pads to two digits in base 10, so 9 becomes "09". The hours are left unpadded: 3849 seconds
    // give "1:04:09".
    const auto twoDigits = [](qint64 v) { return u"%1"_s.arg(v, 2, 10, QLatin1Char('0')); };
    const QString minutesAndSeconds = twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
    return hours == 0 ? minutesAndSeconds : u"%1:"_s.arg(hours) + minutesAndSeconds;
}

QString volumePercent(double volume)
{
    // Rounds to the nearest percent, so 0.796 gives 80; the last % has no digit after it and stays
    // as a plain sign.
    return u"%1%"_s.arg(qRound(volume * 100));
}

} // namespace settingsFormat
