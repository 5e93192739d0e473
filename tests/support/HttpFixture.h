#pragma once

#include <algorithm>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A scriptable HTTP/1.1 server on a free 127.0.0.1 port for client tests.
//
// It runs in the test's own event loop (no threads): answers are scripted per path (the target
// without its query), optionally per method, and every request is recorded in arrival order.
// Unscripted paths get a 404 JSON answer. Connections are kept alive unless the client, or the
// answer (dropped, close-delimited), ends them.
class HttpFixture : public QObject
{
    Q_OBJECT

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Answer
    {
        int status = 200;
        Headers headers; // sent as given and in order, so several Set-Cookie headers are possible
        QByteArray body;
        int delayMs = 0;             // wait this long before answering (or dropping)
        bool drop = false;           // close the connection instead of answering
        bool closeDelimited = false; // no Content-Length: the body ends when the connection closes
        // A body that is not empty is sent this many times over (a huge answer without holding it
        // whole), as fast as the client reads it.
        qint64 repeat = 1;
        // Above 0: the body goes out `trickleBytes` at a time, one piece every `trickleEveryMs`.
        int trickleBytes = 0;
        int trickleEveryMs = 0;

        // A JSON answer with the given status and body text.
        static Answer json(const QByteArray& body, int status = 200);
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // the path with its query, as sent
        Headers headers;
        QByteArray body;

        QByteArray path() const; // the target without its query
        // The first header of that name (case-insensitive), or an empty array.
        QByteArray header(const QByteArray& name) const;
    };

    // Listens at once; throws std::runtime_error when no port could be bound.
    explicit HttpFixture(QObject* parent = nullptr);
    ~HttpFixture() override;

    // "http://127.0.0.1:<port>", without a trailing slash.
    QString baseUrl() const;
    quint16 port() const;

    // Answers every request for the path (any method not scripted on its own).
    void script(const QByteArray& path, Answer answer);
    // Answers requests with that method for the path; wins over the path-only script.
    void script(const QByteArray& method, const QByteArray& path, Answer answer);
    // The answer for unscripted paths; at first a 404 with {"error": "not found"}.
    void setDefaultAnswer(Answer answer);

    const QList<Request>& requests() const { return _requests; }
    // How many recorded requests went to the path (the target without its query).
    int requestCount(const QByteArray& path) const
    {
        return int(std::count_if(_requests.cbegin(), _requests.cend(),
                                 [&path](const Request& r) { return r.path() == path; }));
    }
    void clearRequests() { _requests.clear(); }

signals:
    // A request was read completely and recorded (before it is answered).
    void requestReceived(const HttpFixture::Request& request);

private:
    struct Connection;

    void _accept();
    void _readFrom(QTcpSocket* socket);
    void _serveNext(Connection& connection);
    void _answer(QTcpSocket* socket, const Request& request, const Answer& answer);
    // Sends a repeated or trickling body piece by piece, then serves the connection's next request.
    void _stream(QTcpSocket* socket, const Answer& answer, bool close);
    const Answer& _answerFor(const Request& request) const;

    QTcpServer _server;
    QHash<QByteArray, Answer> _scripts; // key: "METHOD path" or " path" for any method
    Answer _defaultAnswer;
    QList<Request> _requests;
    QHash<QTcpSocket*, Connection*> _connections;
};
