#pragma once

#include "core/LogEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The event log as the settings card shows it to the listener: a copy of the shared log taken when the
// card is built and whenever it asks again (reload), oldest first, without the debug lines (internal
// detail for developers, which the shared log keeps). It does not follow the log by itself.
class LogModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TimeRole = Qt::UserRole + 1, LevelRole, CategoryRole, MessageRole, LineRole };
    Q_ENUM(Role)

    // Takes its first copy of the shared log.
    explicit LogModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(_entries.size()); }

    Q_INVOKABLE void reload();
    // Empties the shared log, and this copy with it.
    Q_INVOKABLE void clear();

    // One row of the panel, at the local time: "12:04:31 Не удалось открыть «Северный ветер» — Ада".
    static QString line(const LogEntry& entry);

signals:
    void countChanged();

private:
    QList<LogEntry> _entries;
};
