#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The built sonvira-devservice, started on a free loopback port with a data directory of its own
// that is deleted with this object.
class DevServiceProcess
{
public:
    DevServiceProcess() = default;
    ~DevServiceProcess();

    enum class Mail { Development, None };

    // Starts the service with --port 0 --data <temp>, --dev-mail unless told otherwise, and the extra
    // arguments; waits until it says where it listens. False (with the reason in error()) when it did
    // not come up.
    bool start(const QStringList& extraArguments = {}, Mail mail = Mail::Development);
    QString baseUrl() const { return _baseUrl; }
    QString error() const { return _error; }
    // What the service wrote to its log so far.
    QByteArray log();

private:
    QTemporaryDir _data;
    QProcess _process;
    QString _baseUrl;
    QString _error;
    QByteArray _log;
};
