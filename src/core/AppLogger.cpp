/*
 * Copies Qt log messages of matching categories into the in-memory log and passes messages on to
 * the handler installed before. The category filter notes which levels a matching category had
 * enabled, then switches all four on so that handleMessage receives them. handleMessage adds the
 * message to the log and uses the noted levels to decide whether to pass it on. Both sides share
 * printedLevels under printedMutex.
 */
#include "core/AppLogger.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QThread>

#include <cstdio>

namespace {

constexpr QLatin1StringView ownPrefix("sonvira.");

QtMessageHandler previousHandler = nullptr;
QLoggingCategory::CategoryFilter previousFilter = nullptr;

// The levels each of our categories prints as configured: the log takes every level of our
// categories, the output only what their configuration lets through.
QMutex printedMutex;
QHash<QByteArray, QList<QtMsgType>> printedLevels;

constexpr QtMsgType capturedLevels[] = {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg};

void enableOwnCategories(QLoggingCategory* category)
{
    if (previousFilter)
        previousFilter(category);
    const QLatin1StringView name(category->categoryName());
    if (!name.startsWith(ownPrefix))
        return;
    QList<QtMsgType> printed;
    for (QtMsgType level : capturedLevels) {
        // The level is read before it is switched on: a category with debug off gets Info, Warning
        // and Critical in its list, yet its debug lines now reach the handler.
        if (category->isEnabled(level))
            printed.append(level);
        category->setEnabled(level, true);
    }
    const QMutexLocker lock(&printedMutex);
    printedLevels.insert(QByteArray(category->categoryName()), printed);
}

// A category without a noted list counts as printed, and so does a fatal message, which
// capturedLevels leaves out.
bool printed(const char* category, QtMsgType type)
{
    const QMutexLocker lock(&printedMutex);
    const auto found = printedLevels.constFind(QByteArray(category));
    return found == printedLevels.cend() || found->contains(type) || type == QtFatalMsg;
}

LogEntry::Level levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LogEntry::Level::Debug;
    case QtInfoMsg:
        return LogEntry::Level::Info;
    case QtWarningMsg:
        return LogEntry::Level::Warning;
    case QtCriticalMsg:
    case QtFatalMsg:
        return LogEntry::Level::Error;
    }
    return LogEntry::Level::Info;
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QLatin1StringView category(context.category ? context.category : "");
    const bool own = category.startsWith(ownPrefix);
    if (own) {
        const LogEntry::Level level = levelOf(type);
        const QString name(category.sliced(ownPrefix.size()));
        // Captured by value, because the queued call runs after this function has returned.
        const auto add = [level, name, text] { AppLogger::instance().add(level, name, text); };
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            add();
        else if (app)
            QMetaObject::invokeMethod(app, add, Qt::QueuedConnection);
    }
    if (own && !printed(context.category, type))
        return;
    if (previousHandler)
        previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, text)));
}

} // namespace

AppLogger& AppLogger::instance()
{
    static AppLogger logger;
    return logger;
}

void AppLogger::add(LogEntry::Level level, const QString& category, const QString& message)
{
    // With 1000 entries held, 1000 - 1000 + 1 = 1 goes, and the append brings the count back to
    // 1000.
    if (_entries.size() >= maxEntries)
        _entries.remove(0, _entries.size() - maxEntries + 1);
    _entries.append(LogEntry{QDateTime::currentDateTime(), level, category, message});
}

void AppLogger::captureMessages()
{
    static bool installed = false;
    // A second installation would make handleMessage its own previousHandler, which would recurse
    // without end.
    if (installed)
        return;
    installed = true;
    // The handler goes in before the filter; the other way round, the old handler could print
    // levels the filter had just switched on.
    previousHandler = qInstallMessageHandler(&handleMessage);
    previousFilter = QLoggingCategory::installFilter(&enableOwnCategories);
}
