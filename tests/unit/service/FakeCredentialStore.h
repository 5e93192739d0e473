/*
 * Keeps secrets in a hash that a test can fill or inspect directly, with one switch that makes
 * reading, writing and removing fail together.
 */
#pragma once

#include "service/CredentialStore.h"

#include <QHash>

#include <qcorotimer.h>

#include <chrono>

// A credential store in memory: available or not, and optionally slow to read.
class FakeCredentialStore : public CredentialStore
{
public:
    bool available = true;
    std::chrono::milliseconds readDelay{0};
    QHash<QString, QString> secrets;

    QCoro::Task<Entry> read(QString key) override
    {
        // The wait comes before the checks, so a slow read answers from the state at its end: a
        // secret written meanwhile is found.
        if (readDelay.count() > 0) {
            QCoro::Task<> sleeping = QCoro::sleepFor(readDelay);
            co_await sleeping;
        }
        if (!available)
            co_return Entry{Status::Unavailable, {}};
        if (!secrets.contains(key))
            co_return Entry{Status::Missing, {}};
        co_return Entry{Status::Found, secrets.value(key)};
    }

    QCoro::Task<bool> write(QString key, QString secret) override
    {
        if (!available)
            co_return false;
        secrets.insert(key, secret);
        co_return true;
    }

    QCoro::Task<bool> remove(QString key) override
    {
        if (!available)
            co_return false;
        // An absent key still gives true; false means the store is unavailable.
        secrets.remove(key);
        co_return true;
    }
};
