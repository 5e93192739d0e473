/*
 * Serves scripted answers over real local sockets, driven by the event loop. Arriving bytes gather
 * in a buffer per socket, are cut into whole requests, recorded and queued; the queue is answered
 * one request at a time, so requests sent in a row get their answers in order. An answer that
 * takes time, because it is delayed or its body is streamed, sets the connection's answering flag,
 * and the queue rests until that answer ends and resumes it. The closing flag stops further
 * reading and answering on a connection.
 */
#include "HttpFixture.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {
const QByteArray kHeaderEnd = "\r\n\r\n";

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

bool hasHeader(const HttpFixture::Headers& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// What the head of one request says, or nothing when the head is not HTTP.
struct Head
{
    HttpFixture::Request request;
    qsizetype contentLength = 0;
};

// Splits at line feeds and trims each line, which also drops the carriage return. The request line
// needs exactly three parts with single spaces between them. A header line with no colon or with
// nothing before it, or a Content-Length that is not a number from 0 up, rejects the whole head.
// Without a Content-Length the body counts as empty.
std::optional<Head> parseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    if (start.size() != 3 || !start[2].startsWith("HTTP/1."))
        return std::nullopt;
    Head result;
    result.request.method = start[0];
    result.request.target = start[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return std::nullopt;
        result.request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const QByteArray length = result.request.header("Content-Length");
    if (!length.isEmpty()) {
        bool ok = false;
        result.contentLength = length.toLongLong(&ok);
        if (!ok || result.contentLength < 0)
            return std::nullopt;
    }
    return result;
}
} // namespace

struct HttpFixture::Connection
{
    QByteArray buffer;
    std::deque<Request> pending; // read and recorded, not yet answered
    // Set during a streamed body as well, so that no other answer is written into the middle of
    // it.
    bool answering = false;      // a delayed answer is on its way
    bool closing = false;        // nothing more is answered on this connection
};

HttpFixture::Answer HttpFixture::Answer::json(const QByteArray& body, int status)
{
    Answer answer;
    answer.status = status;
    answer.headers = {{"Content-Type", "application/json"}};
    answer.body = body;
    return answer;
}

QByteArray HttpFixture::Request::path() const
{
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QByteArray HttpFixture::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpFixture::HttpFixture(QObject* parent)
    : QObject(parent), _defaultAnswer(Answer::json(R"({"error": "not found"})", 404))
{
    connect(&_server, &QTcpServer::newConnection, this, &HttpFixture::_accept);
    // Port 0 lets the system pick a free port, so fixtures running side by side do not collide;
    // port() tells which one it was.
    if (!_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("HttpFixture: cannot listen: " + _server.errorString().toStdString());
}

HttpFixture::~HttpFixture()
{
    _server.close();
    for (auto it = _connections.begin(); it != _connections.end(); ++it) {
        // Detached first, so that nothing the abort or the later deletion sets off runs a handler
        // that uses the state freed here. The sockets are children of the fixture and are deleted
        // with it.
        it.key()->disconnect(this);
        it.key()->abort();
        delete it.value();
    }
}

QString HttpFixture::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

quint16 HttpFixture::port() const
{
    return _server.serverPort();
}

// Scripting the same path again replaces the earlier answer.
void HttpFixture::script(const QByteArray& path, Answer answer)
{
    _scripts.insert(" " + path, std::move(answer));
}

void HttpFixture::script(const QByteArray& method, const QByteArray& path, Answer answer)
{
    _scripts.insert(method + " " + path, std::move(answer));
}

void HttpFixture::setDefaultAnswer(Answer answer)
{
    _defaultAnswer = std::move(answer);
}

void HttpFixture::_accept()
{
    // One signal may stand for several waiting connections, so they are taken until none is left.
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        _connections.insert(socket, new Connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _readFrom(socket); });
        // The connection's state lives until the socket is deleted, which the event loop does later,
        // so a close in the middle of answering never pulls the state from under the caller.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { delete _connections.take(socket); });
    }
}

// Runs whenever bytes arrive, be it part of a request or several at once. The loop takes whole
// requests off the front of the buffer and leaves an incomplete one there for the next call.
void HttpFixture::_readFrom(QTcpSocket* socket)
{
    Connection* connection = _connections.value(socket);
    if (!connection || connection->closing)
        return;
    connection->buffer += socket->readAll();
    for (;;) {
        const qsizetype headEnd = connection->buffer.indexOf(kHeaderEnd);
        if (headEnd < 0)
            break;
        std::optional<Head> head = parseHead(connection->buffer.left(headEnd));
        // Without a readable head there is no telling where the next request starts, so the
        // connection ends after this 400. The unreadable input is neither recorded nor signalled.
        if (!head) {
            connection->closing = true;
            Answer bad = Answer::json(R"({"error": "bad request"})", 400);
            _answer(socket, Request{}, bad);
            socket->disconnectFromHost();
            return;
        }
        const qsizetype bodyStart = headEnd + kHeaderEnd.size();
        // Nothing has left the buffer yet, so the head is simply parsed again when more arrives.
        // With the blank line found at 80 and a Content-Length of 10, the body starts at 84 and
        // the request is whole at 94 bytes.
        if (connection->buffer.size() - bodyStart < head->contentLength)
            break;
        head->request.body = connection->buffer.mid(bodyStart, head->contentLength);
        connection->buffer.remove(0, bodyStart + head->contentLength);
        _requests.append(head->request);
        connection->pending.push_back(head->request);
        // The answer is chosen later, in _serveNext(), so a directly connected slot can still
        // script the answer to this very request.
        emit requestReceived(head->request);
    }
    if (!connection->answering)
        _serveNext(*connection);
}

