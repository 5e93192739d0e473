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
    // Ends the service at once (SIGKILL), dropping every connection, as a crash does.
    void kill();
    // Starts the killed service again on its port, with its data and arguments.
    bool restart();
    QString baseUrl() const { return _baseUrl; }
    // The key its update offers are signed with (base64), as it printed it at start.
    QString updatePublicKey() const { return _updatePublicKey; }
    QString dataDir() const { return _data.path(); }
    QString error() const { return _error; }
    // What the service wrote to its log so far.
    QByteArray log();

private:
    QTemporaryDir _data;
    QProcess _process;
    QString _baseUrl;
    QString _updatePublicKey;
    QString _error;
    QByteArray _log;
    QStringList _arguments;

    bool _launch(const QStringList& arguments);
};
