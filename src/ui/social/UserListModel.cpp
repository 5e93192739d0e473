/*
 * Turns a JSON array of users into the rows of a flat list. entriesOf() parses the array,
 * replace() swaps the whole result in, and data() works out the shown name and initial from the
 * stored entry at each read, so neither is kept.
 */
#include "ui/social/UserListModel.h"

#include "core/Format.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

UserListModel::UserListModel(QObject* parent) : QAbstractListModel(parent) {}

QList<UserListModel::Entry> UserListModel::entriesOf(const QJsonValue& list)
{
    QList<Entry> entries;
    for (const QJsonValue& value : list.toArray()) {
        const QJsonObject user = value.toObject();
        // Emptiness is tested on the result of outsideName(), so a name it leaves empty drops the
        // entry too.
        const QString username = outsideName(user.value("username"_L1).toString());
        if (!username.isEmpty())
            entries.append({username, outsideName(user.value("display_name"_L1).toString()),
                            user.value("avatar_url"_L1).toString()});
    }
    return entries;
}

QString UserListModel::shownName(const Entry& entry)
{
    return entry.displayName.isEmpty() ? entry.username : entry.displayName;
}

QString UserListModel::initialOf(const QString& name)
{
    return name.isEmpty() ? u"?"_s : QString(name.at(0)).toUpper();
}

void UserListModel::replace(QList<Entry> entries)
{
    if (entries == _entries)
        return;
    // Taken before the move below overwrites the old size. Three entries replaced by three others
    // reset the rows without countChanged().
    const bool countMoves = entries.size() != _entries.size();
    beginResetModel();
    _entries = std::move(entries);
    endResetModel();
    if (countMoves)
        emit countChanged();
}

int UserListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant UserListModel::data(const QModelIndex& index, int role) const
{
    // Also rejects a row past the end, which keeps at() below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = _entries.at(index.row());
    switch (role) {
    case UsernameRole:
        return entry.username;
    case ShownNameRole:
        return shownName(entry);
    case AvatarRole:
        return entry.avatarUrl;
    case InitialRole:
        // Display name "anna" with user name "zed" gives "A".
        return initialOf(shownName(entry));
    default:
        return {};
    }
}

QHash<int, QByteArray> UserListModel::roleNames() const
{
    return {{UsernameRole, "username"},
            {ShownNameRole, "shownName"},
            {AvatarRole, "avatarUrl"},
            {InitialRole, "initial"}};
}