// Answers from the front of the queue until it is empty, the connection is closing or an answer
// takes time. The loop tests the flags anew each round because _answer() may set either of them.
// The delay timer and the end of a streamed body call this again to go on.
void HttpFixture::_serveNext(Connection& connection)
{
    QTcpSocket* socket = _connections.key(&connection);
    while (!connection.pending.empty() && !connection.closing && !connection.answering) {
        const Request request = connection.pending.front();
        connection.pending.pop_front();
        // A copy, so the answer chosen here stands even when the test scripts the path anew during
        // the delay.
        const Answer answer = _answerFor(request);
        if (answer.delayMs > 0) {
            connection.answering = true;
            // With the socket as context, the timer's call is dropped if the socket is deleted
            // first.
            QTimer::singleShot(answer.delayMs, socket, [this, socket, request, answer] {
                Connection* later = _connections.value(socket);
                if (!later)
                    return;
                // Cleared before the answer goes out, because _answer() sets it again when it
                // starts a streamed body; cleared afterwards, the next answer would run into that
                // body.
                later->answering = false;
                _answer(socket, request, answer);
                _serveNext(*later);
            });
            return;
        }
        _answer(socket, request, answer);
    }
}

// Writes the head and, unless it is streamed, the body in one go. A HEAD request gets the same
// head, with the length the body would have, and no body.
void HttpFixture::_answer(QTcpSocket* socket, const Request& request, const Answer& answer)
{
    Connection* connection = _connections.value(socket);
    if (answer.drop) {
        connection->closing = true;
        socket->abort();
        return;
    }
    // The connection stays open unless the body has no announced length or the client's Connection
    // header is just "close".
    const bool close =
        answer.closeDelimited || request.header("Connection").compare("close", Qt::CaseInsensitive) == 0;
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(answer.status) + " " + reasonPhrase(answer.status) + "\r\n";
    for (const auto& [name, value] : answer.headers)
        out += name + ": " + value + "\r\n";
    // A scripted Content-Length goes out as given and no second one is added. Otherwise the
    // repeats count: 1000 bytes with a repeat of 5 announce 5000.
    if (!answer.closeDelimited && !hasHeader(answer.headers, "Content-Length"))
        out += "Content-Length: " + QByteArray::number(answer.body.size() * answer.repeat) + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    const bool streamed = answer.repeat > 1 || answer.trickleEveryMs > 0;
    if (request.method != "HEAD" && !streamed)
        out += answer.body;
    socket->write(out);
    if (request.method != "HEAD" && streamed)
        return _stream(socket, answer, close);
    if (close) {
        connection->closing = true;
        // Unlike the abort() of a dropped answer, this lets the bytes already written go out
        // first.
        socket->disconnectFromHost();
    }
}

// Called once the head is written. Pieces are sent either by a timer (trickling) or whenever the
// socket runs low (repeated), and both go through the same send step, which finishes the answer
// after the last piece.
void HttpFixture::_stream(QTcpSocket* socket, const Answer& answer, bool close)
{
    constexpr qint64 kPiece = 64 * 1024;
    _connections.value(socket)->answering = true;
    // Shared by the copies of send that the timer and the socket's signal hold, so they advance
    // one count after this function has returned.
    struct Progress
    {
        qint64 sent = 0;
        QTimer timer;
        QMetaObject::Connection refilling;
    };
    const auto progress = std::make_shared<Progress>();
    const qint64 total = answer.body.size() * answer.repeat;
    const QByteArray body = answer.body;
    // Sends at most `most` bytes from where the body stands, wrapping round the repeated body; true
    // once the whole body is out, the connection's next request served.
    const auto send = [this, socket, body, total, close, progress](qint64 most) {
        // The client has gone: true ends the refill loop, and nothing more is written.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            progress->timer.stop();
            return true;
        }
        const qint64 size = std::min(most, total - progress->sent);
        QByteArray piece;
        piece.reserve(size);
        while (piece.size() < size) {
            // With a body of 10 bytes and 25 sent, this starts at 5, takes bytes 5 to 9, and the
            // next round begins at 0 again.
            const qint64 at = (progress->sent + piece.size()) % body.size();
            piece += body.mid(at, size - piece.size());
        }
        socket->write(piece);
        progress->sent += size;
        if (progress->sent < total)
            return false;
        progress->timer.stop();
        // Done before the next request is served, so this body's handler does not fire during a
        // later answer.
        QObject::disconnect(progress->refilling);
        Connection* connection = _connections.value(socket);
        connection->answering = false;
        if (close) {
            connection->closing = true;
            socket->disconnectFromHost();
        } else {
            _serveNext(*connection);
        }
        return true;
    };
    if (answer.trickleEveryMs > 0) {
        connect(&progress->timer, &QTimer::timeout, socket,
                [send, trickle = answer.trickleBytes] { send(trickle); });
        progress->timer.start(answer.trickleEveryMs);
        return;
    }
    // The next piece once the socket has little left to send: memory stays flat however large the body.
    const auto refill = [socket, send] {
        // A piece is added only while less than 64 KiB waits, so the unsent part stays below 128
        // KiB.
        while (socket->bytesToWrite() < kPiece) {
            if (send(kPiece))
                return;
        }
    };
    progress->refilling = connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    refill();
}

// The script for method and path comes first, then the one for the path alone, then the default.
// The result refers to stored data that a later script() call may move or replace.
const HttpFixture::Answer& HttpFixture::_answerFor(const Request& request) const
{
    const QByteArray path = request.path();
    if (auto it = _scripts.constFind(request.method + " " + path); it != _scripts.constEnd())
        return *it;
    if (auto it = _scripts.constFind(" " + path); it != _scripts.constEnd())
        return *it;
    return _defaultAnswer;
}
