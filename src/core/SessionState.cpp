/*
 * Holds the sign-in and server address and merges the saved state into them. At start restore()
 * comes before markRestored(), which wakes the coroutines waiting in restored(). A setLoggedIn()
 * before that mark makes restore() leave the sign-in alone.
 */
#include "core/SessionState.h"

#include <qcorosignal.h>

SessionState::SessionState(std::function<QString()> defaultBaseUrl, QObject* parent)
    : QObject(parent), _defaultBaseUrl(std::move(defaultBaseUrl))
{
}

QString SessionState::baseUrl() const
{
    if (_serverBase && !_serverBase->isEmpty())
        return *_serverBase;
    return _defaultBaseUrl();
}

void SessionState::setLoggedIn(bool loggedIn, std::optional<QString> username)
{
    if (!_restored)
        _signInChangedBeforeRestore = true;
    _setSignIn(loggedIn, std::move(username));
    emit signInRecorded();
}

void SessionState::_setSignIn(bool loggedIn, std::optional<QString> username)
{
    const bool loggedInMoved = _isLoggedIn != loggedIn;
    const bool usernameMoved = _username != username;
    // Both fields are set before either signal, so a slot never sees a new flag with an old name.
    _isLoggedIn = loggedIn;
    _username = std::move(username);
    if (loggedInMoved)
        emit isLoggedInChanged();
    if (usernameMoved)
        emit usernameChanged();
}

void SessionState::clearUserState()
{
    emit userStateCleared();
}

void SessionState::restore(Saved saved)
{
    // The outer optional tells whether the member was read, the inner one whether it holds an
    // address.
    if (saved.serverBase && _serverBase != *saved.serverBase) {
        _serverBase = std::move(*saved.serverBase);
        emit serverBaseChanged();
    }
    if (!_signInChangedBeforeRestore)
        _setSignIn(saved.isLoggedIn.value_or(_isLoggedIn), saved.username.value_or(_username));
}

void SessionState::markRestored()
{
    if (_restored)
        return;
    _restored = true;
    emit stateRestored();
}

QCoro::Task<> SessionState::restored()
{
    // stateRestored is emitted only once, so a wait begun after it would never end.
    if (!_restored) {
        auto ending = qCoro(this, &SessionState::stateRestored);
        co_await ending;
    }
}
