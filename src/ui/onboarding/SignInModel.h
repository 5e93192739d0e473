#pragma once

#include "service/ApiService.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The profile tab's sign-in and registration form, shown when a session ends while the shell is
// up. The user name is sent trimmed and the password as typed (as onboarding sends it, so a
// password set there with an outer space signs in here too).
class SignInModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY apiChanged REQUIRED)
    Q_PROPERTY(bool registering READ registering NOTIFY registeringChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)

public:
    explicit SignInModel(QObject* parent = nullptr);

    ApiService* api() const { return _api; }
    void setApi(ApiService* api);
    bool registering() const { return _registering; }
    bool busy() const { return _busy; }
    const QString& error() const { return _error; }
    const QString& username() const { return _username; }
    const QString& password() const { return _password; }
    void setUsername(const QString& value);
    void setPassword(const QString& value);

    // Between sign-in and registration; the inputs stay, the error goes.
    Q_INVOKABLE void switchMode();
    // Does nothing while a request runs.
    Q_INVOKABLE void submit();

signals:
    void apiChanged();
    void registeringChanged();
    void busyChanged();
    void errorChanged();
    void fieldsChanged();

private:
    QCoro::Task<> _submit();
    void _setBusy(bool busy);
    void _setError(const QString& error);

    QPointer<ApiService> _api;
    bool _registering = false;
    bool _busy = false;
    QString _error;
    QString _username;
    QString _password;
};
