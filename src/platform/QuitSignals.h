#pragma once

#include <QObject>

class QSocketNotifier;

// The system's requests to end the program as a Qt signal, so that they end it like its own quit
// (the event loop returns, the pending save is written): SIGTERM (a logout, `systemctl --user stop`),
// SIGHUP (the session or the terminal went) and SIGINT (Ctrl+C). The handler only writes the
// signal's number to a pipe; the UI thread reads it and tells quitRequested(). One at a time in a
// process; it gives the signals back their default action when it goes.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void quitRequested(int signalNumber);

private:
    void _read();

    QSocketNotifier* _notifier = nullptr;
};
