#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// Serves one audio file over HTTP on loopback as "/ok.wav", honouring "Range: bytes=N-", and anything
// else as 404; keeps the path of every request it answers, in arrival order. Faults of the next answers can
// be scripted: a connection cut in the middle of the body, and connections closed before any answer, as while
// the service restarts.
class WavHttpServer : public QTcpServer
{
public:
    explicit WavHttpServer(QByteArray wav);

    // The address of a path on this server, e.g. url("/ok.wav").
    QString url(const char* path) const;

    // The next answer announces the whole rest of the file but ends after half of the file; the
    // `refused` connections after it are closed unanswered (all of them when negative).
    void cutNextAnswer(int refused);
    // Every connection from now on is answered again.
    void heal() { _refused = 0; }
    // Answers with a body so far (cut ones included).
    int answers() const { return _answers; }
    const QByteArrayList& paths() const { return _paths; }

private:
    void answer(QTcpSocket* socket);

    QByteArray _wav;
    bool _cutNext = false;
    int _refusedAfterCut = 0;
    int _refused = 0; // negative: all
    int _answers = 0;
    QByteArrayList _paths;
};
