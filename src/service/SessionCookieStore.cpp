#include "service/SessionCookieStore.h"

#include "core/NextEmission.h"

#include "service/CredentialStore.h"
#include "core/KeyValueStore.h"

#include <QPointer>


using namespace Qt::StringLiterals;

SessionCookieStore::SessionCookieStore(KeyValueStore* store, CredentialStore* credentials, QObject* parent)
    : QObject(parent), _store(store), _credentials(credentials)
{
}

std::optional<QString> SessionCookieStore::_storedText(const QString& key) const
{
    try {
        return _store->getString(key);
    } catch (const KeyValueStore::TypeError&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<SessionCookie>> SessionCookieStore::load()
{
    QPointer<SessionCookieStore> self(this);
    QCoro::Task<bool> opening = _store->ready();
    const bool open = co_await opening;
    if (!self)
        co_return std::nullopt;
    const std::optional<QString> fallback = open ? _storedText(QString::fromLatin1(cookieKey)) : std::nullopt;
    const QString origin = open ? _storedText(QString::fromLatin1(originKey)).value_or(QString()) : QString();

    QCoro::Task<CredentialStore::Entry> reading = _credentials->read(QString::fromLatin1(cookieKey));
    const CredentialStore::Entry secret = co_await reading;
    if (!self)
        co_return std::nullopt;

    if (fallback) {
        // Written while the credential store was away, so it is the newer one: move it over.
        if (secret.status != CredentialStore::Status::Unavailable)
            save({*fallback, origin});
        co_return SessionCookie{*fallback, origin};
    }
    if (secret.status == CredentialStore::Status::Found)
        co_return SessionCookie{secret.secret, origin};
    co_return std::nullopt;
}

void SessionCookieStore::save(SessionCookie cookie)
{
    _queued = std::optional<SessionCookie>(std::move(cookie));
    if (!_writing)
        _writeQueued();
}

void SessionCookieStore::clear()
{
    _queued = std::optional<SessionCookie>();
    if (!_writing)
        _writeQueued();
}

QCoro::Task<> SessionCookieStore::settled()
{
    if (_writing) {
        co_await nextEmission(this, &SessionCookieStore::writesSettled);
    }
}

QCoro::Task<> SessionCookieStore::_writeQueued()
{
    QPointer<SessionCookieStore> self(this);
    _writing = true;
    while (_queued) {
        const std::optional<SessionCookie> next = *std::exchange(_queued, std::nullopt);
        QCoro::Task<> writing = _write(next);
        co_await writing;
        if (!self)
            co_return;
    }
    _writing = false;
    emit writesSettled();
}

QCoro::Task<> SessionCookieStore::_write(std::optional<SessionCookie> cookie)
{
    QPointer<SessionCookieStore> self(this);
    const QString key = QString::fromLatin1(cookieKey);
    if (!cookie) {
        _store->remove(key);
        _store->remove(QString::fromLatin1(originKey));
        QCoro::Task<bool> removing = _credentials->remove(key);
        co_await removing;
        co_return;
    }
    _store->setString(QString::fromLatin1(originKey), cookie->origin);
    QCoro::Task<bool> writing = _credentials->write(key, cookie->value);
    const bool kept = co_await writing;
    if (!self)
        co_return;
    if (kept)
        _store->remove(key);
    else
        _store->setString(key, cookie->value);
}
