#pragma once

#include "service/ApiService.h"
#include "ui/social/UserListModel.h"

#include <QObject>

#include <qcorotask.h>

// The lists of the friends answer ("friends", "incoming", "outgoing") and the load that fills them:
// the latest load's answer lands and an earlier one still on its way is dropped; a load that gets no
// answer keeps the lists as they were. The friends tab and the requests sheet each show the lists
// they need from one of these.
class FriendLists : public QObject
{
    Q_OBJECT

public:
    explicit FriendLists(QObject* parent = nullptr);

    UserListModel* friends() { return &_friends; }
    const UserListModel* friends() const { return &_friends; }
    UserListModel* incoming() { return &_incoming; }
    UserListModel* outgoing() { return &_outgoing; }
    bool loading() const { return _loading; }

    // Completes when the answer has been applied (or dropped); it runs on when the task is let go.
    QCoro::Task<> load(ApiService* api);
    // Fills the lists from a friends answer (one received now, or one kept from before).
    void apply(const QJsonObject& answer);

signals:
    void loadingChanged();
    // A load's answer has been applied.
    void answered(const QJsonObject& answer);

private:
    void _setLoading(bool loading);

    UserListModel _friends;
    UserListModel _incoming;
    UserListModel _outgoing;
    bool _loading = false;
    int _loadGeneration = 0;
};
