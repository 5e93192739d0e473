/*
 * Runs QtKeychain jobs as coroutines. Each operation sets up a job with makeJob(), waits for its
 * end in run() and translates the job's error into a status or a bool. The job is owned by the
 * operation's coroutine, so it is still there when its result is read.
 */
#include "service/SystemCredentialStore.h"

#include <QLoggingCategory>

#include <qt6keychain/keychain.h>

#include <qcorosignal.h>

#include <memory>

Q_LOGGING_CATEGORY(lcCredentials, "sonvira.credentials", QtWarningMsg)

namespace {

// The coroutine can resume while the job is still emitting finished(), so the job is deleted from
// the event loop and not under its own signal.
struct DeleteLater
{
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename Job> using JobPtr = std::unique_ptr<Job, DeleteLater>;

template <typename Job> JobPtr<Job> makeJob(const QString& service, const QString& key)
{
    JobPtr<Job> job(new Job(service));
    // By default a job deletes itself when done, which would clash with the owning pointer.
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // a secret never goes to a plain settings file
    job->setKey(key);
    return job;
}

// Starts the job and waits for its end.
QCoro::Task<QKeychain::Error> run(QKeychain::Job* job)
{
    // The wait is set up before start(), so that a job ending at once is not missed.
    const auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await finished;
    // A missing entry is an ordinary outcome and is not logged.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        qCDebug(lcCredentials) << "credential store:" << job->errorString();
    co_return job->error();
}

} // namespace

SystemCredentialStore::SystemCredentialStore(QString service) : _service(std::move(service)) {}

QCoro::Task<CredentialStore::Entry> SystemCredentialStore::read(QString key)
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>(_service, key);
    QCoro::Task<QKeychain::Error> running = run(job.get());
    switch (co_await running) {
    case QKeychain::NoError:
        co_return Entry{Status::Found, job->textData()};
    case QKeychain::EntryNotFound:
        co_return Entry{Status::Missing, {}};
    // Whatever else went wrong, a denied access as much as an absent service, is Unavailable to
    // the caller.
    default:
        co_return Entry{Status::Unavailable, {}};
    }
}

QCoro::Task<bool> SystemCredentialStore::write(QString key, QString secret)
{
    const auto job = makeJob<QKeychain::WritePasswordJob>(_service, key);
    job->setTextData(secret);
    QCoro::Task<QKeychain::Error> running = run(job.get());
    const QKeychain::Error error = co_await running;
    co_return error == QKeychain::NoError;
}

QCoro::Task<bool> SystemCredentialStore::remove(QString key)
{
    const auto job = makeJob<QKeychain::DeletePasswordJob>(_service, key);
    QCoro::Task<QKeychain::Error> running = run(job.get());
    const QKeychain::Error error = co_await running;
    // An entry that was not there counts as removed, since the result is the same.
    co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}
