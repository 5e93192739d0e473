#include "core/AppLogger.h"

AppLogger& AppLogger::instance()
{
    static AppLogger logger;
    return logger;
}

void AppLogger::add(LogEntry::Level level, const QString& category, const QString& message)
{
    _entries.append(LogEntry{QDateTime::currentDateTime(), level, category, message});
}
