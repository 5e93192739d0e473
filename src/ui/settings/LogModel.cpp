/*
 * Serves a snapshot of the shared log as list rows. The constructor and reload take the snapshot
 * through the same filter, and data reads rows from it without going back to the logger. Later log
 * entries therefore appear after the next reload, and row numbers stay valid between reloads.
 */
#include "ui/settings/LogModel.h"

#include "core/AppLogger.h"

using namespace Qt::StringLiterals;

namespace {
QList<LogEntry> listenersLines()
{
    QList<LogEntry> lines = AppLogger::instance().logs();
    // The filter works on a local list, so the debug entries stay in the shared log.
    lines.removeIf([](const LogEntry& entry) { return entry.level == LogEntry::Level::Debug; });
    return lines;
}
} // namespace

LogModel::LogModel(QObject* parent) : QAbstractListModel(parent), _entries(listenersLines()) {}

int LogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant LogModel::data(const QModelIndex& index, int role) const
{
    // Rejects invalid, out-of-range and child indexes, because at() below requires a row that
    // exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LogEntry& entry = _entries.at(index.row());
    switch (role) {
    case TimeRole:
        return entry.time;
    case LevelRole:
        return QVariant::fromValue(entry.level);
    case CategoryRole:
        return entry.category;
    case MessageRole:
        return entry.message;
    case LineRole:
    case Qt::DisplayRole:
        return line(entry);
    default:
        return {};
    }
}

QHash<int, QByteArray> LogModel::roleNames() const
{
    return {{TimeRole, "time"},
            {LevelRole, "level"},
            {CategoryRole, "category"},
            {MessageRole, "message"},
            {LineRole, "line"}};
}

void LogModel::reload()
{
    // The old count is kept from before the reset, so countChanged is sent when the number
    // differs; new entries of equal number are announced by the reset alone.
    const int before = count();
    beginResetModel();
    _entries = listenersLines();
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void LogModel::clear()
{
    // The shared log is emptied first, since reload copies whatever it holds at that moment.
    AppLogger::instance().clear();
    reload();
}

QString LogModel::line(const LogEntry& entry)
{
    // Both values go into one arg call, which fills the places in a single pass: a "%1" inside the
    // message stays as text.
    return u"%1 %2"_s.arg(entry.time.toLocalTime().toString(u"HH:mm:ss"_s), entry.message);
}
