#pragma once

#include <QObject>
#include <QString>

#include <qcorotask.h>

#include <optional>

class CredentialStore;
class KeyValueStore;

// The session cookie and the origin (scheme, host, port) of the service that set it.
struct SessionCookie
{
    QString value;  // name=value, as sent back in the "Cookie" header
    QString origin; // empty when not known: then the cookie is sent nowhere
};

// Where the session cookie survives restarts. The cookie is a secret: it goes to the system's
// credential store, and only where none is available to the owner-only key-value store. A cookie
// found in the key-value store is moved into the credential store as soon as one works. The
// origin is not secret and stays in the key-value store.
//
// Writes run in the background, one at a time and in order; when several wait, only the latest
// is carried out. A credential store that cannot be used is told once in the event log.
class SessionCookieStore : public QObject
{
    Q_OBJECT

public:
    SessionCookieStore(KeyValueStore* store, CredentialStore* credentials, QObject* parent = nullptr);

    // The stored cookie; none when there is none or no store could be read.
    QCoro::Task<std::optional<SessionCookie>> load();
    void save(SessionCookie cookie);
    void clear();

    // Completes when every write asked for so far has been carried out.
    QCoro::Task<> settled();

signals:
    void writesSettled();

private:
    QCoro::Task<> _writeQueued();
    QCoro::Task<> _write(std::optional<SessionCookie> cookie);
    // Says once in the event log that the system's store is missing and what is done instead.
    void _tellNoCredentialStore();

    KeyValueStore* _store;
    CredentialStore* _credentials;
    // The write that waits: a cookie to save, or none to clear.
    std::optional<std::optional<SessionCookie>> _queued;
    bool _writing = false;
    bool _toldNoCredentialStore = false;
};
