#pragma once

#include <QAbstractListModel>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Listeners as the friends answer lists them ("friends", "incoming", "outgoing"), one row each.
// An entry without a user name is left out: nothing could be done with it.
class UserListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists come from the friends models")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { UsernameRole = Qt::UserRole + 1, ShownNameRole, AvatarRole, InitialRole };

    struct Entry
    {
        QString username;
        QString displayName;
        QString avatarUrl; // as the service gave it; empty when none

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit UserListModel(QObject* parent = nullptr);

    // The entries of a list member; anything that is not an array gives none.
    static QList<Entry> entriesOf(const QJsonValue& list);
    // The display name when not empty, else the user name.
    static QString shownName(const Entry& entry);
    // The first character of the name in upper case, "?" for an empty name.
    static QString initialOf(const QString& name);

    // An unchanged list keeps its rows, and so a view its delegates and scroll position: the friends
    // tab reloads whenever it is shown.
    void replace(QList<Entry> entries);
    int count() const { return int(_entries.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<Entry> _entries;
};
