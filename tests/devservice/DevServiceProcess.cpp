/*
 * Runs the service binary as a child process and learns its address from what it prints. start()
 * builds and keeps the arguments, and restart() launches with them again, so start() must come
 * first. Both return only once the address is read or the launch has failed.
 */
#include "DevServiceProcess.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QUrl>

DevServiceProcess::~DevServiceProcess()
{
    // Asks the process to end and kills it only after five seconds without an exit.
    if (_process.state() != QProcess::NotRunning) {
        _process.terminate();
        if (!_process.waitForFinished(5000))
            _process.kill();
        _process.waitForFinished(2000);
    }
}

bool DevServiceProcess::start(const QStringList& extraArguments, Mail mail)
{
    // Port 0 lets the system pick a free port. restart() overwrites the value at index 1, so the
    // port must stay the first option.
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                          _data.path()};
    if (mail == Mail::Development)
        arguments.append(QStringLiteral("--dev-mail"));
    arguments += extraArguments;
    _arguments = arguments;
    return _launch(arguments);
}

void DevServiceProcess::kill()
{
    _log += _process.readAllStandardError();
    _process.kill();
    _process.waitForFinished(5000);
}

bool DevServiceProcess::restart()
{
    QStringList arguments = _arguments;
    // After a run on port 40123 the "0" becomes "40123", so addresses already handed out keep
    // working.
    arguments[1] = QUrl(_baseUrl).port() > 0 ? QString::number(QUrl(_baseUrl).port()) : arguments[1];
    return _launch(arguments);
}

bool DevServiceProcess::_launch(const QStringList& arguments)
{
    _process.start(QStringLiteral(SONVIRA_DEVSERVICE_BINARY), arguments);
    if (!_process.waitForStarted(5000)) {
        _error = _process.errorString();
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    static const QRegularExpression updateKey(QStringLiteral("update public key: (\\S+)"));
    QByteArray out;
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && _process.state() == QProcess::Running) {
        _process.waitForReadyRead(100);
        // Output is gathered across reads because a line can arrive in pieces.
        out += _process.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch()) {
            _baseUrl = match.captured(1);
            // Searched only in the output so far: the key is empty unless printed by then.
            _updatePublicKey = updateKey.match(QString::fromUtf8(out)).captured(1);
            return true;
        }
    }
    // Reached when the process exits early or 15 seconds pass.
    _error = QStringLiteral("the service did not start: ") +
             QString::fromUtf8(out + _process.readAllStandardError());
    return false;
}

QByteArray DevServiceProcess::log()
{
    _log += _process.readAllStandardError();
    return _log;
}
