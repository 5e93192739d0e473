#pragma once

#include <QString>

#include <qcorotask.h>

// A store for secrets kept by the system (a keyring), behind an interface so that tests can
// stand in for it.
class CredentialStore
{
public:
    enum class Status {
        Found,
        Missing,    // the store works but holds nothing under the key
        Unavailable // no store on this system, or it refused
    };

    struct Entry
    {
        Status status = Status::Unavailable;
        QString secret; // set when found
    };

    virtual ~CredentialStore() = default;

    virtual QCoro::Task<Entry> read(QString key) = 0;
    // True when the secret is stored.
    virtual QCoro::Task<bool> write(QString key, QString secret) = 0;
    // True when nothing is stored under the key any more.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};
