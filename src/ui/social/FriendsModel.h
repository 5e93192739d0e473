#pragma once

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
// after a removal. A reload that gets no answer keeps the lists as they were.
class FriendsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY apiChanged REQUIRED)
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
    void loadingChanged();
    void countTextChanged();

private:
    QCoro::Task<> _remove(QString username);

    QPointer<ApiService> _api;
    FriendLists _lists;
};
