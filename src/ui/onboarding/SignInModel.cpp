/*
 * Holds a two-field form that signs in or registers depending on one flag. submit() checks the
 * service, the busy flag and the fields, then starts the _submit() coroutine, which reports
 * through the busy and error properties. Success has no signal of its own: busy goes off and the
 * error stays empty.
 */
#include "ui/onboarding/SignInModel.h"

#include "service/ServiceAnswer.h"
#include "service/ServiceError.h"

using namespace Qt::StringLiterals;

SignInModel::SignInModel(QObject* parent) : QObject(parent) {}

void SignInModel::setApi(ApiService* api)
{
    if (_api == api)
        return;
    _api = api;
    emit apiChanged();
}

void SignInModel::setUsername(const QString& value)
{
    if (_username == value)
        return;
    _username = value;
    emit fieldsChanged();
}

void SignInModel::setPassword(const QString& value)
{
    if (_password == value)
        return;
    _password = value;
    emit fieldsChanged();
}

void SignInModel::_setBusy(bool busy)
{
    if (_busy == busy)
        return;
    _busy = busy;
    emit busyChanged();
}

void SignInModel::_setError(const QString& error)
{
    if (_error == error)
        return;
    _error = error;
    emit errorChanged();
}

void SignInModel::switchMode()
{
    _registering = !_registering;
    emit registeringChanged();
    _setError(QString());
}

void SignInModel::submit()
{
    if (!_api || _busy)
        return;
    // Trimming the password here only tests for blankness: one made of spaces is refused.
    if (_username.trimmed().isEmpty() || _password.trimmed().isEmpty()) {
        _setError(u"Заполните все поля"_s);
        return;
    }
    _submit();
}

QCoro::Task<> SignInModel::_submit()
{
    QPointer<SignInModel> self(this);
    _setBusy(true);
    _setError(QString());
    // The mode is read before the first suspension, so switching it while the request runs does
    // not change what was asked.
    QCoro::Task<QJsonObject> request = _registering ? _api->registerUser(_username.trimmed(), _password)
                                                    : _api->login(_username.trimmed(), _password);
    QString failure;
    try {
        failure = ServiceAnswer::refusal(co_await request).value_or(QString());
    } catch (const ServiceError&) {
        failure = u"Ошибка соединения"_s;
    }
    if (!self)
        co_return;
    _setBusy(false);
    _setError(failure);
}
