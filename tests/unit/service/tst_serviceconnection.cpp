// Whether the service can be reached: the one state every request tells, the probes while the
// service is away, and the return.

#include "ClientHarness.h"
#include "FixtureTestCase.h"
#include "core/SessionState.h"
#include "service/ServiceConnection.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using State = ServiceConnection::State;

namespace {
const QByteArray popularTracks = R"({"tracks":[{"id":"1","title":"One","artist":"A"}]})";

HttpFixture::Answer dropped()
{
    HttpFixture::Answer answer;
    answer.drop = true;
    return answer;
}

// The probes the service received so far (plain "who am I" requests).
int probesSeen(const HttpFixture& server)
{
    int probes = 0;
    for (const auto& request : server.requests())
        probes += request.path() == "/api/auth/me" ? 1 : 0;
    return probes;
}
} // namespace

class TestServiceConnection : public FixtureTestCase
{
    Q_OBJECT

    // A signed-in client that probes after 20, 40, 80, 80 … ms.
    std::unique_ptr<ClientHarness> signedInClient(ProbeDelays delays = {20, 80})
    {
        ServiceTimeouts timeouts;
        timeouts.probeDelays = delays;
        auto c = std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(),
                                                 ClientHarness::Setup().limits(timeouts));
        c->signIn();
        return c;
    }
    static QTimer* probeTimer(ClientHarness& c)
    {
        return c.api->connection()->findChild<QTimer*>(u"probeTimer"_s);
    }

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void failuresMakeOneOfflineStateAndAnAnswerEndsIt()
    {
        auto c = signedInClient();
        ServiceConnection* connection = c->api->connection();
        QCOMPARE(connection->state(), State::Online);
        QSignalSpy changes(connection, &ServiceConnection::stateChanged);
        QSignalSpy returns(connection, &ServiceConnection::backOnline);

        _server->setDefaultAnswer(dropped());
        for (int i = 0; i < 3; ++i)
            QCoro::waitFor(c->api->getPopular());
        QCOMPARE(connection->state(), State::Offline);
        QVERIFY(connection->offline());
        QCOMPARE(changes.count(), 1);

        // Any answer, even a refusal, means the service is there.
        _server->setDefaultAnswer(HttpFixture::Answer::json(R"({"error":"nope"})", 500));
        QCoro::waitFor(c->api->getPopular());
        QCOMPARE(connection->state(), State::Online);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(returns.count(), 1);
        QVERIFY(!probeTimer(*c)->isActive());
    }

    void probesWaitLongerEachTimeUpToTheLongestDelay()
    {
        // The connection alone, with a probe that only counts: each probe's outcome is told by hand.
        SessionState session([] { return u"http://127.0.0.1:9"_s; });
        session.setLoggedIn(true, u"ann"_s);
        int probes = 0;
        ServiceConnection connection(
            &session, [&probes] { ++probes; }, ProbeDelays{20, 80});
        auto* timer = connection.findChild<QTimer*>(u"probeTimer"_s);

        connection.reportUnreachable();
        QList<int> waits{timer->interval()};
        for (int probe = 1; probe <= 4; ++probe) {
            QTRY_COMPARE(probes, probe);
            QVERIFY(!timer->isActive());
            connection.reportUnreachable();
            waits.append(timer->interval());
        }
        QCOMPARE(waits, (QList<int>{20, 40, 80, 80, 80}));

        // An answer ends the probing; the next time the service is away the delays start over.
        QSignalSpy returns(&connection, &ServiceConnection::backOnline);
        QTRY_COMPARE(probes, 5);
        connection.reportAnswered();
        QCOMPARE(connection.state(), State::Online);
        QCOMPARE(returns.count(), 1);
        QVERIFY(!timer->isActive());
        connection.reportUnreachable();
        QCOMPARE(timer->interval(), 20);
    }

    void retryAndANetworkChangeProbeAtOnceWithTheDelaysStartingOver()
    {
        // Probes planned a minute ahead: a probe seen now was asked for now.
        auto c = signedInClient({60'000, 60'000});
        ServiceConnection* connection = c->api->connection();
        _server->setDefaultAnswer(dropped());
        QCoro::waitFor(c->api->getPopular());
        QCOMPARE(probesSeen(*_server), 0);

        connection->retry();
        QTRY_COMPARE(probesSeen(*_server), 1);
        QTRY_VERIFY(probeTimer(*c)->isActive());
        connection->networkChanged(true);
        QTRY_COMPARE(probesSeen(*_server), 2);

        QSignalSpy returns(connection, &ServiceConnection::backOnline);
        _server->setDefaultAnswer(HttpFixture::Answer::json(popularTracks));
        connection->retry();
        QVERIFY(returns.wait(2000));
        QCOMPARE(connection->state(), State::Online);

        // The system says the network went away: offline at once, before any request fails.
        connection->networkChanged(false);
        QCOMPARE(connection->state(), State::Offline);
    }

    void aSignedOutListenerIsNeverOfflineNorProbed()
    {
        auto c = signedInClient({20, 20});
        ServiceConnection* connection = c->api->connection();
        _server->setDefaultAnswer(dropped());
        QCoro::waitFor(c->api->getPopular());
        QCOMPARE(connection->state(), State::Offline);

        c->shared.session.setLoggedIn(false);
        QCOMPARE(connection->state(), State::SignedOut);
        QVERIFY(!probeTimer(*c)->isActive());
        QCoro::waitFor(c->api->getPopular());
        connection->networkChanged(false);
        QCOMPARE(connection->state(), State::SignedOut);
        QVERIFY(!probeTimer(*c)->isActive());

        // Signing in again starts online, until a request says otherwise.
        c->shared.session.setLoggedIn(true, u"ann"_s);
        QCOMPARE(connection->state(), State::Online);
    }
};

QTEST_MAIN(TestServiceConnection)
#include "tst_serviceconnection.moc"
