#pragma once

#include "core/LogEntry.h"

#include <QList>

// The in-app event log: entries in memory for the life of the program, oldest first. The program's
// own diagnostic categories ("sonvira.api", "sonvira.player", …) reach it through
// captureMessages(). Used from the UI thread only; messages of other threads are handed over.
class AppLogger
{
public:
    // The log keeps the newest entries up to this many, so a long session does not grow it without end.
    static constexpr int maxEntries = 1000;

    static AppLogger& instance();

    void add(LogEntry::Level level, const QString& category, const QString& message);
    // A copy of the entries as they are now; later changes do not show in it.
    const QList<LogEntry> logs() const { return _entries; }
    void clear() { _entries.clear(); }

    // From now on, every message of a "sonvira.*" category, debug lines included, is added to the
    // shared log (category without the "sonvira." prefix); the handler installed before still gets
    // what the categories' own configuration lets through, and every other message. Call once,
    // early in main().
    static void captureMessages();

    AppLogger() = default;
    AppLogger(const AppLogger&) = delete;
    AppLogger& operator=(const AppLogger&) = delete;

private:
    QList<LogEntry> _entries;
};
