#pragma once

#include "core/QmlRootInstance.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>
#include <optional>

// Who is signed in, and to which service. The service client changes it, the player saves it with
// its state and restores it at start; whatever changed before that restore ended wins over the
// stored values. Views and models read the sign-in here (QML: `SessionState.isLoggedIn`).
class SessionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)
    // Empty for a guest and for a user without a name.
    Q_PROPERTY(QString username READ usernameText NOTIFY usernameChanged)

public:
    // `defaultBaseUrl` gives the service's base URL for when no serverBase is saved.
    explicit SessionState(std::function<QString()> defaultBaseUrl, QObject* parent = nullptr);

    static SessionState* create(QQmlEngine*, QJSEngine*) { return QmlRootInstance<SessionState>::get(); }

    bool isLoggedIn() const { return _isLoggedIn; }
    const std::optional<QString>& username() const { return _username; }
    QString usernameText() const { return _username.value_or(QString()); }
    // The signed-in user's name (empty when they have none), or none for a guest.
    std::optional<QString> signedInUser() const
    {
        return _isLoggedIn ? std::optional(usernameText()) : std::nullopt;
    }
    const std::optional<QString>& serverBase() const { return _serverBase; }
    // serverBase when set, else the service's default.
    QString baseUrl() const;

    // Sign-in passes the user's name, sign-out none.
    void setLoggedIn(bool loggedIn, std::optional<QString> username = std::nullopt);
    // The signed-in user's queue and likes are to be dropped (a sign-out, another user's sign-in).
    void clearUserState();

    // What the saved state held; a member left unset was not read.
    struct Saved
    {
        std::optional<std::optional<QString>> serverBase;
        std::optional<bool> isLoggedIn;
        std::optional<std::optional<QString>> username;
    };
    // Takes the saved values; a sign-in change made before keeps its own.
    void restore(Saved saved);
    // The saved state has been read (or found missing or unreadable): requests may start.
    void markRestored();
    // Ends once markRestored() was called.
    QCoro::Task<> restored();

signals:
    // Every setLoggedIn, whether or not a value moved: the sign-in is saved at once.
    void signInRecorded();
    void isLoggedInChanged();
    void usernameChanged();
    void serverBaseChanged();
    void userStateCleared();
    void stateRestored();

private:
    // Announces only the values that moved.
    void _setSignIn(bool loggedIn, std::optional<QString> username);

    std::function<QString()> _defaultBaseUrl;
    bool _isLoggedIn = false;
    std::optional<QString> _username;
    std::optional<QString> _serverBase;
    bool _restored = false;
    bool _signInChangedBeforeRestore = false;
};
