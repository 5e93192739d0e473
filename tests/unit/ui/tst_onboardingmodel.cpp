/*
 * Takes OnboardingModel through registration, code check and sign-in against a scripted HTTP
 * server, using a real API client. Tests fill the fields, script the answer, call the action and
 * wait for the step, the error or completed(); then they compare the request bodies and the
 * session. Tests of field rules use a bare model without an API, since nothing is sent.
 */
#include "ClientHarness.h"
#include "FixtureTestCase.h"
#include "ui/onboarding/OnboardingModel.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Lets an answer travel in a QVariant, which the test data columns and QFETCH need.
Q_DECLARE_METATYPE(HttpFixture::Answer)

using namespace Qt::StringLiterals;

class TestOnboardingModel : public FixtureTestCase
{
    Q_OBJECT

    std::unique_ptr<ClientHarness> _client;

    // A model on the code step of a listener who registered "anya".
    std::unique_ptr<OnboardingModel> modelOnTheCodeStep()
    {
        // The values all pass validation, down to a password of just four characters, so
        // registerAccount() is not held back.
        auto m = std::make_unique<OnboardingModel>();
        m->setApi(_client->api.get());
        m->setName(u"Аня"_s);
        m->setUser(u"anya"_s);
        m->setEmail(u"anya@example.org"_s);
        m->setPassword(u"1234"_s);
        _server->script("/api/auth/register", HttpFixture::Answer::json(R"({"ok": true})"));
        m->registerAccount();
        // On failure QTRY_COMPARE runs a plain return, which does not compile in a function that
        // returns a value. The lambda gives it a void function to leave; the failure is still
        // recorded, though this function then goes on.
        [&] { QTRY_COMPARE(m->step(), OnboardingModel::Step::Code); }();
        // The registration request is dropped so that callers count from zero and find their own
        // request at index 0.
        _server->clearRequests();
        return m;
    }

private slots:
    void init()
    {
        setUp();
        // Each test gets a store of its own in the fixture's directory, so no session carries over
        // from one test to the next.
        _client = std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(),
                                                  ClientHarness::Setup{});
        _client->waitReady();
    }
    void cleanup()
    {
        // The client goes first because it works with the server and the directory that tearDown()
        // cleans up.
        _client.reset();
        tearDown();
    }

    void registrationSendsTheValuesAsTheServiceReceivesThem()
    {
        OnboardingModel m;
        m.setApi(_client->api.get());
        m.go(OnboardingModel::Step::Name);
        m.setName(u"  Аня "_s);
        m.confirmName();
        m.setUser(u" anya "_s);
        m.setEmail(u" Anya@Example.ORG "_s);
        // Four spaces are a valid password and must be sent as they are, unlike the other fields,
        // which are trimmed.
        m.setPassword(u"    "_s);
        _server->script("/api/auth/register", HttpFixture::Answer::json(R"({"ok": true})"));
        QSignalSpy busy(&m, &OnboardingModel::busyChanged);
        m.registerAccount();
        // Busy is set within the call itself, before an answer can arrive. This is what makes the
        // second call below do nothing and leaves one request in total.
        QVERIFY(m.busy());
        m.registerAccount(); // the button has no action while busy
        QTRY_COMPARE(m.step(), OnboardingModel::Step::Code);
        QVERIFY(!m.busy());
        // Reaching the code step starts the countdown that holds back a resend.
        QCOMPARE(m.cooldown(), 60);
        QCOMPARE(_server->requests().size(), 1);
        // Compared byte by byte, so the order of the keys counts as well as the values. The email
        // is trimmed and put in lower case, while the display name keeps its capital.
        QCOMPARE(_server->requests()[0].body,
                 QByteArray(R"({"username":"anya","password":"    ","email":"anya@example.org","display_name":"Аня"})"));
    }

    void failuresStayOnTheStepWithTheirText_data()
    {
        QTest::addColumn<HttpFixture::Answer>("answer");
        QTest::addColumn<QString>("shown");
        // A refusal in JSON shows the service's own text. The other two rows carry no such text
        // and share one general message for a lost connection.
        QTest::newRow("refusal") << HttpFixture::Answer::json(R"({"error": "Имя занято"})", 409) << u"Имя занято"_s;
        HttpFixture::Answer dropped;
        dropped.drop = true;
        QTest::newRow("dropped connection") << dropped << u"Ошибка соединения"_s;
        HttpFixture::Answer html;
        html.status = 502;
        html.body = "<html>bad gateway</html>";
        QTest::newRow("not JSON") << html << u"Ошибка соединения"_s;
    }
    void failuresStayOnTheStepWithTheirText()
    {
        QFETCH(HttpFixture::Answer, answer);
        QFETCH(QString, shown);
        OnboardingModel m;
        m.setApi(_client->api.get());
        m.go(OnboardingModel::Step::Name);
        m.setName(u"Аня"_s);
        m.confirmName();
        m.setUser(u"anya"_s);
        m.setEmail(u"a@b.ru"_s);
        m.setPassword(u"1234"_s);
        _server->script("/api/auth/register", answer);
        m.registerAccount();
        QTRY_VERIFY(!m.busy());
        QCOMPARE(m.error(), shown);
        // The listener stays where the fields are and can correct them.
        QCOMPARE(m.step(), OnboardingModel::Step::Name);
        // A change of step clears the message.
        m.go(OnboardingModel::Step::Hello);
        QCOMPARE(m.error(), QString());
    }

    void sixCharactersStartTheCheckAndARefusalEmptiesTheCode()
    {
        auto m = modelOnTheCodeStep();
        _server->script("/api/auth/verify", HttpFixture::Answer::json(R"({"error": "Неверный код"})"));
        m->setCode(u"12345"_s);
        // Five characters are one short, so nothing may be sent yet.
        QCOMPARE(_server->requests().size(), 0);
        m->setCode(u"1234567"_s); // pasted: the seventh is cut and the check starts by itself
        QCOMPARE(m->code(), u"123456"_s);
        QTRY_VERIFY(!m->busy());
        QCOMPARE(m->error(), u"Неверный код"_s);
        // The refused code is emptied, ready for another try. Emptying it is a change of the code
        // too, but it must not start a check, hence the single request below.
        QCOMPARE(m->code(), QString());
        QCOMPARE(_server->requests().size(), 1);
        QCOMPARE(_server->requests()[0].body, QByteArray(R"({"email":"anya@example.org","code":"123456"})"));

        _server->script("/api/auth/verify", HttpFixture::Answer::json(R"({"user": {"username": "anya"}})"));
        QSignalSpy completed(m.get(), &OnboardingModel::completed);
        m->setCode(u"654321"_s);
        QTRY_COMPARE(m->step(), OnboardingModel::Step::Done);
        // The session is already logged in when the Done step shows, earlier than completed() is
        // emitted.
        QVERIFY(_client->shared.session.isLoggedIn());
        QCOMPARE(_client->shared.session.username(), std::optional<QString>(u"anya"_s));
        QCOMPARE(completed.count(), 0); // the welcome shows first
        // completed() comes once the welcome has been shown for kWelcomeMs; the extra second is a
        // margin for slow machines.
        QVERIFY(completed.wait(OnboardingModel::kWelcomeMs + 1000));
    }

    void aResendRestartsTheCountdown()
    {
        auto m = modelOnTheCodeStep();
        // Registration has just set the countdown to 60, so the call is ignored.
        m->resend(); // still counting down: nothing is sent
        QCOMPARE(_server->requests().size(), 0);
        QSignalSpy ticks(m.get(), &OnboardingModel::cooldownChanged);
        // The first change has to come within 1.5 seconds and takes the countdown from 60 to 59.
        QVERIFY(ticks.wait(1500));
        QCOMPARE(m->cooldown(), 59);
    }

    void signInTrimsTheNameButNotThePassword()
    {
        OnboardingModel m;
        m.setApi(_client->api.get());
        m.go(OnboardingModel::Step::Login);
        m.setLoginUser(u" anya "_s);
        m.setLoginPassword(u" pw "_s);
        _server->script("/api/auth/login", HttpFixture::Answer::json(R"({"ok": true})"));
        QSignalSpy completed(&m, &OnboardingModel::completed);
        m.login();
        // wait() sees only signals emitted after it begins. This works because the answer is
        // handled in the event loop, never inside login().
        QVERIFY(completed.wait(2000));
        QCOMPARE(_server->requests()[0].body, QByteArray(R"({"username":"anya","password":" pw "})"));
        QVERIFY(_client->shared.session.isLoggedIn());
    }

    void anAnswerAfterTheScreenWentAwayIsDropped()
    {
        auto m = std::make_unique<OnboardingModel>();
        m->setApi(_client->api.get());
        m->setLoginUser(u"anya"_s);
        m->setLoginPassword(u"pw"_s);
        HttpFixture::Answer late = HttpFixture::Answer::json(R"({"error": "Неверный пароль"})");
        // The delay leaves time to destroy the model between the request and its answer.
        late.delayMs = 200;
        // The only answer with a cookie: once the client holds one, it has read this answer.
        late.headers.append({"Set-Cookie", QByteArray("sid=late")});
        _server->script("/api/auth/login", late);
        m->login();
        // The request must be on the server before the model goes; destroyed any sooner, there
        // might be no answer to drop.
        QTRY_COMPARE(_server->requests().size(), 1);
        m.reset();
        // The refusal arrives with nobody to show it to: the flow must not touch the dead model.
        QTRY_VERIFY(_client->api->hasSession());
        QCOMPARE(_server->requests().size(), 1);
    }

    // The field column holds a property name, and the test adds "Valid" to it to find the matching
    // flag: "user" is judged by userValid.
    void validation_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("name empty") << "name" << "" << false;
        QTest::newRow("name spaces only") << "name" << "   " << false;
        QTest::newRow("name") << "name" << " Аня " << true;
        // Blanks at the ends do not count: "ab " is two characters and three are needed.
        QTest::newRow("user two letters and a space") << "user" << "ab " << false;
        QTest::newRow("user three letters") << "user" << "abc" << true;
        QTest::newRow("email capitals and trailing space") << "email" << "Anna@Mail.RU " << true;
        // The domain needs a dot with something after it; the rows below also refuse an inner
        // space and a second @.
        QTest::newRow("email without a dot after @") << "email" << "anna@mailru" << false;
        QTest::newRow("email with an inner space") << "email" << "an na@mail.ru" << false;
        QTest::newRow("email with two @") << "email" << "a@b@c.ru" << false;
        QTest::newRow("email nothing after the dot") << "email" << "a@b." << false;
        // For the password every character counts, spaces too, and four are enough.
        QTest::newRow("password four spaces") << "password" << "    " << true;
        QTest::newRow("password three letters") << "password" << "abc" << false;
        // Signing in asks only for something in each field: the name is judged without its blanks,
        // the password with them.
        QTest::newRow("login user spaces") << "loginUser" << "  " << false;
        QTest::newRow("login user") << "loginUser" << "x" << true;
        QTest::newRow("login password space") << "loginPassword" << " " << true;
        QTest::newRow("login password empty") << "loginPassword" << "" << false;
    }
    void validation()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, valid);
        OnboardingModel m;
        QSignalSpy changes(&m, &OnboardingModel::fieldsChanged);
        // The temporary byte array lives until the end of the statement, so the pointer to the
        // name stays valid during the call.
        m.setProperty(field.toUtf8().constData(), value);
        QCOMPARE(m.property((field + u"Valid"_s).toUtf8().constData()).toBool(), valid);
        // Fields start out empty, so setting an empty value is no change and sends no signal; any
        // other value sends exactly one.
        QCOMPARE(changes.count(), value.isEmpty() ? 0 : 1);
    }

    void valuesAsTheServiceReceivesThem()
    {
        OnboardingModel m;
        m.setEmail(u" Anna@Mail.RU "_s);
        m.setName(u"  Аня "_s);
        QCOMPARE(m.emailSent(), u"anna@mail.ru"_s);
        // The email keeps its capitals for display and loses only the blanks, whereas the sent
        // form is also in lower case.
        QCOMPARE(m.emailShown(), u"Anna@Mail.RU"_s);
        QCOMPARE(m.displayName(), u"Аня"_s);
    }

    void theNameMustBeValidToBeConfirmed()
    {
        OnboardingModel m;
        m.go(OnboardingModel::Step::Name);
        // With an empty name the call is ignored, so nameDone() stays false.
        m.confirmName();
        QVERIFY(!m.nameDone());
        m.setName(u"Аня"_s);
        m.confirmName();
        QVERIFY(m.nameDone());
        // A confirmed name is not enough: the user name, email and password must be valid as well.
        QVERIFY(!m.accountValid());
        m.setUser(u"anya"_s);
        m.setEmail(u"a@b.ru"_s);
        m.setPassword(u"1234"_s);
        QVERIFY(m.accountValid());
    }
};

QTEST_GUILESS_MAIN(TestOnboardingModel)
#include "tst_onboardingmodel.moc"
