/*
 * Answers requests from the event loop of the thread the server lives in, so a client gets nothing
 * while that thread is blocked. Each socket's readyRead leads to answer(), which waits for a
 * complete header, replies once and disconnects.
 */
#include "WavHttpServer.h"

#include <QTcpSocket>

using namespace Qt::StringLiterals;

WavHttpServer::WavHttpServer(QByteArray wav) : _wav(std::move(wav))
{
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString WavHttpServer::url(const char* path) const
{
    return u"http://127.0.0.1:%1%2"_s.arg(serverPort()).arg(QLatin1StringView(path));
}

void WavHttpServer::answer(QTcpSocket* socket)
{
    // Peeking leaves a partial header in the socket's buffer, so the next readyRead sees it again
    // from its start.
    const QByteArray request = socket->peek(socket->bytesAvailable());
    if (!request.contains("\r\n\r\n"))
        return;
    socket->readAll();
    const QByteArray path = request.split(' ').value(1);
    if (path == "/ok.wav" || path == "/drop.wav") {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: audio/wav\r\nContent-Length: " +
                      QByteArray::number(_wav.size()) + "\r\nConnection: close\r\n\r\n");
        // For 1000 bytes, "/drop.wav" announces 1000 and sends 100.
        socket->write(path == "/ok.wav" ? _wav : _wav.left(_wav.size() / 10));
    } else {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
    }
    socket->disconnectFromHost();
}
