#pragma once

#include "service/ApiService.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// Another listener's public profile, loaded once per opening: names, pictures, the about text
// and, unless the owner hides them, the totals.
class PublicProfileModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY apiChanged REQUIRED)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged REQUIRED)
    Q_PROPERTY(bool loading READ loading NOTIFY loaded)
    Q_PROPERTY(QString error READ error NOTIFY loaded)
    Q_PROPERTY(bool isPrivate READ isPrivate NOTIFY loaded)
    Q_PROPERTY(QString shownName READ shownName NOTIFY loaded)
    Q_PROPERTY(QString bio READ bio NOTIFY loaded)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY loaded)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY loaded)
    // Whether the three totals cards are shown: a totals record came and the profile is open.
    Q_PROPERTY(bool showsTotals READ showsTotals NOTIFY loaded)
    Q_PROPERTY(int plays READ plays NOTIFY loaded)
    Q_PROPERTY(QString listened READ listened NOTIFY loaded)
    Q_PROPERTY(int favorites READ favorites NOTIFY loaded)

public:
    explicit PublicProfileModel(QObject* parent = nullptr);

    // "0 мин", "59 мин", "1 ч 0 мин", "12 ч 34 мин".
    static QString hours(qint64 seconds);

    ApiService* api() const { return _api; }
    void setApi(ApiService* api);
    const QString& username() const { return _username; }
    void setUsername(const QString& username);

    bool loading() const { return _loading; }
    const QString& error() const { return _error; }
    bool isPrivate() const { return _private; }
    QString shownName() const;
    QString bio() const;
    QString avatarUrl() const { return _user.value(QLatin1String("avatar_url")).toString(); }
    QString bannerUrl() const { return _user.value(QLatin1String("banner_url")).toString(); }
    bool showsTotals() const { return !_private && _totals.has_value(); }
    int plays() const;
    QString listened() const;
    int favorites() const;

    Q_INVOKABLE void load() { _load(); }

signals:
    void apiChanged();
    void usernameChanged();
    // The loading ended, with the profile or an error.
    void loaded();

private:
    QCoro::Task<> _load();

    QPointer<ApiService> _api;
    QString _username;
    bool _loading = true;
    QString _error;
    bool _private = false;
    QJsonObject _user;
    std::optional<QJsonObject> _totals;
};
