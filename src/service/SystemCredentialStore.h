#pragma once

#include "service/CredentialStore.h"

// The system's credential store through QtKeychain: Secret Service on Linux, Credential Manager on
// Windows, Keychain on macOS. Never falls back to a plain-text file of its own: where no store is
// available every call reports Unavailable and the caller decides.
class SystemCredentialStore : public CredentialStore
{
public:
    explicit SystemCredentialStore(QString service);

    QCoro::Task<Entry> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString secret) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString _service;
};
