#pragma once

#include "core/LogEntry.h"

#include <QList>

// The in-app event log: entries in memory for the life of the program, oldest first.
// Used from the UI thread only.
class AppLogger
{
public:
    static AppLogger& instance();

    void add(LogEntry::Level level, const QString& category, const QString& message);
    // A copy of the entries as they are now; later changes do not show in it.
    const QList<LogEntry> logs() const { return _entries; }
    void clear() { _entries.clear(); }

    AppLogger() = default;
    AppLogger(const AppLogger&) = delete;
    AppLogger& operator=(const AppLogger&) = delete;

private:
    QList<LogEntry> _entries;
};
