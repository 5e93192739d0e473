/*
 * Exercises the account endpoints of a running service over HTTP: registration, confirmation
 * codes, sign-in, sessions, renaming and the limits on attempts. One service is started for the
 * whole class and its accounts stay from test to test, so the tests sharing it use different user
 * names. Tests that need other start options, such as a movable clock or no development mail,
 * start a service of their own. Each ServiceClient acts as one user's device, carrying its cookie
 * from request to request, and error texts are compared word for word.
 */
#include "DevServiceProcess.h"
#include "ServiceClient.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {
// A sign-in sent from another loopback address than the test's own (every 127.x.y.z is this
// machine): the answer's JSON object, empty when none came.
QJsonObject signInFrom(const QString& source, const QString& baseUrl, const QByteArray& name,
                       const QByteArray& password)
{
    // Binding before connecting fixes the source address the service sees; the port is left to the
    // system. ServiceClient has no way to choose it, hence the plain socket.
    QTcpSocket socket;
    if (!socket.bind(QHostAddress(source)))
        return {};
    const QUrl base(baseUrl);
    socket.connectToHost(base.host(), quint16(base.port()));
    if (!socket.waitForConnected(5000))
        return {};
    const QByteArray body = QJsonDocument(QJsonObject{{u"username"_s, QString::fromUtf8(name)},
                                                      {u"password"_s, QString::fromUtf8(password)}})
                                .toJson(QJsonDocument::Compact);
    // "Connection: close" makes the service hang up after its answer, which is what ends the read
    // loop below. Content-Length counts the UTF-8 bytes of the body, not its characters.
    socket.write("POST /api/auth/login HTTP/1.1\r\nHost: " + base.authority().toUtf8() +
                 "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    // The loop ends when the service disconnects or when nothing arrives for five seconds. The
    // last readAll() picks up bytes that came in together with the disconnect.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    answer += socket.readAll();
    // The body starts four bytes after the start of the blank line. With no answer at all
    // indexOf() gives -1, mid(3) of nothing is empty, and so is the object.
    return QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
}
} // namespace

class TestDevServiceAccounts : public QObject
{
    Q_OBJECT

    DevServiceProcess _service;
    const QString throttled = u"Слишком много попыток, попробуйте через минуту"_s;
    // Each call makes a new client without a cookie, so client().post(...) is a request from
    // somebody not signed in. The temporary has to be returned directly, because the
    // QNetworkAccessManager inside can be neither copied nor moved.
    ServiceClient client() const { return ServiceClient(_service.baseUrl()); }

private slots:
    // When this check fails Qt Test runs none of the test functions, so none of them works with an
    // empty base URL.
    void initTestCase() { QVERIFY2(_service.start(), qPrintable(_service.error())); }

