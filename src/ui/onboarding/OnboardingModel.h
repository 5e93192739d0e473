#pragma once

#include "service/ApiService.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The state of the onboarding wizard: greeting, display name and account fields, the e-mailed
// code, sign-in, welcome. Validation is re-evaluated on every change of a field.
class OnboardingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY apiChanged)
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool nameDone READ nameDone NOTIFY nameDoneChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // From sending the e-mailed code until its welcome has been shown: the sign-in comes with the
    // code's answer, and the root keeps onboarding up meanwhile so that the welcome is seen.
    Q_PROPERTY(bool welcoming READ welcoming NOTIFY welcomingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(int cooldown READ cooldown NOTIFY cooldownChanged)

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString user READ user WRITE setUser NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString loginUser READ loginUser WRITE setLoginUser NOTIFY fieldsChanged)
    Q_PROPERTY(QString loginPassword READ loginPassword WRITE setLoginPassword NOTIFY fieldsChanged)

    Q_PROPERTY(bool nameValid READ nameValid NOTIFY fieldsChanged)
    Q_PROPERTY(bool userValid READ userValid NOTIFY fieldsChanged)
    Q_PROPERTY(bool emailValid READ emailValid NOTIFY fieldsChanged)
    Q_PROPERTY(bool passwordValid READ passwordValid NOTIFY fieldsChanged)
    Q_PROPERTY(bool codeValid READ codeValid NOTIFY fieldsChanged)
    Q_PROPERTY(bool loginUserValid READ loginUserValid NOTIFY fieldsChanged)
    Q_PROPERTY(bool loginPasswordValid READ loginPasswordValid NOTIFY fieldsChanged)
    Q_PROPERTY(bool accountValid READ accountValid NOTIFY fieldsChanged)
    Q_PROPERTY(bool loginValid READ loginValid NOTIFY fieldsChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY fieldsChanged)
    Q_PROPERTY(QString emailShown READ emailShown NOTIFY fieldsChanged)

public:
    enum class Step { Hello, Name, Code, Login, Done };
    Q_ENUM(Step)

    static constexpr int kCodeLength = 6;
    static constexpr int kCooldownSeconds = 60;
    static constexpr int kWelcomeMs = 1600;

    explicit OnboardingModel(QObject* parent = nullptr);

    ApiService* api() const { return _api; }
    void setApi(ApiService* api);

    Step step() const { return _step; }
    bool nameDone() const { return _nameDone; }
    bool busy() const { return _busy; }
    bool welcoming() const { return _welcoming; }
    const QString& error() const { return _error; }
    int cooldown() const { return _cooldown; }

    const QString& name() const { return _name; }
    const QString& user() const { return _user; }
    const QString& email() const { return _email; }
    const QString& password() const { return _password; }
    const QString& code() const { return _code; }
    const QString& loginUser() const { return _loginUser; }
    const QString& loginPassword() const { return _loginPassword; }
    void setName(const QString& v);
    void setUser(const QString& v);
    void setEmail(const QString& v);
    void setPassword(const QString& v);
    // Keeps the first six characters; reaching six while idle starts the check by itself.
    void setCode(const QString& v);
    void setLoginUser(const QString& v);
    void setLoginPassword(const QString& v);

    bool nameValid() const { return !_name.trimmed().isEmpty(); }
    bool userValid() const { return _user.trimmed().size() >= 3; }
    bool emailValid() const;
    bool passwordValid() const { return _password.size() >= 4; }
    bool codeValid() const { return _code.size() == kCodeLength; }
    bool loginUserValid() const { return !_loginUser.trimmed().isEmpty(); }
    bool loginPasswordValid() const { return !_loginPassword.isEmpty(); }
    bool accountValid() const { return userValid() && emailValid() && passwordValid(); }
    bool loginValid() const { return loginUserValid() && loginPasswordValid(); }
    QString displayName() const { return _name.trimmed(); }
    QString emailShown() const { return _email.trimmed(); }
    // What the service receives.
    QString emailSent() const { return _email.trimmed().toLower(); }

    // Shows a step and clears the error.
    Q_INVOKABLE void go(Step step);
    // "Далее" on the name step: the account fields come into view.
    Q_INVOKABLE void confirmName();

    // The requests; each answer is dropped when the screen went away meanwhile.
    Q_INVOKABLE void registerAccount();
    Q_INVOKABLE void verify();
    Q_INVOKABLE void resend();
    Q_INVOKABLE void login();

signals:
    void apiChanged();
    void stepChanged();
    void nameDoneChanged();
    void busyChanged();
    void welcomingChanged();
    void errorChanged();
    void cooldownChanged();
    void fieldsChanged();
    // Signed in (after the welcome, or at once on sign-in); the root shows the shell.
    void completed();

private:
    bool setField(QString& field, const QString& value);
    void setBusy(bool busy);
    void setWelcoming(bool welcoming);
    void setError(const QString& error);
    void startCooldown();
    void _tick();
    // Empty when the service agreed, else the text to show: its refusal or the connection message.
    static QCoro::Task<QString> failureOf(QCoro::Task<QJsonObject> request);

    QCoro::Task<> _register();
    QCoro::Task<> _verify();
    QCoro::Task<> _resend();
    QCoro::Task<> _login();

    QPointer<ApiService> _api;
    Step _step = Step::Hello;
    bool _nameDone = false;
    bool _busy = false;
    bool _welcoming = false;
    QString _error;
    int _cooldown = 0;
    QTimer _cooldownTimer;
    QString _name, _user, _email, _password, _code, _loginUser, _loginPassword;
};
