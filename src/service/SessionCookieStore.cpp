/*
 * Keeps the session cookie in two stores and decides which copy counts. save() and clear() put a
 * request in _queued, and _writeQueued() carries requests out one by one through _write(), with
 * _writing making sure that only one such loop runs. load() asks both stores and prefers the
 * key-value copy. The coroutines suspend, so those that use members after a wait first check
 * through a QPointer that the object still exists.
 */
#include "service/SessionCookieStore.h"

#include "core/KeyValueStore.h"
#include "core/NextEmission.h"
#include "core/Settings.h"
#include "service/CredentialStore.h"

#include <QLoggingCategory>
#include <QPointer>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSessionCookie, "sonvira.session", QtInfoMsg)

namespace {
// A value of another type counts as none: the next write replaces it.
std::optional<QString> storedText(const KeyValueStore& store, const SettingKey<QString>& key)
{
    try {
        return settings::find(store, key);
    } catch (const KeyValueStore::TypeError&) {
        return std::nullopt;
    }
}

// The name the secret is filed under in the credential store.
const QString cookieSecretName(settings::authCookie.name);
} // namespace

// Both stores are borrowed: they are not deleted here and must outlive this object.
SessionCookieStore::SessionCookieStore(KeyValueStore* store, CredentialStore* credentials, QObject* parent)
    : QObject(parent), _store(store), _credentials(credentials)
{
}

QCoro::Task<std::optional<SessionCookie>> SessionCookieStore::load()
{
    QPointer<SessionCookieStore> self(this);
    QCoro::Task<bool> opening = _store->ready();
    const bool open = co_await opening;
    if (!self)
        co_return std::nullopt;
    // When the key-value store does not open, the credential store can still supply the cookie,
    // but its origin stays empty.
    const std::optional<QString> fallback = open ? storedText(*_store, settings::authCookie) : std::nullopt;
    const QString origin = open ? storedText(*_store, settings::authOrigin).value_or(QString()) : QString();

    QCoro::Task<CredentialStore::Entry> reading = _credentials->read(cookieSecretName);
    const CredentialStore::Entry secret = co_await reading;
    if (!self)
        co_return std::nullopt;
    if (secret.status == CredentialStore::Status::Unavailable)
        _tellNoCredentialStore();

    // A credential store that is merely empty (Missing) works, so the move is made then too. It
    // runs in the background, and _write() removes the key-value copy only once the secret is
    // kept, so a failed move loses nothing.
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
    // The task starts at the call and runs on although its result is dropped. If a loop is already
    // running, it picks the request up itself.
    if (!_writing)
        _writeQueued();
}

void SessionCookieStore::clear()
{
    // The outer optional says that a write waits, the inner one what to write. This is a waiting
    // request with no cookie, unlike std::nullopt, which would mean that nothing waits. If a save
    // is running and another save and then a clear arrive, only the clear follows.
    _queued = std::optional<SessionCookie>();
    if (!_writing)
        _writeQueued();
}

QCoro::Task<> SessionCookieStore::settled()
{
    if (_writing) {
        // The signal comes once the queue is empty, so requests added during the wait are covered
        // too.
        co_await nextEmission(this, &SessionCookieStore::writesSettled);
    }
}

QCoro::Task<> SessionCookieStore::_writeQueued()
{
    QPointer<SessionCookieStore> self(this);
    _writing = true;
    while (_queued) {
        // The slot is emptied before the write starts, so a request that arrives during the wait
        // is not overwritten and gets the next turn.
        const std::optional<SessionCookie> next = *std::exchange(_queued, std::nullopt);
        QCoro::Task<> writing = _write(next);
        co_await writing;
        if (!self)
            co_return;
    }
    // Reset before the signal, so that a slot calling save() starts a new loop.
    _writing = false;
    emit writesSettled();
}

QCoro::Task<> SessionCookieStore::_write(std::optional<SessionCookie> cookie)
{
    QPointer<SessionCookieStore> self(this);
    if (!cookie) {
        settings::remove(*_store, settings::authCookie);
        settings::remove(*_store, settings::authOrigin);
        QCoro::Task<bool> removing = _credentials->remove(cookieSecretName);
        co_await removing;
        co_return;
    }
    settings::write(*_store, settings::authOrigin, cookie->origin);
    QCoro::Task<bool> writing = _credentials->write(cookieSecretName, cookie->value);
    const bool kept = co_await writing;
    if (!self)
        co_return;
    // load() prefers the key-value copy, so one left behind after a successful write would hide
    // the newer secret. For the same reason the copy written on failure wins over an older secret
    // in the credential store.
    if (kept) {
        settings::remove(*_store, settings::authCookie);
    } else {
        _tellNoCredentialStore();
        settings::write(*_store, settings::authCookie, cookie->value);
    }
}

void SessionCookieStore::_tellNoCredentialStore()
{
    // The exchange gives back the former value: false on the first call, true from then on.
    if (std::exchange(_toldNoCredentialStore, true))
        return;
    qCInfo(lcSessionCookie).noquote()
        << u"Хранилище паролей системы недоступно: вход запоминается в данных программы, "
           u"которые может читать только ваша учётная запись"_s;
}
