#pragma once

#include "core/KeyValueStore.h"
#include "core/SessionState.h"
#include "service/ApiService.h"
#include "ui/social/FriendLists.h"
#include "ui/social/UserListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The friends tab: the listener's friends and the requests waiting for an answer, reloaded whenever
// the tab is shown, by pulling down or the refresh control, after the requests sheet closes and
// after a removal. A reload that gets no answer keeps the lists as they were. The last answer is kept
// in the store for the signed-in user and shown when the tab is built, so the lists are there while
// the service cannot be reached; they are loaded again once it is back.
class FriendsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY apiChanged REQUIRED)
    // Where the last answer is kept, and whose it is; without both nothing is kept.
    Q_PROPERTY(KeyValueStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(SessionState* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(UserListModel* friends READ friends CONSTANT)
    Q_PROPERTY(UserListModel* incoming READ incoming CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY countTextChanged)

public:
    explicit FriendsModel(QObject* parent = nullptr);

    // "1 друг", "2 друга", "5 друзей" … with the Russian plural rule; "Пока никого" for none.
    static QString countText(int friends);

    ApiService* api() const { return _api; }
    void setApi(ApiService* api);
    KeyValueStore* store() const { return _store; }
    void setStore(KeyValueStore* store);
    SessionState* session() const { return _session; }
    void setSession(SessionState* session);
    UserListModel* friends() { return _lists.friends(); }
    UserListModel* incoming() { return _lists.incoming(); }
    bool loading() const { return _lists.loading(); }
    QString countText() const { return countText(_lists.friends()->count()); }

    Q_INVOKABLE void load() { _lists.load(_api); }
    // Sends the removal at once and reloads; a refusal is not shown.
    Q_INVOKABLE void remove(const QString& username) { _remove(username); }

    // Completes when the answer has been applied (or dropped).
    [[nodiscard]] QCoro::Task<> reload() { return _lists.load(_api); }

signals:
    void apiChanged();
    void storeChanged();
    void sessionChanged();
    void loadingChanged();
    void countTextChanged();

private:
    QCoro::Task<> _remove(QString username);
    // The kept answer, once the store has been read, unless an answer came first.
    QCoro::Task<> _showSaved();
    void _keep(const QJsonObject& answer);

    QPointer<ApiService> _api;
    QPointer<KeyValueStore> _store;
    QPointer<SessionState> _session;
    FriendLists _lists;
    bool _answered = false;
    QMetaObject::Connection _connectionListener;
};
