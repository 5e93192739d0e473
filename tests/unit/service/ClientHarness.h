#pragma once

#include "FakeCredentialStore.h"
#include "SharedState.h"
#include "core/KeyValueStore.h"
#include "service/ApiService.h"
#include "service/ServiceError.h"

#include <QLoggingCategory>
#include <QMessageLogContext>
#include <QStringList>
#include <QUrl>

#include <qcorotask.h>

#include <memory>
#include <optional>

// One client as the root builds it (key-value store, session, credential store), talking to a
// base URL the test may change between requests. No player: nothing saved holds a sign-in, so the
// session counts as restored from the start.
class ClientHarness
{
public:
    // Where the session is kept, under the names earlier builds stored it with.
    static inline const QString cookieKey = QStringLiteral("sonvira.auth.cookie");
    static inline const QString originKey = QStringLiteral("sonvira.auth.origin");

    struct Setup
    {
        std::optional<QString> storedCookie; // in the key-value store
        std::optional<QString> storedOrigin;
        std::optional<QString> keyringCookie; // in the credential store
        bool keyringAvailable = false;
        std::chrono::milliseconds keyringDelay{0};
        ServiceTimeouts timeouts{};

        // A cookie (and its origin) left in the key-value store.
        Setup& stored(std::optional<QString> cookie, std::optional<QString> origin)
        {
            storedCookie = std::move(cookie);
            storedOrigin = std::move(origin);
            return *this;
        }
        // A working credential store, holding `cookie` and answering reads after `delay`.
        Setup& keyring(std::optional<QString> cookie = std::nullopt, std::chrono::milliseconds delay = {})
        {
            keyringAvailable = true;
            keyringCookie = std::move(cookie);
            keyringDelay = delay;
            return *this;
        }
        Setup& limits(ServiceTimeouts value)
        {
            timeouts = value;
            return *this;
        }
    };

    ClientHarness(const QString& storePath, QString base, Setup setup)
        : base(std::move(base)), shared([this] { return this->base; })
    {
        if (setup.storedCookie || setup.storedOrigin) {
            KeyValueStore writer(storePath);
            QCoro::waitFor(writer.ready());
            if (setup.storedCookie)
                writer.setString(cookieKey, *setup.storedCookie);
            if (setup.storedOrigin)
                writer.setString(originKey, *setup.storedOrigin);
        } // the writer commits on destruction; the client's store reads the file afresh
        store = std::make_unique<KeyValueStore>(storePath);
        shared.session.markRestored();
        auto credentials = std::make_unique<FakeCredentialStore>();
        credentials->available = setup.keyringAvailable;
        credentials->readDelay = setup.keyringDelay;
        if (setup.keyringCookie)
            credentials->secrets.insert(cookieKey, *setup.keyringCookie);
        keyring = credentials.get();
        api = std::make_unique<ApiService>(&shared.session, &shared.addresses, store.get(),
                                           std::move(credentials), setup.timeouts);
    }

    ~ClientHarness() { api.reset(); }

    std::optional<QString> storedCookie() const { return store->getString(cookieKey); }
    std::optional<QString> keyringCookie() const
    {
        return keyring->secrets.contains(cookieKey) ? std::optional(keyring->secrets.value(cookieKey))
                                                    : std::nullopt;
    }
    std::optional<QString> storedOrigin() const { return store->getString(originKey); }

    // Waits until the stored cookie has been read.
    void waitReady() { QCoro::waitFor(api->ready()); }
    void signIn(const QString& name = QStringLiteral("ann"))
    {
        waitReady();
        shared.session.setLoggedIn(true, name);
    }

    QString base;
    SharedState shared;
    std::unique_ptr<KeyValueStore> store;
    FakeCredentialStore* keyring = nullptr; // owned by the client
    std::unique_ptr<ApiService> api;
};

// How a raising or answer operation ended: its answer, or the failure it raised.
template <typename T> struct Outcome
{
    std::optional<T> value;
    std::optional<ServiceError::Kind> failure;
    QString message;
};

template <typename T> QCoro::Task<Outcome<T>> outcomeOf(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value = co_await task;
    } catch (const ServiceError& error) {
        outcome.failure = error.kind();
        outcome.message = error.message();
    }
    co_return outcome;
}

template <typename T> Outcome<T> await(QCoro::Task<T> task)
{
    return QCoro::waitFor(outcomeOf(std::move(task)));
}

// Every message of the program while it lives, debug lines included, by category.
class CapturedOutput
{
public:
    // Debug lines are off by default: on while capturing.
    CapturedOutput()
    {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("sonvira.*.debug=true"));
        _previous = qInstallMessageHandler(&CapturedOutput::handle);
    }
    ~CapturedOutput()
    {
        qInstallMessageHandler(_previous);
        QLoggingCategory::setFilterRules(QString());
    }

    // "category: text" for every message.
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    // The texts of one category.
    static QStringList of(const char* category)
    {
        QStringList texts;
        const QString prefix = QString::fromLatin1(category) + QStringLiteral(": ");
        for (const QString& line : lines()) {
            if (line.startsWith(prefix))
                texts.append(line.mid(prefix.size()));
        }
        return texts;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        lines().append(QString::fromLatin1(context.category ? context.category : "default") +
                       QStringLiteral(": ") + text);
    }

    QtMessageHandler _previous = nullptr;
};
