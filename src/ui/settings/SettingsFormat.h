#pragma once

#include <QDateTime>
#include <QString>

// The texts of the settings screen, as pure functions of their values.
namespace settingsFormat {

// A sleep-timer duration: "45 мин", "2 ч", "1 ч 35 мин".
QString sleepCaption(int minutes);
// The line under the dial's number: "минут" below an hour, else "1 ч 0 мин" (the minutes always shown).
QString dialUnit(int minutes);
// Whole seconds from `now` until `end`, fractions dropped; 0 once the end has passed.
qint64 secondsUntil(const QDateTime& end, const QDateTime& now);
// A countdown: "04:09" without a whole hour, else "1:04:09". Negative reads as 0.
QString remainingText(qint64 seconds);
// The volume 0..1 in whole percent: "80%".
QString volumePercent(double volume);

} // namespace settingsFormat
