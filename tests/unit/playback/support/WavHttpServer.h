#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// Serves one audio file over HTTP on loopback: "/ok.wav" whole, "/drop.wav" announcing the whole
// file but closing the connection after a tenth of it, and anything else as 404.
class WavHttpServer : public QTcpServer
{
public:
    explicit WavHttpServer(QByteArray wav);

    // The address of a path on this server, e.g. url("/ok.wav").
    QString url(const char* path) const;

private:
    void answer(QTcpSocket* socket);

    QByteArray _wav;
};
