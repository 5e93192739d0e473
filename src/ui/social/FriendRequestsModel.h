#pragma once

#include "service/ApiService.h"
#include "ui/social/FriendLists.h"
#include "ui/social/UserListModel.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The friend requests sheet: sending a request by user name, the incoming requests to accept or
// decline and the outgoing ones to withdraw. Each action shows its own status when its answer
// comes (the last to answer stays), then reloads the sheet and asks the friends tab to reload.
class FriendRequestsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY apiChanged REQUIRED)
    Q_PROPERTY(UserListModel* incoming READ incoming CONSTANT)
    Q_PROPERTY(UserListModel* outgoing READ outgoing CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY statusChanged)

public:
    explicit FriendRequestsModel(QObject* parent = nullptr);

    ApiService* api() const { return _api; }
    void setApi(ApiService* api);
    UserListModel* incoming() { return _lists.incoming(); }
    UserListModel* outgoing() { return _lists.outgoing(); }
    bool loading() const { return _lists.loading(); }
    const QString& status() const { return _status; }
    bool statusIsError() const { return _statusIsError; }

    Q_INVOKABLE void load() { _lists.load(_api); }
    // Sends a request to the trimmed name; false (and nothing sent) when it is blank, so the view
    // clears its input only for a request that went out.
    Q_INVOKABLE bool send(const QString& typed);
    Q_INVOKABLE void accept(const QString& username);
    Q_INVOKABLE void decline(const QString& username);
    Q_INVOKABLE void withdraw(const QString& username);

signals:
    void apiChanged();
    void loadingChanged();
    void statusChanged();
    // An action was answered and the sheet reloaded: the friends tab reloads too.
    void friendsChanged();

private:
    QCoro::Task<> _run(QCoro::Task<QJsonObject> request, QString success);

    QPointer<ApiService> _api;
    FriendLists _lists;
    QString _status;
    bool _statusIsError = false;
};
