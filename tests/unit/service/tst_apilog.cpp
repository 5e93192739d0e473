#include "ClientHarness.h"
#include "FixtureTestCase.h"
#include "core/AppLogger.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What the service client writes to the in-app event log: its failures, never a secret.
class TestApiLog : public FixtureTestCase
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLogger::captureMessages(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void failuresAreLoggedWithoutSecrets()
    {
        ClientHarness c(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(), {});
        c.waitReady();
        AppLogger::instance().clear();

        HttpFixture::Answer signedIn = HttpFixture::Answer::json(R"({"user": {"username": "ann"}})");
        signedIn.headers.append({QByteArray("Set-Cookie"), QByteArray("sid=cookie-secret-77; Path=/")});
        _server->script("/api/auth/login", signedIn);
        _server->script("/api/auth/verify", HttpFixture::Answer::json(R"({"error": "bad code"})"));
        _server->script("/api/import/yandex", HttpFixture::Answer::json(R"({"error": "no"})"));
        HttpFixture::Answer dropped;
        dropped.drop = true;
        _server->script("/api/popular", dropped);
        _server->script("/api/import/status", dropped);

        await(c.api->login(u"ann"_s, u"password-secret-55"_s));
        await(c.api->verifyEmail(u"ann@example.org"_s, u"code-secret-31"_s));
        await(c.api->startYandexImport(u"token-secret-90"_s));
        QCoro::waitFor(c.api->getPopular());
        QCoro::waitFor(c.api->importStatus(u"job1"_s));

        const QList<LogEntry> entries = AppLogger::instance().logs();
        bool popularLogged = false;
        for (const LogEntry& entry : entries) {
            popularLogged = popularLogged ||
                            (entry.category == u"api"_s && entry.message.startsWith(u"getPopular error: "_s));
            for (const QString& secret :
                 {u"cookie-secret"_s, u"password-secret"_s, u"code-secret"_s, u"token-secret"_s}) {
                QVERIFY2(!entry.message.contains(secret), qPrintable(entry.message));
            }
        }
        QVERIFY(popularLogged);
    }
};

QTEST_MAIN(TestApiLog)
#include "tst_apilog.moc"
