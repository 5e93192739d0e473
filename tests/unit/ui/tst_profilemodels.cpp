/*
 * Checks what the profile screen shows as name and handle, where the profile record comes from
 * when the service fails, and how the sign-in form validates, sends and reports. ProfileModel
 * combines the record fetched by reload(), the session's user name and, if it is given a store,
 * the record saved by an earlier model. SignInModel sends its request from submit() and is busy
 * until the answer is in, so tests poll busy() before they look at the outcome. Both are created
 * inside the test function and so are gone before cleanup() takes down the client they point to.
 */
#include "ClientHarness.h"
#include "FixtureTestCase.h"
#include "ui/social/ProfileModel.h"
#include "ui/onboarding/SignInModel.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Lets an answer be a column of test data: addColumn and QFETCH keep their values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(HttpFixture::Answer)

using namespace Qt::StringLiterals;

// The own profile and the profile tab's sign-in form.
class TestProfileModels : public FixtureTestCase
{
    Q_OBJECT

    std::unique_ptr<ClientHarness> _client;

    // A failure without a usable answer (a dropped connection would be sent again by the network
    // stack, which would blur the request counts).
    static HttpFixture::Answer unusable()
    {
        // An error status with a body that is not JSON, so no error text can be read from it.
        HttpFixture::Answer answer;
        answer.status = 502;
        answer.body = "<html>bad gateway</html>";
        return answer;
    }

private slots:
    void init()
    {
        setUp();
        _client = std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(),
                                                  ClientHarness::Setup{});
        // The tests may use the client at once, so its start-up has to be over first.
        _client->waitReady();
    }
    void cleanup()
    {
        // The client goes while the server and directory it was built on are still there.
        _client.reset();
        tearDown();
    }

    // Whole minutes are counted, rounded down, and hours appear only from the first full one.
    // Minutes after an hour are not padded: 65 minutes read "1ч 5м".
    void sessionTime_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("shown");
        QTest::newRow("start") << qint64(0) << u"0м"_s;
        // 3,599,000 ms are one second short of an hour and must not round up to it.
        QTest::newRow("59:59") << qint64((59 * 60 + 59) * 1000) << u"59м"_s;
        QTest::newRow("one hour") << qint64(3600 * 1000) << u"1ч 0м"_s;
        QTest::newRow("65 minutes") << qint64(65 * 60 * 1000) << u"1ч 5м"_s;
        QTest::newRow("125 minutes") << qint64(125 * 60 * 1000) << u"2ч 5м"_s;
        // A negative span shows as zero, without a minus sign.
        QTest::newRow("a clock set back") << qint64(-5000) << u"0м"_s;
    }
    void sessionTime()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, shown);
        QCOMPARE(ProfileModel::sessionTime(elapsedMs), shown);
    }

    // The shown name is the record's display name, then the signed-in name, then a fixed word. An
    // empty display name counts as missing. The handle ignores the record and puts "@" before the
    // signed-in name, which leaves a bare "@" when there is none.
    void theNamesFollowTheRecordAndTheSignedInName_data()
    {
        QTest::addColumn<QByteArray>("me");
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("handle");
        QTest::newRow("display name")
            << QByteArray(R"({"user": {"display_name": "Аня"}})") << u"ann"_s << u"Аня"_s << u"@ann"_s;
        QTest::newRow("empty display name")
            << QByteArray(R"({"user": {"display_name": ""}})") << u"ann"_s << u"ann"_s << u"@ann"_s;
        QTest::newRow("no user name at all")
            << QByteArray(R"({"user": {}})") << QString() << u"Слушатель"_s << u"@"_s;
        // The answer is not JSON, so there is no record and the signed-in name steps in.
        QTest::newRow("no answer keeps the fallbacks")
            << QByteArray("<html>") << u"ann"_s << u"ann"_s << u"@ann"_s;
    }
    void theNamesFollowTheRecordAndTheSignedInName()
    {
        QFETCH(QByteArray, me);
        QFETCH(QString, signedIn);
        QFETCH(QString, name);
        QFETCH(QString, handle);
        // Signed in with the name unknown, which is a different state from being signed out.
        if (signedIn.isEmpty())
            _client->shared.session.setLoggedIn(true, std::nullopt);
        else
            _client->signIn(signedIn);
        _server->script("/api/auth/me", HttpFixture::Answer::json(me));
        ProfileModel m;
        m.setApi(_client->api.get());
        m.setSession(&_client->shared.session);
        // Waiting for the reload means that the names are compared after the answer was handled,
        // also when it was unusable.
        QCoro::waitFor(m.reload());
        QCOMPARE(m.shownName(), name);
        QCOMPARE(m.handle(), handle);
    }

    // The sign-in is read from the session alone (no player is built here): a new name moves the
    // handle at once.
    void theNamesFollowTheSession()
    {
        _client->signIn(u"ann"_s);
        ProfileModel m;
        m.setSession(&_client->shared.session);
        QCOMPARE(m.handle(), u"@ann"_s);
        // Attached after setSession(), so the one signal counted below belongs to the change of
        // name.
        QSignalSpy names(&m, &ProfileModel::namesChanged);
        _client->shared.session.setLoggedIn(true, u"anna"_s);
        QCOMPARE(names.count(), 1);
        QCOMPARE(m.handle(), u"@anna"_s);
        // No record was ever loaded here, so the shown name falls back to the user name and moves
        // along with the handle.
        QCOMPARE(m.shownName(), u"anna"_s);
    }

    void aFailedReloadKeepsTheRecord()
    {
        _client->signIn(u"ann"_s);
        _server->script(
            "/api/auth/me",
            HttpFixture::Answer::json(R"({"user": {"display_name": "Аня", "avatar_url": "/media/a.png"}})"));
        ProfileModel m;
        m.setApi(_client->api.get());
        m.setSession(&_client->shared.session);
        QCoro::waitFor(m.reload());
        QCOMPARE(m.avatarUrl(), u"/media/a.png"_s);
        _server->script("/api/auth/me", unusable());
        // The second reload fails, and what the first one brought must stay: the derived name as
        // well as the raw record.
        QCoro::waitFor(m.reload());
        QCOMPARE(m.shownName(), u"Аня"_s);
        QCOMPARE(m.user().value(u"avatar_url"_s).toString(), u"/media/a.png"_s);
    }

    void theLastRecordShowsOnTheNextScreenWhileTheServiceIsAway()
    {
        _client->signIn(u"ann"_s);
        _server->script("/api/auth/me", HttpFixture::Answer::json(R"({"user": {"display_name": "Аня"}})"));
        {
            // This model lives only in this block. Once it is gone, its record can reach the next
            // model through the store alone.
            ProfileModel first;
            first.setApi(_client->api.get());
            first.setSession(&_client->shared.session);
            first.setStore(_client->store.get());
            QCoro::waitFor(first.reload());
        }
        HttpFixture::Answer away;
        // Here the connection really is dropped, unlike in unusable(): the client should notice
        // that it is offline, and this test counts no requests.
        away.drop = true;
        _server->setDefaultAnswer(away);
        _server->script("/api/auth/me", away);
        ProfileModel m;
        m.setApi(_client->api.get());
        // The store is set before the session here and after it in the first model, so both orders
        // are run.
        m.setStore(_client->store.get());
        m.setSession(&_client->shared.session);
        // No reload() has been called on this model and the service answers nothing, so the name
        // can only be the stored one. It is polled because reading it takes a turn of the event
        // loop.
        QTRY_COMPARE(m.shownName(), u"Аня"_s);
        QCoro::waitFor(m.reload());
        QVERIFY(_client->api->connection()->offline());
        // The failed reload does not wipe the stored record either.
        QCOMPARE(m.shownName(), u"Аня"_s);

        // Back online, the record is asked for again.
        _server->script("/api/auth/me", HttpFixture::Answer::json(R"({"user": {"display_name": "Анна"}})"));
        // Nobody calls reload() after this: the model has to fetch by itself when the connection
        // comes back, and the new name shows that it did.
        _client->api->connection()->retry();
        QTRY_COMPARE(m.shownName(), u"Анна"_s);
    }

    // Blank input is caught in the form, so those rows expect 0 requests although the server would
    // have said yes. The other two are sent once and differ in the text: the service's own message
    // if it gave one, a general connection error if not.
    void signInFormFailures_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<HttpFixture::Answer>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("sent");
        const auto ok = HttpFixture::Answer::json(R"({"ok": true})");
        QTest::newRow("blank user name") << u"  "_s << u"pass"_s << ok << u"Заполните все поля"_s << 0;
        // Spaces alone count as an empty password, although spaces inside a real one are kept.
        QTest::newRow("password of spaces") << u"ann"_s << u"   "_s << ok << u"Заполните все поля"_s << 0;
        QTest::newRow("refusal") << u"ann"_s << u"pass"_s
                                 << HttpFixture::Answer::json(R"({"error": "Неверный пароль"})", 401)
                                 << u"Неверный пароль"_s << 1;
        QTest::newRow("no answer") << u"ann"_s << u"pass"_s << unusable() << u"Ошибка соединения"_s << 1;
    }
    void signInFormFailures()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(HttpFixture::Answer, answer);
        QFETCH(QString, shown);
        QFETCH(int, sent);
        _server->script("/api/auth/login", answer);
        SignInModel m;
        m.setApi(_client->api.get());
        m.setUsername(username);
        m.setPassword(password);
        m.submit();
        // Passes straight away for the blank rows, which never reach the network.
        QTRY_VERIFY(!m.busy());
        QCOMPARE(m.error(), shown);
        QCOMPARE(_server->requestCount("/api/auth/login"), sent);
        QVERIFY(!_client->shared.session.isLoggedIn());
    }

    void signInSendsThePasswordAsTypedAndSignsIn()
    {
        _server->script("/api/auth/login", HttpFixture::Answer::json(R"({"ok": true, "username": "ann"})"));
        SignInModel m;
        m.setApi(_client->api.get());
        // The user name loses its outer spaces on the way out, while the password goes exactly as
        // typed, since spaces may be part of it.
        m.setUsername(u" ann "_s);
        m.setPassword(u" pa ss "_s);
        m.submit();
        // submit() raises the flag before it returns; that is what makes the second call do
        // nothing and keeps the count at one.
        QVERIFY(m.busy());
        m.submit(); // nothing while busy
        QTRY_VERIFY(!m.busy());
        QCOMPARE(m.error(), QString());
        QCOMPARE(_server->requestCount("/api/auth/login"), 1);
        QCOMPARE(_server->requests().last().body, QByteArray(R"({"username":"ann","password":" pa ss "})"));
        // Polled separately, because the session need not have changed at the moment the form
        // stops being busy.
        QTRY_VERIFY(_client->shared.session.isLoggedIn());
    }

    void switchingModesKeepsTheInputsAndDropsTheError()
    {
        _server->script("/api/auth/register", HttpFixture::Answer::json(R"({"ok": true})"));
        SignInModel m;
        m.setApi(_client->api.get());
        m.setUsername(u"ann"_s);
        // The password is still missing, which is the quickest way to get an error on screen
        // without a request.
        m.submit();
        QCOMPARE(m.error(), u"Заполните все поля"_s);
        // Goes over to registration: the error belonged to the other mode and is cleared, the user
        // name stays.
        m.switchMode();
        QVERIFY(m.registering());
        QCOMPARE(m.error(), QString());
        QCOMPARE(m.username(), u"ann"_s);
        m.setPassword(u"pass"_s);
        // The same call now goes to the registration path, because the mode chooses where it is
        // sent.
        m.submit();
        QTRY_VERIFY(!m.busy());
        QCOMPARE(_server->requestCount("/api/auth/register"), 1);
        QVERIFY(m.registering()); // registration does not sign in: the form stays
        QVERIFY(!_client->shared.session.isLoggedIn());
    }
};

QTEST_GUILESS_MAIN(TestProfileModels)
#include "tst_profilemodels.moc"
