#pragma once

#include "core/KeyValueStore.h"
#include "core/SessionState.h"
#include "service/ApiService.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The own profile tab: the user record of the last answered "who am I", the names shown for it and
// the session counter, which moves once a minute from the moment the screen was built. The last record
// received is kept in the store for its user and shown when the screen is built, so the profile is
// there while the service cannot be reached; it is asked for again once the service is back.
class ProfileModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY apiChanged REQUIRED)
    Q_PROPERTY(SessionState* session READ session WRITE setSession NOTIFY sessionChanged REQUIRED)
    // Where the last record is kept; without it nothing is kept.
    Q_PROPERTY(KeyValueStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The record handed to the profile editor.
    Q_PROPERTY(QVariantMap user READ user NOTIFY userChanged)
    Q_PROPERTY(QString shownName READ shownName NOTIFY namesChanged)
    Q_PROPERTY(QString handle READ handle NOTIFY namesChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY userChanged)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY userChanged)
    Q_PROPERTY(QString sessionText READ sessionText NOTIFY sessionTextChanged)

public:
    static constexpr int kSessionRefreshMs = 60'000;

    explicit ProfileModel(QObject* parent = nullptr);

    // The display name when not empty, else the user name, else "Слушатель".
    static QString shownName(const QJsonObject& user, const QString& username);
    // "0м", "59м", "1ч 5м" for the time since the screen was built.
    static QString sessionTime(qint64 elapsedMs);

    ApiService* api() const { return _api; }
    void setApi(ApiService* api);
    SessionState* session() const { return _session; }
    void setSession(SessionState* session);
    KeyValueStore* store() const { return _store; }
    void setStore(KeyValueStore* store);

    QVariantMap user() const { return _user.toVariantMap(); }
    QString shownName() const;
    QString handle() const;
    QString avatarUrl() const { return _user.value(QLatin1String("avatar_url")).toString(); }
    QString bannerUrl() const { return _user.value(QLatin1String("banner_url")).toString(); }
    QString sessionText() const { return sessionTime(_start.msecsTo(QDateTime::currentDateTimeUtc())); }

    // Asks the service who is signed in; no answer keeps the record as it was.
    Q_INVOKABLE void loadMe() { _loadMe(); }
    [[nodiscard]] QCoro::Task<> reload() { return _loadMe(); }

signals:
    void apiChanged();
    void sessionChanged();
    void storeChanged();
    void userChanged();
    void namesChanged();
    void sessionTextChanged();

private:
    QCoro::Task<> _loadMe();
    // The kept record, once the store has been read, unless an answer came first.
    QCoro::Task<> _showSaved();

    QPointer<ApiService> _api;
    QPointer<SessionState> _session;
    QPointer<KeyValueStore> _store;
    bool _answered = false;
    QMetaObject::Connection _connectionListener;
    QJsonObject _user;
    const QDateTime _start = QDateTime::currentDateTimeUtc();
    QTimer _sessionTimer;
    int _loadGeneration = 0;
};
