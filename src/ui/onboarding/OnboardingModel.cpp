/*
 * Drives registration, e-mail confirmation and sign-in as coroutines over one set of observable
 * fields. The public request methods check their preconditions and start a private coroutine,
 * which passes the service call through failureOf() and then sets either an error or what comes
 * next. Registration, verification and login share the busy flag and so never overlap, while
 * resending is gated by the cooldown instead. Registration leads to the code step; verification
 * and login both end in completed().
 */
#include "ui/onboarding/OnboardingModel.h"

#include "service/ServiceAnswer.h"
#include "service/ServiceError.h"

#include <QRegularExpression>
#include <QTimer>

#include <qcorotimer.h>

namespace {
const QString kConnectionError = QStringLiteral("Ошибка соединения");
} // namespace

OnboardingModel::OnboardingModel(QObject* parent) : QObject(parent)
{
    // One tick a second, so _cooldown counts in seconds.
    _cooldownTimer.setInterval(1000);
    connect(&_cooldownTimer, &QTimer::timeout, this, &OnboardingModel::_tick);
}

bool OnboardingModel::emailValid() const
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(_email.trimmed()).hasMatch();
}

bool OnboardingModel::setField(QString& field, const QString& value)
{
    // The result tells setCode() whether the text really changed, so setting the same code again
    // starts no new check.
    if (field == value)
        return false;
    field = value;
    emit fieldsChanged();
    return true;
}

void OnboardingModel::setName(const QString& v) { setField(_name, v); }
void OnboardingModel::setUser(const QString& v) { setField(_user, v); }
void OnboardingModel::setEmail(const QString& v) { setField(_email, v); }
void OnboardingModel::setPassword(const QString& v) { setField(_password, v); }
void OnboardingModel::setLoginUser(const QString& v) { setField(_loginUser, v); }
void OnboardingModel::setLoginPassword(const QString& v) { setField(_loginPassword, v); }

void OnboardingModel::setCode(const QString& v)
{
    // The text is cut before it is compared: a seventh character typed after a full code leaves
    // the field unchanged and sends nothing.
    if (setField(_code, v.left(kCodeLength)) && codeValid() && !_busy)
        verify();
}

void OnboardingModel::go(Step step)
{
    if (_step != step) {
        _step = step;
        emit stepChanged();
    }
    // Outside the condition, so that going to the step already shown still clears its error.
    setError(QString());
}

void OnboardingModel::confirmName()
{
    if (!nameValid() || _nameDone)
        return;
    _nameDone = true;
    emit nameDoneChanged();
}

void OnboardingModel::setBusy(bool busy)
{
    if (_busy == busy)
        return;
    _busy = busy;
    emit busyChanged();
}

void OnboardingModel::setWelcoming(bool welcoming)
{
    if (welcoming == _welcoming)
        return;
    _welcoming = welcoming;
    emit welcomingChanged();
}

void OnboardingModel::setError(const QString& error)
{
    if (_error == error)
        return;
    _error = error;
    emit errorChanged();
}

void OnboardingModel::startCooldown()
{
    _cooldown = kCooldownSeconds;
    emit cooldownChanged();
    _cooldownTimer.start(); // restarts a running countdown
}

void OnboardingModel::_tick()
{
    _cooldown = std::max(0, _cooldown - 1);
    emit cooldownChanged();
    // Reaching 0 ends the ticking and lets resend() through again.
    if (_cooldown == 0)
        _cooldownTimer.stop();
}

void OnboardingModel::setApi(ApiService* api)
{
    if (_api == api)
        return;
    _api = api;
    emit apiChanged();
}

void OnboardingModel::registerAccount()
{
    if (!_api || _busy || !accountValid())
        return;
    _register();
}

void OnboardingModel::verify()
{
    if (!_api || _busy || !codeValid())
        return;
    _verify();
}

void OnboardingModel::resend()
{
    if (!_api || _cooldown > 0)
        return;
    _resend();
}

void OnboardingModel::login()
{
    if (!_api || _busy || !loginValid())
        return;
    _login();
}

QCoro::Task<QString> OnboardingModel::failureOf(QCoro::Task<QJsonObject> request)
{
    // A refusal and a ServiceError both end up as text, so callers only test for an empty string;
    // exceptions of other types still pass through.
    try {
        co_return ServiceAnswer::refusal(co_await std::move(request)).value_or(QString());
    } catch (const ServiceError&) {
        co_return kConnectionError;
    }
}

QCoro::Task<> OnboardingModel::_register()
{
    // Turns null when the model is destroyed during the await, so no member may be touched after
    // resuming until it has been checked. The other request coroutines follow the same pattern.
    QPointer<OnboardingModel> self(this);
    setBusy(true);
    setError(QString());
    const QString failure = co_await failureOf(_api->registerUser(_user.trimmed(), _password, emailSent(), displayName()));
    if (!self)
        co_return;
    setBusy(false);
    if (!failure.isEmpty()) {
        setError(failure);
        co_return;
    }
    // The cooldown starts here too, so the first resend also waits the full 60 seconds.
    startCooldown();
    go(Step::Code);
}

QCoro::Task<> OnboardingModel::_resend()
{
    QPointer<OnboardingModel> self(this);
    const QString failure = co_await failureOf(_api->resendCode(emailSent()));
    if (!self)
        co_return;
    // A failed resend starts no cooldown and can be tried again at once.
    if (!failure.isEmpty())
        setError(failure);
    else
        startCooldown();
}

QCoro::Task<> OnboardingModel::_verify()
{
    QPointer<OnboardingModel> self(this);
    setBusy(true);
    // Has to be raised before the request goes out; after the answer it would come too late to
    // keep onboarding up.
    setWelcoming(true);
    setError(QString());
    const QString failure = co_await failureOf(_api->verifyEmail(emailSent(), _code));
    if (!self)
        co_return;
    setBusy(false);
    if (!failure.isEmpty()) {
        setWelcoming(false);
        setError(failure);
        setCode(QString()); // a new code starts a new check when it reaches six characters
        co_return;
    }
    go(Step::Done);
    // Lives in the coroutine frame and so survives the suspension. The model may go away during
    // this wait as well, hence the second check of the guard.
    QTimer welcome;
    welcome.setSingleShot(true);
    welcome.start(kWelcomeMs);
    co_await welcome;
    if (!self)
        co_return;
    // Lowered before completed(), so that directly connected receivers already find the welcome
    // over.
    setWelcoming(false);
    emit completed();
}

QCoro::Task<> OnboardingModel::_login()
{
    QPointer<OnboardingModel> self(this);
    setBusy(true);
    setError(QString());
    const QString failure = co_await failureOf(_api->login(_loginUser.trimmed(), _loginPassword));
    if (!self)
        co_return;
    setBusy(false);
    if (!failure.isEmpty()) {
        setError(failure);
        co_return;
    }
    emit completed();
}
