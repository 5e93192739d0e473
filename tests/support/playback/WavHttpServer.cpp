/*
 * Answers each connection with at most one response and then closes it, driven by the sockets'
 * signals in the event loop. A request passes through answer(), which first waits for the whole
 * head, then applies a pending refusal, then the path check, then the range. A scripted cut is
 * used up by the next answer with a body, and that answer arms the refusals for the connections
 * after it.
 */
#include "WavHttpServer.h"

#include <QRegularExpression>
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

void WavHttpServer::cutNextAnswer(int refused)
{
    _cutNext = true;
    _refusedAfterCut = refused;
}

void WavHttpServer::answer(QTcpSocket* socket)
{
    // Peeking leaves an incomplete head in the socket, so the next readyRead sees it again from
    // its start.
    const QByteArray request = socket->peek(socket->bytesAvailable());
    if (!request.contains("\r\n\r\n"))
        return;
    socket->readAll();
    // Refused requests are dropped before their path is recorded; a negative count is not
    // decremented, so it lasts until heal().
    if (_refused != 0) {
        if (_refused > 0)
            --_refused;
        socket->disconnectFromHost();
        return;
    }
    const QByteArray path = request.split(' ').value(1);
    _paths.append(path);
    if (path != "/ok.wav") {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
        socket->disconnectFromHost();
        return;
    }
    static const QRegularExpression range(u"\r\nRange: *bytes=(\\d+)-"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    // Without a Range header the capture is empty and converts to 0, which gives the whole file
    // with status 200.
    const qsizetype from =
        std::min<qsizetype>(range.match(QString::fromLatin1(request)).captured(1).toLongLong(), _wav.size());
    const QByteArray rest = _wav.mid(from);
    QByteArray head = from > 0 ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                                     QByteArray::number(from) + '-' + QByteArray::number(_wav.size() - 1) +
                                     '/' + QByteArray::number(_wav.size()) + "\r\n"
                               : "HTTP/1.1 200 OK\r\n";
    head += "Content-Type: audio/wav\r\nAccept-Ranges: bytes\r\nContent-Length: " +
            QByteArray::number(rest.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head);
    ++_answers;
    // The head has already announced the full rest: for 1000 bytes from 0 it promises 1000 and 500
    // follow.
    if (std::exchange(_cutNext, false)) {
        socket->write(rest.left(_wav.size() / 2));
        _refused = _refusedAfterCut;
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest);
    socket->disconnectFromHost();
}
