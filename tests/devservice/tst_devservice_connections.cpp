#include "DevServiceProcess.h"
#include "ServiceClient.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// One answer read off a raw connection.
struct RawAnswer
{
    int status = 0;
    QByteArray contentLength;
    QByteArray body;
    bool complete = false; // the whole head and as many body bytes as it announced
};

RawAnswer parse(const QByteArray& bytes)
{
    RawAnswer answer;
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return answer;
    const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
    answer.status = lines.first().split(' ').value(1).toInt();
    for (const QByteArray& line : lines) {
        if (line.toLower().startsWith("content-length:"))
            answer.contentLength = line.mid(15).trimmed();
    }
    answer.body = bytes.mid(headEnd + 4);
    answer.complete =
        !answer.contentLength.isEmpty() && answer.body.size() == answer.contentLength.toLongLong();
    return answer;
}
} // namespace

// The service's connections under clients that misbehave: bodies it will not read, connections left
// idle, request lines too long to read.
class TestDevServiceConnections : public QObject
{
    Q_OBJECT

    DevServiceProcess _service;
    quint16 port() const { return quint16(QUrl(_service.baseUrl()).port()); }

    std::unique_ptr<QTcpSocket> connected()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(u"127.0.0.1"_s, port());
        return socket->waitForConnected(5000) ? std::move(socket) : nullptr;
    }

private slots:
    void initTestCase() { QVERIFY2(_service.start(), qPrintable(_service.error())); }

    // The head of a request whose body the service will not read is answered at once, with the whole
    // body its answer announces, and the connection is closed (its unread body would otherwise be
    // read as the next request). The client never sends the body it declares: before, the answer
    // waited for it until the read timed out. (A body just over the limit that is really sent is
    // read off and refused with 413, as the catalogue and library tests check.)
    void aBodyTheServiceWillNotReadIsRefusedAtOnce_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QString tooLarge = u"Слишком большой запрос"_s;
        QTest::newRow("beyond any upload") << QByteArray("Content-Length: 1099511627776") << 413 << tooLarge;
        QTest::newRow("negative") << QByteArray("Content-Length: -1") << 413 << tooLarge;
        QTest::newRow("beyond 64 bits")
            << QByteArray("Content-Length: 99999999999999999999999") << 413 << tooLarge;
        QTest::newRow("not a number") << QByteArray("Content-Length: 12abc") << 400 << u"Неверный запрос"_s;
        QTest::newRow("in chunks") << QByteArray("Transfer-Encoding: chunked") << 411
                                   << u"Нужна длина тела запроса"_s;
    }
    void aBodyTheServiceWillNotReadIsRefusedAtOnce()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, status);
        QFETCH(QString, error);
        auto socket = connected();
        QVERIFY(socket);
        socket->write(
            "POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
            header + "\r\n\r\n");
        // Well inside the service's five-second read timeout, which the old answer waited for.
        const QDeadlineTimer deadline(2500);
        QByteArray bytes;
        while (socket->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            bytes += socket->readAll();
        }
        bytes += socket->readAll();
        QVERIFY2(socket->state() != QAbstractSocket::ConnectedState, "the service closes the connection");
        const RawAnswer answer = parse(bytes);
        QCOMPARE(answer.status, status);
        QVERIFY2(answer.complete, bytes.constData());
        QCOMPARE(QJsonDocument::fromJson(answer.body).object().value("error").toString(), error);
        // The service goes on answering.
        QCOMPARE(ServiceClient(_service.baseUrl()).get(u"/api/popular?limit=1"_s).status, 200);
    }

    // Idle connections do not starve the others: with 40 of them open (half after a request, half
    // before any), a new client is answered while every one of them is still open, that is, without
    // waiting for a worker that an idle connection would give up only when its keep-alive ends.
    void aClientIsAnsweredWhileFortyIdleConnectionsAreOpen()
    {
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 40; ++i) {
            auto socket = connected();
            QVERIFY(socket);
            if (i % 2 == 0) {
                socket->write("GET /api/popular?limit=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
                QByteArray bytes;
                while (!parse(bytes).complete && socket->waitForReadyRead(5000))
                    bytes += socket->readAll();
                QCOMPARE(parse(bytes).status, 200);
            }
            idle.push_back(std::move(socket));
        }

        QElapsedTimer timer;
        timer.start();
        QCOMPARE(ServiceClient(_service.baseUrl()).get(u"/api/popular?limit=1"_s).status, 200);
        const qint64 answeredMs = timer.elapsed();
        QCoreApplication::processEvents(); // a connection the service closed shows as closed now
        for (const auto& socket : idle)
            QVERIFY2(socket->state() == QAbstractSocket::ConnectedState,
                     qPrintable(u"an idle connection was let go before the answer came (after %1 ms)"_s.arg(
                         answeredMs)));
    }

    // A request line too long to read is refused with 414 and logged with what is known of it: a
    // placeholder for the path, and the time since its connection opened, no longer than the client
    // waited (before, the path was empty and the time counted from some earlier request).
    void aRequestLineTooLongIsLoggedWithAPlaceholderAndItsOwnDuration()
    {
        QElapsedTimer timer;
        timer.start();
        auto socket = connected();
        QVERIFY(socket);
        socket->write("GET /" + QByteArray(9000, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray bytes;
        while (!parse(bytes).complete && socket->waitForReadyRead(5000))
            bytes += socket->readAll();
        const qint64 waitedMs = timer.elapsed();
        QCOMPARE(parse(bytes).status, 414);

        static const QRegularExpression line(
            u"^- \\(a request line over 8192 bytes, not read\\) 414 (\\d+) ms$"_s,
            QRegularExpression::MultilineOption);
        QRegularExpressionMatch logged;
        QTRY_VERIFY_WITH_TIMEOUT((logged = line.match(QString::fromUtf8(_service.log()))).hasMatch(), 5000);
        QVERIFY2(logged.captured(1).toLongLong() <= waitedMs,
                 qPrintable(logged.captured(0) + u" after a wait of %1 ms"_s.arg(waitedMs)));
    }
};

QTEST_GUILESS_MAIN(TestDevServiceConnections)
#include "tst_devservice_connections.moc"
