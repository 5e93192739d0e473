/*
 * Shows the logger's entries as list rows. The rows are the entries taken at construction or at
 * the last reload(), so what is logged later appears only after another reload(). line() makes the
 * one-line text of an entry, which data() also serves as the display role.
 */
#include "ui/LogModel.h"

#include "core/AppLogger.h"

using namespace Qt::StringLiterals;

namespace {
QString levelLetter(LogEntry::Level level)
{
    switch (level) {
    case LogEntry::Level::Debug:
        return u"D"_s;
    case LogEntry::Level::Info:
        return u"I"_s;
    case LogEntry::Level::Warning:
        return u"W"_s;
    case LogEntry::Level::Error:
        return u"E"_s;
    }
    // Reached only by a value outside the four enumerators, which then reads as information.
    return u"I"_s;
}
} // namespace

LogModel::LogModel(QObject* parent) : QAbstractListModel(parent), _entries(AppLogger::instance().logs()) {}

int LogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant LogModel::data(const QModelIndex& index, int role) const
{
    // Rejects child indexes and rows past the end, which the unchecked use of index.row() below
    // relies on.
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
    const int before = count();
    beginResetModel();
    _entries = AppLogger::instance().logs();
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void LogModel::clear()
{
    // The logger is emptied first, because reload() reads the rows back from it.
    AppLogger::instance().clear();
    reload();
}

QString LogModel::line(const LogEntry& entry)
{
    // One arg() call with all four texts fills the places in a single pass, so a "%1" inside a
    // message stays as it is; chained calls would replace it. A warning reads like "14:05:09 W
    // net: timeout".
    return u"%1 %2 %3: %4"_s.arg(entry.time.toString(u"HH:mm:ss"_s), levelLetter(entry.level), entry.category,
                                 entry.message);
}
