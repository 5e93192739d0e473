/*
 * Checks HttpFixture from the client's side: a test scripts answers by path, sends requests to the
 * fixture's address and compares both what arrives and what the fixture recorded. Most requests go
 * through one shared QNetworkAccessManager, with finished() turning the asynchronous reply into
 * one that can be read at once. The last two tests use a plain QTcpSocket, because they need
 * control over where a request is split and what is malformed in it. Each test has a fixture of
 * its own, so scripts and recorded requests do not mix.
 */
#include "HttpFixture.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using Reply = std::unique_ptr<QNetworkReply>;

class TestHttpFixture : public QObject
{
    Q_OBJECT

    QNetworkAccessManager _nam;

    QNetworkRequest request(const HttpFixture& fixture, const QString& target) const
    {
        return QNetworkRequest(QUrl(fixture.baseUrl() + target));
    }

    // Takes ownership first, so the reply is freed on every way out. The signal is awaited just
    // when the reply is not done, since one already emitted would not come again. After 10 seconds
    // the reply is returned as it is, and the caller's checks fail on it.
    static Reply finished(QNetworkReply* reply)
    {
        Reply owned(reply);
        if (!reply->isFinished()) {
            QSignalSpy spy(reply, &QNetworkReply::finished);
            spy.wait(10000);
        }
        return owned;
    }

private slots:
    // The manager owns the jar it is given and deletes the one before.
    void init() { _nam.setCookieJar(new QNetworkCookieJar); } // no cookies carried between tests

    void scriptedStatusHeadersAndBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("json ok") << 200 << QByteArray("application/json") << QByteArray(R"({"tracks": []})");
        QTest::newRow("error status with json")
            << 500 << QByteArray("application/json") << QByteArray(R"({"error": "x"})");
        QTest::newRow("html bad gateway")
            << 502 << QByteArray("text/html") << QByteArray("<html>oops</html>");
        // The length is given because the data holds a zero byte: without it the text would end
        // after "RIFF", at 4 bytes instead of 9.
        QTest::newRow("binary") << 200 << QByteArray("audio/wav") << QByteArray("RIFF\0\1\2\3\xff", 9);
        QTest::newRow("empty body") << 204 << QByteArray("text/plain") << QByteArray();
    }
    void scriptedStatusHeadersAndBody()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        HttpFixture fixture;
        fixture.script("/api/thing", {status, {{"Content-Type", contentType}, {"X-Extra", "1"}}, body});

        // The script names the bare path, so the query added here also shows that it plays no part
        // in the match.
        Reply reply = finished(_nam.get(request(fixture, u"/api/thing?limit=5"_s)));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(reply->rawHeader("Content-Type"), contentType);
        QCOMPARE(reply->rawHeader("X-Extra"), QByteArray("1"));
        QCOMPARE(reply->readAll(), body);
    }

    void severalSetCookieHeadersArriveSeparately()
    {
        HttpFixture fixture;
        fixture.script("/login",
                       {200, {{"Set-Cookie", "a=1; Path=/"}, {"Set-Cookie", "b=2; HttpOnly"}}, "{}"});

        // A map of headers would keep one of two equal names; this needs both, in the order
        // scripted.
        Reply reply = finished(_nam.post(request(fixture, u"/login"_s), QByteArray("{}")));
        // Qt joins several Set-Cookie headers with line breaks; each arrived as a header of its own.
        QCOMPARE(reply->rawHeader("Set-Cookie"), QByteArray("a=1; Path=/\nb=2; HttpOnly"));
    }

    // A script for one method wins over one for any method on the same path, while GET still gets
    // the general one. Paths match whole, not by prefix: "/x/y" is unscripted and gets the
    // fixture's 404.
    void scriptsMatchByMethodThenPathIgnoringTheQuery()
    {
        HttpFixture fixture;
        fixture.script("/x", HttpFixture::Answer::json(R"({"any": true})"));
        fixture.script("POST", "/x", HttpFixture::Answer::json(R"({"post": true})"));

        Reply get = finished(_nam.get(request(fixture, u"/x?q=1"_s)));
        QCOMPARE(get->readAll(), QByteArray(R"({"any": true})"));
        Reply post = finished(_nam.post(request(fixture, u"/x"_s), QByteArray()));
        QCOMPARE(post->readAll(), QByteArray(R"({"post": true})"));
        Reply other = finished(_nam.get(request(fixture, u"/x/y"_s)));
        QCOMPARE(other->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        QCOMPARE(other->readAll(), QByteArray(R"({"error": "not found"})"));
    }

    void everyRequestIsRecordedInOrder()
    {
        HttpFixture fixture;
        // The query is already percent-encoded and must be recorded as sent, not decoded.
        QNetworkRequest post = request(fixture, u"/api/favorites/toggle?x=%D1%8F"_s);
        post.setRawHeader("Content-Type", "application/json; charset=utf-8");
        post.setRawHeader("Cookie", "sid=abc");
        const QByteArray body = R"({"track": {"id": "1", "title": "Ночь"}})";
        // Waiting for this reply before sending the next request settles the order in which the
        // two are recorded.
        finished(_nam.post(post, body));
        finished(_nam.get(request(fixture, u"/api/me"_s)));

        QCOMPARE(fixture.requests().size(), 2);
        const HttpFixture::Request& first = fixture.requests()[0];
        QCOMPARE(first.method, QByteArray("POST"));
        QCOMPARE(first.target, QByteArray("/api/favorites/toggle?x=%D1%8F"));
        QCOMPARE(first.path(), QByteArray("/api/favorites/toggle"));
        // Header names are looked up here in a different case from the one they were set in, as
        // HTTP names ignore case.
        QCOMPARE(first.header("cookie"), QByteArray("sid=abc"));
        QCOMPARE(first.header("CONTENT-TYPE"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(first.body, body);
        QCOMPARE(fixture.requests()[1].method, QByteArray("GET"));
        QVERIFY(fixture.requests()[1].body.isEmpty());
    }

    // Both requests are under way before either is awaited, so the order of finishing depends on
    // the delay alone: an answer being held back must not block others.
    void aDelayedAnswerIsOvertakenByAnImmediateOne()
    {
        HttpFixture fixture;
        HttpFixture::Answer slow = HttpFixture::Answer::json(R"({"slow": true})");
        slow.delayMs = 500;
        fixture.script("/slow", slow);
        fixture.script("/fast", HttpFixture::Answer::json(R"({"fast": true})"));

        // Declared before the replies, so it outlives them and the handlers that write to it.
        QList<QByteArray> order;
        Reply a(_nam.get(request(fixture, u"/slow"_s)));
        Reply b(_nam.get(request(fixture, u"/fast"_s)));
        connect(a.get(), &QNetworkReply::finished, this, [&] { order.append("slow"); });
        connect(b.get(), &QNetworkReply::finished, this, [&] { order.append("fast"); });
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 10000);
        QCOMPARE(order, (QList<QByteArray>{"fast", "slow"}));
        QCOMPARE(a->readAll(), QByteArray(R"({"slow": true})"));
    }

    void aDroppedConnectionIsATransportError()
    {
        HttpFixture fixture;
        HttpFixture::Answer drop;
        drop.drop = true;
        fixture.script("/api/popular", drop);

        Reply reply = finished(_nam.get(request(fixture, u"/api/popular?limit=50"_s)));
        QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
        // Qt sends the request once more after such a close; each try was read and dropped.
        QVERIFY(!fixture.requests().isEmpty());
        for (const HttpFixture::Request& seen : fixture.requests())
            QCOMPARE(seen.target, QByteArray("/api/popular?limit=50"));
    }

    // Without a Content-Length the end of the body is the close of the connection, so closing
    // before all 100000 bytes were sent would show as a short body.
    void aCloseDelimitedBodyArrivesWhole()
    {
        HttpFixture fixture;
        HttpFixture::Answer answer = HttpFixture::Answer::json(QByteArray(100000, 'x'));
        answer.closeDelimited = true;
        fixture.script("/stream", answer);

        Reply reply = finished(_nam.get(request(fixture, u"/stream"_s)));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QVERIFY(!reply->hasRawHeader("Content-Length"));
        QCOMPARE(reply->readAll(), QByteArray(100000, 'x'));
    }

    // A repeated body arrives whole with its full length, a trickled one in pieces over time, and the
    // fixture answers on afterwards.
    void streamedBodiesArriveWholeThenTheNextAnswer_data()
    {
        // A row either repeats the 17-byte body or trickles it; a trickle size of 0 means that it
        // is not split.
        QTest::addColumn<qint64>("repeat");
        QTest::addColumn<int>("trickleBytes");
        QTest::addColumn<bool>("closeDelimited");
        QTest::newRow("repeated") << qint64(3000) << 0 << false;
        QTest::newRow("repeated, close-delimited") << qint64(3000) << 0 << true;
        QTest::newRow("trickled") << qint64(1) << 7 << false;
    }
    void streamedBodiesArriveWholeThenTheNextAnswer()
    {
        QFETCH(qint64, repeat);
        QFETCH(int, trickleBytes);
        QFETCH(bool, closeDelimited);
        HttpFixture fixture;
        HttpFixture::Answer answer{200, {}, "0123456789abcdef-"};
        answer.repeat = repeat;
        answer.trickleBytes = trickleBytes;
        answer.trickleEveryMs = trickleBytes > 0 ? 5 : 0;
        answer.closeDelimited = closeDelimited;
        fixture.script("/big", answer);
        fixture.script("/after", HttpFixture::Answer::json("{}"));

        Reply reply(_nam.get(request(fixture, u"/big"_s)));
        // Asked for while the large body may still be on its way, so a streamed answer must leave
        // the fixture able to serve the next one.
        Reply after(_nam.get(request(fixture, u"/after"_s)));
        QByteArray body;
        int pieces = 0;
        // Takes the data out as it comes, counting the arrivals; the read after the wait picks up
        // what is left.
        connect(reply.get(), &QNetworkReply::readyRead, this, [&] {
            body += reply->readAll();
            ++pieces;
        });
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        body += reply->readAll();
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        // 3000 repeats of 17 bytes make 51000, and comparing the content also catches pieces lost
        // or out of order.
        QCOMPARE(body, answer.body.repeated(repeat));
        if (!closeDelimited)
            QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 17 * repeat);
        // Pieces of 7, 7 and 3 bytes, sent 5 ms apart, are expected to arrive as separate reads.
        if (trickleBytes > 0)
            QVERIFY(pieces >= 3); // 17 bytes, 7 at a time
        QTRY_VERIFY_WITH_TIMEOUT(after->isFinished(), 10000);
        QCOMPARE(after->readAll(), QByteArray("{}"));
    }

    // The length is that of the body a GET would get, 1234, though no byte of it is sent.
    void headAnswersWithoutABody()
    {
        HttpFixture fixture;
        fixture.script("/audio/1.wav", {200, {{"Content-Type", "audio/wav"}}, QByteArray(1234, 'a')});

        Reply reply = finished(_nam.head(request(fixture, u"/audio/1.wav"_s)));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 1234);
        QVERIFY(reply->readAll().isEmpty());
    }

    // Pipelined requests, a body split over several writes and a keep-alive connection, sent raw.
    void rawRequestsArriveSplitAndPipelined()
    {
        HttpFixture fixture;
        fixture.script("/a", HttpFixture::Answer::json("A"));
        fixture.script("/b", HttpFixture::Answer::json("BB"));
        QTcpSocket socket;
        QByteArray received;
        connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
        socket.connectToHost(u"127.0.0.1"_s, fixture.port());
        QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);

        // One write carries a whole GET and a POST that announces 10 bytes but brings 5.
        socket.write("GET /a HTTP/1.1\r\nHost: x\r\n\r\nPOST /b?n=1 HTTP/1.1\r\nHost: x\r\nContent-Length: "
                     "10\r\n\r\n01234");
        // The POST is not recorded yet, since its body is incomplete.
        QTRY_COMPARE(fixture.requests().size(), 1);
        // Completes the body and begins a third request, broken off inside its version. The
        // fixture must stop the body at 10 bytes and keep the rest for the next request.
        socket.write("56789GET /a HT");
        QTRY_COMPARE(fixture.requests().size(), 2);
        socket.write("TP/1.1\r\nConnection: close\r\n\r\n");
        QTRY_COMPARE(fixture.requests().size(), 3);
        // The third request asked for the close, so the fixture hangs up after answering it; the
        // first two left the connection open.
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);

        QCOMPARE(fixture.requests()[1].target, QByteArray("/b?n=1"));
        QCOMPARE(fixture.requests()[1].body, QByteArray("0123456789"));
        QCOMPARE(received.count("HTTP/1.1 200 OK\r\n"), 3);
        // The answers come in the order of the requests, so the body of the second "/a" is the
        // last thing received.
        QVERIFY(received.endsWith("Connection: close\r\n\r\nA"));
        QVERIFY(received.contains("Content-Length: 2\r\n\r\nBB"));
    }

    // The head is complete, ending in a blank line, but its first line is no HTTP request line. It
    // gets an error answer instead of silence, and is not recorded as a request.
    void garbageGetsA400AndTheConnectionCloses()
    {
        HttpFixture fixture;
        QTcpSocket socket;
        QByteArray received;
        connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
        socket.connectToHost(u"127.0.0.1"_s, fixture.port());
        QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
        socket.write("HELLO THERE\r\n\r\n");
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(received.startsWith("HTTP/1.1 400 "));
        QVERIFY(fixture.requests().isEmpty());
    }
};

// The network classes need an event loop but no GUI, which this main provides.
QTEST_GUILESS_MAIN(TestHttpFixture)
#include "tst_httpfixture.moc"