    void registerConfirmSignInAndOut()
    {
        // The password is four spaces, the shortest length allowed, so this registration and the
        // later sign-in succeed only if passwords are kept untrimmed.
        ServiceClient ann = client();
        // The address is taken trimmed and in lower case, as the forms send it.
        const ServiceAnswer registered = ann.post(u"/api/auth/register"_s, {{"username", "ann"},
                                                                            {"password", "    "},
                                                                            {"email", " Ann@Example.COM "},
                                                                            {"display_name", "Аня"}});
        QCOMPARE(registered.json.value("ok"), true);
        QVERIFY(ann.cookie().isEmpty()); // registration does not sign in
        const QString code = ann.lastCode(u"ann@example.com"_s);
        QVERIFY(QRegularExpression(u"^\\d{6}$"_s).match(code).hasMatch());
        QVERIFY2(!_service.log().contains(code.toUtf8() + " ms"), "codes stay out of the request lines");

        // The wrong code is chosen after looking at the real one, so it cannot match by chance:
        // 000000 normally, 000001 if the real code is 000000.
        const QString wrong = code == u"000000"_s ? u"000001"_s : u"000000"_s;
        QCOMPARE(ann.post(u"/api/auth/verify"_s, {{"email", "ann@example.com"}, {"code", wrong}}).error(),
                 u"Неверный код"_s);
        // The password is right here, so the answer has to name the missing confirmation and not a
        // wrong password.
        QCOMPARE(ann.post(u"/api/auth/login"_s, {{"username", "ann"}, {"password", "    "}}).error(),
                 u"Почта не подтверждена: введите код из письма"_s);

        const ServiceAnswer verified =
            ann.post(u"/api/auth/verify"_s, {{"email", "ann@example.com"}, {"code", code}});
        QCOMPARE(verified.json.value("user").toObject().value("username"), u"ann"_s);
        QCOMPARE(verified.json.value("user").toObject().value("display_name"), u"Аня"_s);
        const QByteArray setCookie = verified.header("Set-Cookie");
        // The pattern asks for exactly 32 lower-case hex digits directly followed by the
        // attributes.
        QVERIFY2(
            QRegularExpression(u"^sid=[0-9a-f]{32}; "_s).match(QString::fromLatin1(setCookie)).hasMatch(),
            setCookie.constData());
        QVERIFY(setCookie.contains("HttpOnly"));
        QCOMPARE(ann.get(u"/api/auth/me"_s).json.value("user").toObject().value("username"), u"ann"_s);

        // Kept before signing out, because the answer to the logout may replace the client's
        // cookie. Sending the old value again shows that the session ended in the service and was
        // not just forgotten by the client.
        const QByteArray session = ann.cookie();
        QCOMPARE(ann.post(u"/api/auth/logout"_s, {}).json.value("ok"), true);
        ann.setCookie(session); // the old cookie, sent again, is no session any more
        QVERIFY(ann.get(u"/api/auth/me"_s).json.value("user").isNull());

        ServiceClient again = client();
        const ServiceAnswer login =
            again.post(u"/api/auth/login"_s, {{"username", "ANN"}, {"password", "    "}});
        QCOMPARE(login.json.value("user").toObject().value("username"), u"ann"_s);
        // Signing in opens a new session with a new id instead of reviving the one that was ended.
        QVERIFY(again.cookie() != session);
    }

