/*
 * Drives a service client through scripted answers and then reads back what reached the
 * application log. Both tests take the same path: script the server, run the operations to their
 * end, then walk the entries of AppLogger::instance(). That logger is shared between tests and
 * data rows, so each test clears it before the part it judges. One test mixes a success, refusals
 * and dropped answers and searches the entries for secret text; the other signs in twice and
 * compares the exact messages.
 */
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
        // Clearing after the client is ready leaves its start-up messages out of the search.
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
        // An empty log would pass the search for secrets, so the test also demands the line of one
        // known failure.
        bool popularLogged = false;
        for (const LogEntry& entry : entries) {
            popularLogged = popularLogged ||
                            (entry.category == u"api"_s && entry.message.startsWith(u"getPopular error: "_s));
            // The secrets are searched for without their number: "cookie-secret" also finds
            // "cookie-secret-77" when a message cuts off its end.
            for (const QString& secret :
                 {u"cookie-secret"_s, u"password-secret"_s, u"code-secret"_s, u"token-secret"_s}) {
                QVERIFY2(!entry.message.contains(secret), qPrintable(entry.message));
            }
        }
        QVERIFY(popularLogged);
    }

    // A system without a credential store is told once, plainly, with what the program does
    // instead; the store's own error text stays internal.
    void aMissingCredentialStoreIsToldOnce_data()
    {
        QTest::addColumn<bool>("storeWorks");
        QTest::newRow("no credential store") << false;
        QTest::newRow("a working credential store") << true;
    }
    void aMissingCredentialStoreIsToldOnce()
    {
        QFETCH(bool, storeWorks);
        // Cleared before the client is built, so a message from its start counts as well.
        AppLogger::instance().clear();
        ClientHarness::Setup setup;
        if (storeWorks)
            setup.keyring();
        ClientHarness c(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(), setup);
        c.waitReady();
        HttpFixture::Answer signedIn = HttpFixture::Answer::json(R"({"user": {"username": "ann"}})");
        signedIn.headers.append({QByteArray("Set-Cookie"), QByteArray("sid=s1; Path=/")});
        _server->script("/api/auth/login", signedIn);
        // The second sign-in saves a cookie again and would bring out a repeated message; waiting
        // each time lets the save finish before the log is read.
        for (int signIn = 0; signIn < 2; ++signIn) {
            await(c.api->login(u"ann"_s, u"pw"_s));
            QCoro::waitFor(c.api->cookieSettled());
        }

        QStringList told;
        for (const LogEntry& entry : AppLogger::instance().logs()) {
            if (entry.level != LogEntry::Level::Debug)
                told.append(entry.message);
        }
        // Comparing whole lists catches a message told twice as well as one not told, and with a
        // working store expects silence above debug level.
        const QStringList expected =
            storeWorks ? QStringList()
                       : QStringList{u"Хранилище паролей системы недоступно: вход запоминается в данных "
                                     u"программы, которые может читать только ваша учётная запись"_s};
        QCOMPARE(told, expected);
    }
};

QTEST_MAIN(TestApiLog)
#include "tst_apilog.moc"