    void refusedRegistrations_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QString taken = u"Это имя пользователя уже занято"_s;
        // A clash with an existing account is answered with 409, input that breaks a rule with
        // 400. The stored name is taken_name, so this row needs a comparison without case.
        QTest::newRow("name taken, other case")
            << QJsonObject{{"username", "TAKEN_NAME"}, {"password", "pass"}} << 409 << taken;
        QTest::newRow("address taken")
            << QJsonObject{{"username", "fresh1"}, {"password", "pass"}, {"email", "taken@example.com"}}
            << 409 << u"Эта почта уже используется"_s;
        // Four characters as sent but two once trimmed, which is below the minimum of three.
        QTest::newRow("name too short") << QJsonObject{{"username", " ab "}, {"password", "pass"}} << 400
                                        << u"Юзернейм: латиница, цифры и _, от 3 до 32 символов"_s;
        // Five characters, so the length is fine and only the spaces can be the reason for the
        // refusal.
        QTest::newRow("name with a space") << QJsonObject{{"username", "a b c"}, {"password", "pass"}} << 400
                                           << u"Юзернейм: латиница, цифры и _, от 3 до 32 символов"_s;
        QTest::newRow("password too short") << QJsonObject{{"username", "fresh2"}, {"password", "abc"}} << 400
                                            << u"Пароль должен быть не короче 4 символов"_s;
        QTest::newRow("address without a dot")
            << QJsonObject{{"username", "fresh3"}, {"password", "pass"}, {"email", "a@b"}} << 400
            << u"Некорректный адрес почты"_s;
        QTest::newRow("name of another type") << QJsonObject{{"username", 42}, {"password", "pass"}} << 400
                                              << u"Поле «username» должно быть строкой"_s;
    }
    void refusedRegistrations()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        static bool seeded = false;
        if (!seeded) {
            ServiceClient owner = client();
            QVERIFY(owner.signUpWithoutEmail(u"taken_name"_s));
            QVERIFY(client().signUp(u"taken"_s));
            seeded = true;
        }
        const ServiceAnswer answer = client().post(u"/api/auth/register"_s, body);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.error(), error);
    }

    void signIns_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error"); // empty: signed in
        const QString wrong = u"Неверное имя пользователя или пароль"_s;
        QTest::newRow("right") << u"bob"_s << u"right pass"_s << QString();
        QTest::newRow("name in another case") << u"BoB"_s << u"right pass"_s << QString();
        QTest::newRow("by e-mail address") << u"bob@example.com"_s << u"right pass"_s << QString();
        QTest::newRow("wrong password") << u"bob"_s << u"wrong pass"_s << wrong;
        // Passwords are compared exactly, unlike names, so one trailing space is enough for a
        // refusal.
        QTest::newRow("password with a space more") << u"bob"_s << u"right pass "_s << wrong;
        // An unknown name gets the same text as a wrong password, so the answer does not tell
        // which names exist.
        QTest::newRow("unknown name") << u"nobody"_s << u"right pass"_s << wrong;
        QTest::newRow("empty password") << u"bob"_s << QString() << u"Заполните все поля"_s;
    }
    void signIns()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, error);
        // Set up before the first row only, since bob can be registered just once.
        static bool seeded = false;
        if (!seeded) {
            QVERIFY(client().signUp(u"bob"_s, u"right pass"_s));
            seeded = true;
        }
        ServiceClient bob = client();
        const ServiceAnswer answer =
            bob.post(u"/api/auth/login"_s, {{"username", username}, {"password", password}});
        // error() is empty when the answer has no error, so this one comparison covers the
        // successful rows too. The two checks after it tie the cookie and a working session to the
        // same outcome.
        QCOMPARE(answer.error(), error);
        QCOMPARE(bob.cookie().startsWith("sid="), error.isEmpty());
        QCOMPARE(bob.get(u"/api/auth/me"_s).json.value("user").isObject(), error.isEmpty());
    }

    void codesRunOutAfterFiveWrongTries()
    {
        ServiceClient cat = client();
        cat.post(u"/api/auth/register"_s,
                 {{"username", "cat"}, {"password", "pass"}, {"email", "cat@example.com"}});
        const QString code = cat.lastCode(u"cat@example.com"_s);
        const QString wrong = code == u"111111"_s ? u"222222"_s : u"111111"_s;
        // All five wrong tries still get the ordinary message; the change shows on the sixth,
        // which is refused although its code is right.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(cat.post(u"/api/auth/verify"_s, {{"email", "cat@example.com"}, {"code", wrong}}).error(),
                     u"Неверный код"_s);
        QCOMPARE(cat.post(u"/api/auth/verify"_s, {{"email", "cat@example.com"}, {"code", code}}).error(),
                 u"Слишком много попыток, запросите новый код"_s);

        // A new code starts with tries of its own. The five failures so far stay below the ten a
        // minute allowed for an account, so that limit does not interfere here.
        QCOMPARE(cat.post(u"/api/auth/resend"_s, {{"email", "cat@example.com"}}).json.value("ok"), true);
        const QString fresh = cat.lastCode(u"cat@example.com"_s);
        QVERIFY(cat.post(u"/api/auth/verify"_s, {{"email", "cat@example.com"}, {"code", fresh}})
                    .json.value("user")
                    .isObject());
        QCOMPARE(cat.post(u"/api/auth/resend"_s, {{"email", "cat@example.com"}}).error(),
                 u"Почта уже подтверждена, войдите в аккаунт"_s);
        QCOMPARE(cat.post(u"/api/auth/resend"_s, {{"email", "ghost@example.com"}}).error(),
                 u"Аккаунт с такой почтой не найден"_s);
    }

    void anExpiredCodeIsRefused()
    {
        using namespace std::chrono_literals;
        // The lifetime of 900 seconds and the movable clock are start options, so the shared
        // service cannot be used.
        DevServiceProcess shortLived;
        QVERIFY2(shortLived.start({u"--dev-clock"_s, u"--code-ttl"_s, u"900"_s}),
                 qPrintable(shortLived.error()));
        ServiceClient dan(shortLived.baseUrl());
        dan.post(u"/api/auth/register"_s,
                 {{"username", "dan"}, {"password", "pass"}, {"email", "dan@example.com"}});
        const QString code = dan.lastCode(u"dan@example.com"_s);
        // One second more than the lifetime, without any real waiting.
        QVERIFY(dan.advanceClock(901s));
        QCOMPARE(dan.post(u"/api/auth/verify"_s, {{"email", "dan@example.com"}, {"code", code}}).error(),
                 u"Срок действия кода истёк, запросите новый"_s);
        // The new code is issued at the moved time and its lifetime counts from there, so it is
        // accepted at once.
        dan.post(u"/api/auth/resend"_s, {{"email", "dan@example.com"}});
        const QString fresh = dan.lastCode(u"dan@example.com"_s);
        QVERIFY(dan.post(u"/api/auth/verify"_s, {{"email", "dan@example.com"}, {"code", fresh}})
                    .json.value("user")
                    .isObject());
    }

    void withoutDevClockTheClockCannotBeMoved()
    {
        // The shared service was started without --dev-clock, and the path then answers like one
        // that does not exist.
        QCOMPARE(client().post(u"/dev/clock"_s, {{"advance_ms", 1000}}).status, 404);
    }

    void withoutDevelopmentMailCodesGoNowhere()
    {
        DevServiceProcess service;
        QVERIFY2(service.start({}, DevServiceProcess::Mail::None), qPrintable(service.error()));
        ServiceClient ivy(service.baseUrl());
        ivy.post(u"/api/auth/register"_s,
                 {{"username", "ivy"}, {"password", "pass"}, {"email", "ivy@example.com"}});
        // The same request serves the code when development mail is on; here the endpoint is
        // absent.
        QCOMPARE(ivy.get(u"/dev/last-code?email=ivy%40example.com"_s).status, 404);
        const QByteArray log = service.log();
        QVERIFY(log.contains("a confirmation code was issued for ivy@example.com"));
        // The log has to mention that a code was issued without showing it. The word boundaries
        // make only a number of exactly six digits count, not six digits within a longer one.
        QVERIFY2(!QRegularExpression(u"\\b\\d{6}\\b"_s).match(QString::fromUtf8(log)).hasMatch(),
                 log.constData());
    }

    // Going back from the code step to change the address registers the same name again.
    void anUnconfirmedNameCanBeRegisteredAgain()
    {
        ServiceClient eve = client();
        eve.post(u"/api/auth/register"_s,
                 {{"username", "eve"}, {"password", "pass"}, {"email", "typo@example.con"}});
        const ServiceAnswer again =
            eve.post(u"/api/auth/register"_s,
                     {{"username", "eve"}, {"password", "pass2"}, {"email", "eve@example.com"}});
        QCOMPARE(again.json.value("ok"), true);
        // The second registration replaced the first address, so this one is answered as unknown
        // and not as having a wrong code.
        QCOMPARE(eve.post(u"/api/auth/verify"_s,
                          {{"email", "typo@example.con"}, {"code", eve.lastCode(u"typo@example.con"_s)}})
                     .error(),
                 u"Аккаунт с такой почтой не найден"_s);
        QVERIFY(eve.post(u"/api/auth/verify"_s,
                         {{"email", "eve@example.com"}, {"code", eve.lastCode(u"eve@example.com"_s)}})
                    .json.value("user")
                    .isObject());
        // "pass2" came with the second registration, so the password was replaced along with the
        // address.
        QVERIFY(!eve.post(u"/api/auth/login"_s, {{"username", "eve"}, {"password", "pass2"}})
                     .json.contains("error"));
        // Once confirmed, the name is taken for good.
        QCOMPARE(client().post(u"/api/auth/register"_s, {{"username", "eve"}, {"password", "pass"}}).error(),
                 u"Это имя пользователя уже занято"_s);
    }

    void sessionsAreSeparate()
    {
        ServiceClient first = client();
        QVERIFY(first.signUpWithoutEmail(u"fay"_s));
        ServiceClient second = client();
        // "secret" is the default password of signUpWithoutEmail(). The second sign-in must not
        // end or take over the first session.
        second.post(u"/api/auth/login"_s, {{"username", "fay"}, {"password", "secret"}});
        QVERIFY(first.cookie() != second.cookie());
        first.post(u"/api/auth/logout"_s, {});
        QVERIFY(first.get(u"/api/auth/me"_s).json.value("user").isNull());
        QCOMPARE(second.get(u"/api/auth/me"_s).json.value("user").toObject().value("username"), u"fay"_s);

        // A well-formed id that no sign-in handed out counts as no session: the "me" endpoint
        // still answers, with a null user, while one that needs a user gives 401.
        ServiceClient forged = client();
        forged.setCookie("sid=00000000000000000000000000000000");
        QVERIFY(forged.get(u"/api/auth/me"_s).json.value("user").isNull());
        QCOMPARE(forged.get(u"/api/favorites"_s).status, 401);
    }

    void renaming()
    {
        ServiceClient gus = client();
        QVERIFY(gus.signUpWithoutEmail(u"gus"_s));
        QVERIFY(client().signUpWithoutEmail(u"hal"_s));
        // Names are unique without regard to case, when renaming as well as when registering.
        QCOMPARE(gus.post(u"/api/auth/username"_s, {{"username", "HAL"}}).error(),
                 u"Это имя пользователя уже занято"_s);
        QCOMPARE(gus.post(u"/api/auth/username"_s, {{"username", "g"}}).status, 400);
        // The new name is trimmed as at registration, and the answer carries the form that was
        // stored.
        QCOMPARE(gus.post(u"/api/auth/username"_s, {{"username", " gus_new "}})
                     .json.value("user")
                     .toObject()
                     .value("username"),
                 u"gus_new"_s);
        // The old name stops working at once, while the password stays the same under the new one.
        QCOMPARE(client().post(u"/api/auth/login"_s, {{"username", "gus"}, {"password", "secret"}}).status,
                 401);
        QVERIFY(!client()
                     .post(u"/api/auth/login"_s, {{"username", "gus_new"}, {"password", "secret"}})
                     .json.contains("error"));
        QCOMPARE(client().post(u"/api/auth/username"_s, {{"username", "someone"}}).status, 401);
    }

    // Failed sign-in attempts are limited to ten a minute per account and address, whichever way the
    // account is named (its name in any case, its address); after them even the right password is
    // refused from that address, while the owner signs in from another one. Other accounts are not
    // held up, and once the minute has passed the account is let in again.
    void signInAttemptsAreThrottledPerAccount()
    {
        using namespace std::chrono_literals;
        DevServiceProcess service;
        QVERIFY2(service.start({u"--dev-clock"_s}), qPrintable(service.error()));
        ServiceClient kim(service.baseUrl());
        QVERIFY(kim.signUp(u"kim"_s, u"right"_s)); // a right code and a right password: no failures
        QVERIFY(kim.post(u"/api/auth/login"_s, {{"username", "kim"}, {"password", "right"}})
                    .json.value("user")
                    .isObject());
        // Even rounds use the address and odd ones the name in capitals, five failures each.
        // Neither spelling reaches ten alone, so the refusal below shows that they are counted
        // together.
        for (int i = 0; i < 10; ++i) {
            const QString name = i % 2 ? u"KIM"_s : u"kim@example.com"_s;
            QCOMPARE(kim.post(u"/api/auth/login"_s, {{"username", name}, {"password", "wrong"}}).error(),
                     u"Неверное имя пользователя или пароль"_s);
        }
        const ServiceAnswer refused =
            kim.post(u"/api/auth/login"_s, {{"username", "kim"}, {"password", "right"}});
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.error(), throttled);
        const QJsonObject owner = signInFrom(u"127.0.0.2"_s, service.baseUrl(), "kim", "right");
        QCOMPARE(owner.value("user"_L1).toObject().value("username"_L1), u"kim"_s);
        QCOMPARE(signInFrom(u"127.0.0.2"_s, service.baseUrl(), "kim", "wrong").value("error"_L1),
                 u"Неверное имя пользователя или пароль"_s);

        // Signing up includes a code attempt from the very address that kim is held up on, and it
        // still goes through.
        QVERIFY(ServiceClient(service.baseUrl()).signUp(u"lee"_s));
        // Names without an account are counted as well, again without case: the eleventh try, in
        // capitals, meets the limit.
        for (int i = 0; i < 10; ++i)
            kim.post(u"/api/auth/login"_s, {{"username", "nobody"}, {"password", "guess"}});
        QCOMPARE(kim.post(u"/api/auth/login"_s, {{"username", "NOBODY"}, {"password", "guess"}}).error(),
                 throttled);

        QVERIFY(kim.advanceClock(60s));
        QVERIFY(kim.post(u"/api/auth/login"_s, {{"username", "kim"}, {"password", "right"}})
                    .json.value("user")
                    .isObject());
    }

    // Code attempts are limited the same way, across the codes sent: a fresh code does not bring
    // fresh attempts within the minute.
    void codeAttemptsAreThrottledPerAccount()
    {
        using namespace std::chrono_literals;
        DevServiceProcess service;
        QVERIFY2(service.start({u"--dev-clock"_s}), qPrintable(service.error()));
        ServiceClient mia(service.baseUrl());
        mia.post(u"/api/auth/register"_s,
                 {{"username", "mia"}, {"password", "pass"}, {"email", "mia@example.com"}});
        for (int i = 0; i < 10; ++i) {
            // A code stops working after five wrong tries, so a new one is needed before the sixth
            // to keep the ordinary message. Two codes with five failures each make the ten for the
            // account.
            if (i == 5)
                mia.post(u"/api/auth/resend"_s, {{"email", "mia@example.com"}});
            // Read again in every round, because the resend changes the code the wrong one must
            // differ from.
            const QString code = mia.lastCode(u"mia@example.com"_s);
            const QString wrong = code == u"111111"_s ? u"222222"_s : u"111111"_s;
            QCOMPARE(mia.post(u"/api/auth/verify"_s, {{"email", "mia@example.com"}, {"code", wrong}}).error(),
                     u"Неверный код"_s);
        }
        // This third code has no failed tries of its own, so only the limit for the account can
        // refuse it.
        mia.post(u"/api/auth/resend"_s, {{"email", "mia@example.com"}});
        const QString code = mia.lastCode(u"mia@example.com"_s);
        const ServiceAnswer refused =
            mia.post(u"/api/auth/verify"_s, {{"email", "mia@example.com"}, {"code", code}});
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.error(), throttled);

        QVERIFY(mia.advanceClock(60s));
        // The refused try did not use the code up: the same one is accepted once the minute has
        // passed.
        QVERIFY(mia.post(u"/api/auth/verify"_s, {{"email", "mia@example.com"}, {"code", code}})
                    .json.value("user")
                    .isObject());
    }

    // Attempts from one address are limited too, across accounts. Every client of this service is on
    // loopback, so that limit is the whole service's: it is an option, above the per-account limit by
    // default, and set low here.
    void attemptsAreThrottledPerAddress()
    {
        using namespace std::chrono_literals;
        DevServiceProcess service;
        QVERIFY2(service.start({u"--dev-clock"_s, u"--attempts-per-address"_s, u"3"_s}),
                 qPrintable(service.error()));
        ServiceClient one(service.baseUrl());
        // Each of these sign-ups contains one successful sign-in. Three of them fill the limit of
        // three, so successes count towards it as well as failures.
        for (const QString& name : {u"ona"_s, u"two"_s, u"tri"_s})
            QVERIFY(ServiceClient(service.baseUrl()).signUpWithoutEmail(name));
        // Registering is not counted as an attempt, so it still works now that the limit is
        // reached.
        QVERIFY(ServiceClient(service.baseUrl())
                    .post(u"/api/auth/register"_s, {{"username", "far"}, {"password", "secret"}})
                    .json.value("ok")
                    .toBool());
        // The fourth attempt from this address, with a right password and for an account that has
        // not been tried before.
        const ServiceAnswer refused =
            one.post(u"/api/auth/login"_s, {{"username", "far"}, {"password", "secret"}});
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.error(), throttled);
        // Code attempts share the count with sign-ins.
        QCOMPARE(one.post(u"/api/auth/verify"_s, {{"email", "x@example.com"}, {"code", "123456"}}).error(),
                 throttled);

        QVERIFY(one.advanceClock(60s));
        QVERIFY(one.post(u"/api/auth/login"_s, {{"username", "far"}, {"password", "secret"}})
                    .json.value("user")
                    .isObject());
    }
};

// This main() makes a QCoreApplication, which the network replies need for their events, and no
// GUI. The .moc file is included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDevServiceAccounts)
#include "tst_devservice_accounts.moc"
