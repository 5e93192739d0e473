// The service client's transport and session: headers, cookies and their origin, the stored
// cookie, answer decoding, time-outs, dropped connections, the session check and sign-out.

#include "ClientHarness.h"
#include "FixtureTestCase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = ServiceError::Kind;

// A test-data column holds its cells by meta type, so both types are declared to Qt here;
// addColumn and QFETCH below use them as column types.
Q_DECLARE_METATYPE(HttpFixture::Answer)
Q_DECLARE_METATYPE(ClientHarness::Setup)

namespace {
// One valid track, so that the popular call in the cookie test gets an ordinary answer and only
// the Set-Cookie header beside it matters.
const QByteArray popularTracks = R"({"tracks":[{"id":"1","title":"One","artist":"A"}]})";

QString originOf(const HttpFixture& server)
{
    return u"http://127.0.0.1:%1"_s.arg(server.port());
}

// Starts from a JSON answer and appends the cookies behind the headers that are there already.
// aCookieIsCapturedFromAnyAnswer_data relies on this order: it reaches the content type as the
// first header.
HttpFixture::Answer withCookie(QByteArray body, QList<QByteArray> setCookies, int status = 200)
{
    HttpFixture::Answer answer = HttpFixture::Answer::json(std::move(body), status);
    // One header line for each cookie, in the order given, because the client is expected to keep
    // the first one. The loop takes references so that the values can be moved out of the by-value
    // list.
    for (QByteArray& value : setCookies)
        answer.headers.append({"Set-Cookie", std::move(value)});
    return answer;
}
} // namespace

// Each test scripts answers by path on the fixture's local server, runs the real client against
// it, and then reads three places: the requests the server recorded, the session in memory, and
// the cookie in the store.
class TestApiSession : public FixtureTestCase
{
    Q_OBJECT

    std::unique_ptr<ClientHarness> client(ClientHarness::Setup setup = {})
    {
        // The store's path is fixed within the fixture's folder, so two clients made in one test
        // would share one store file. Each test here makes one.
        return std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(), setup);
    }
    // A client that holds the session "sid=abc" of the fixture, kept in the key-value store.
    std::unique_ptr<ClientHarness> signedInClient()
    {
        // The cookie is stored together with the fixture's own origin. Without a matching origin
        // the client would hold it back, as aCookieOfUnknownOriginIsNeverSent shows, and the tests
        // that expect "sid=abc" would fail.
        auto c = client(ClientHarness::Setup().stored(u"sid=abc"_s, originOf(*_server)));
        c->signIn();
        return c;
    }

private slots:
    // Qt Test calls init() and cleanup() around every data row, not once for a whole test. The
    // exact request counts below rely on each row starting with a fresh record.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // The content type tells the rows apart, since the upload is a POST as well. An upload names
    // the type of its image instead of JSON.
    void headersGoWithEveryRequest_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("GET") << QByteArray("GET") << QByteArray("application/json");
        QTest::newRow("POST") << QByteArray("POST") << QByteArray("application/json; charset=utf-8");
        QTest::newRow("upload") << QByteArray("POST") << QByteArray("image/png");
    }
    void headersGoWithEveryRequest()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, contentType);
        auto c = signedInClient();
        // The content type has to be looked at before the method: the upload row is also a POST
        // and would otherwise end up in toggleFavorite.
        if (contentType == "image/png")
            await(c->api->uploadAvatar("\x89PNG", u"image/png"_s));
        else if (method == "POST")
            QCoro::waitFor(c->api->toggleFavorite(Track(u"1"_s, u"t"_s, u"a"_s, {}, {}, {}, 0)));
        else
            QCoro::waitFor(c->api->getPopular());

        // Exactly one request means that the client sends nothing ahead of the real call. The
        // check also guards first(), which must not be called on an empty list.
        QCOMPARE(_server->requests().size(), 1);
        const HttpFixture::Request& request = _server->requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.header("Content-Type"), contentType);
        QCOMPARE(request.header("Cookie"), QByteArray("sid=abc"));
    }

    void withoutASessionNoCookieGoesOut()
    {
        auto c = client();
        QCoro::waitFor(c->api->getPopular());
        QCOMPARE(_server->requests().size(), 1);
        QVERIFY(_server->requests().first().header("Cookie").isEmpty());
    }

    void theLatestCookieWinsInMemoryAndInTheStore_data()
    {
        QTest::addColumn<bool>("keyring");
        QTest::newRow("key-value store (no credential store)") << false;
        QTest::newRow("credential store") << true;
    }
    // Three calls show the replacement step by step. The login answer brings a=1, so the popular
    // request carries a=1; its answer brings b=2, so the wave request carries b=2. The recorded
    // requests have the indexes 0, 1 and 2 in that order.
    void theLatestCookieWinsInMemoryAndInTheStore()
    {
        QFETCH(bool, keyring);
        auto c = client(keyring ? ClientHarness::Setup().keyring() : ClientHarness::Setup());
        // Only the part before the first semicolon is the cookie: "a=1; Path=/" must come back as
        // "a=1".
        _server->script("/api/auth/login", withCookie("{}", {"a=1; Path=/"}));
        _server->script("/api/popular", withCookie(popularTracks, {"b=2"}));
        await(c->api->login(u"ann"_s, u"pw"_s));
        QCoro::waitFor(c->api->getPopular());
        QCoro::waitFor(c->api->getWave(false));
        QCOMPARE(_server->requests().at(1).header("Cookie"), QByteArray("a=1"));
        QCOMPARE(_server->requests().at(2).header("Cookie"), QByteArray("b=2"));

        // The store is read only after this wait, because the cookie may reach it later than the
        // call that brought it has returned.
        QCoro::waitFor(c->api->cookieSettled());
        // The origin is kept in the plain store in both rows. It is not a secret, and the cookie
        // could not be matched to a service at the next start without it.
        QCOMPARE(c->storedOrigin(), originOf(*_server));
        if (keyring) {
            QCOMPARE(c->keyringCookie(), u"b=2"_s);
            QCOMPARE(c->storedCookie(), std::nullopt); // a secret stays out of the plain store
        } else {
            QCOMPARE(c->storedCookie(), u"b=2"_s);
        }
    }

    // Each row gives one answer and the cookie that the following request must carry. "; Path=/"
    // has nothing before its semicolon, so it must not wipe out the stored "sid=old".
    void aCookieIsCapturedFromAnyAnswer_data()
    {
        QTest::addColumn<HttpFixture::Answer>("answer");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("several Set-Cookie headers: the first")
            << withCookie("{}", {"sid=one; Path=/; HttpOnly", "other=two"}) << QByteArray("sid=one");
        QTest::newRow("an error status")
            << withCookie(R"({"error":"x"})", {"sid=err"}, 500) << QByteArray("sid=err");
        HttpFixture::Answer html = withCookie("<html>", {"sid=html"}, 502);
        // withCookie() builds a JSON answer, so the content type is overwritten here to make the
        // body fail for its type as well as for its text.
        html.headers.first().second = "text/html";
        QTest::newRow("a body that fails the call") << html << QByteArray("sid=html");
        QTest::newRow("no cookie: the old one stays")
            << HttpFixture::Answer::json("{}") << QByteArray("sid=old");
        QTest::newRow("an empty value is not a cookie")
            << withCookie("{}", {"; Path=/"}) << QByteArray("sid=old");
    }
    void aCookieIsCapturedFromAnyAnswer()
    {
        QFETCH(HttpFixture::Answer, answer);
        QFETCH(QByteArray, kept);
        // The old cookie is the baseline: a row that captures nothing must send "sid=old" again,
        // so losing the session would be noticed as well as missing a new cookie.
        auto c = client(ClientHarness::Setup().stored(u"sid=old"_s, originOf(*_server)));
        _server->script("/api/friends", answer);
        // The same call runs twice. The first one receives the scripted answer and may fail, so
        // its outcome is ignored; the cookie of the second request, index 1, shows what was kept.
        await(c->api->getFriends());
        await(c->api->getFriends());
        QCOMPARE(_server->requests().at(1).header("Cookie"), kept);
    }

    void theCookieGoesOnlyToTheOriginThatSetIt()
    {
        auto c = signedInClient();
        // A second server on a port of its own stands for a foreign service. Its list of recorded
        // requests proves whether anything was sent there.
        HttpFixture other;
        // A redirect is an answer, not followed: the cookie never travels with it.
        HttpFixture::Answer redirect;
        redirect.status = 302;
        redirect.headers = {{"Location", (other.baseUrl() + u"/api/popular"_s).toLatin1()}};
        _server->script("/api/popular", redirect);
        CapturedOutput output;
        // getPopular() is a quiet operation: a 302 that is not followed gives no usable list, so
        // the result is empty and nothing is raised.
        QCOMPARE(QCoro::waitFor(c->api->getPopular()).size(), 0);
        QCOMPARE(other.requests().size(), 0);

        // The harness's base URL changes while the client lives. A plain request to the new
        // address goes out without the cookie but leaves the session alone; only checkSession()
        // gives it up, as the next test shows.
        c->base = other.baseUrl();
        QCoro::waitFor(c->api->getWave(false));
        QCOMPARE(other.requests().size(), 1);
        QVERIFY(other.requests().first().header("Cookie").isEmpty());
        QVERIFY(c->api->hasSession()); // still the first service's session

        // Same host, other port: another origin as well.
        c->base = u"http://localhost:%1"_s.arg(_server->port());
        // The port is still that of _server and the request arrives there; only the host is
        // spelled localhost instead of 127.0.0.1. Origins therefore differ by host name even when
        // both names lead to the same machine.
        QCoro::waitFor(c->api->getWave(false));
        QVERIFY(_server->requests().last().header("Cookie").isEmpty());
    }

    // checkSession() decides this without asking either server: the cookie belongs to another
    // origin, so it cannot confirm anything at the new one. Memory, signed-in state and store are
    // all cleared, the stored origin too.
    void aChangedBaseUrlStartsWithoutASession()
    {
        auto c = signedInClient();
        HttpFixture other;
        c->base = other.baseUrl();
        QCOMPARE(QCoro::waitFor(c->api->checkSession()), false);
        QCOMPARE(other.requests().size(), 0);
        QCOMPARE(_server->requests().size(), 0);
        QVERIFY(!c->api->hasSession());
        QVERIFY(!c->shared.session.isLoggedIn());
        QCoro::waitFor(c->api->cookieSettled());
        QCOMPARE(c->storedCookie(), std::nullopt);
        QCOMPARE(c->storedOrigin(), std::nullopt);
    }

    void aCookieOfUnknownOriginIsNeverSent()
    {
        // A cookie is stored but no origin beside it. It can be matched to no service, so requests
        // go without it.
        auto c = client(ClientHarness::Setup().stored(u"sid=abc"_s, std::nullopt));
        c->signIn();
        QCoro::waitFor(c->api->getPopular());
        QVERIFY(_server->requests().first().header("Cookie").isEmpty());
        // Here the signed-in flag is cleared, unlike in checkSessionWithoutACookieAsksNothing. The
        // difference is that a cookie was stored but cannot be used, while there none exists at
        // all.
        QCOMPARE(QCoro::waitFor(c->api->checkSession()), false);
        QVERIFY(!c->shared.session.isLoggedIn());
    }

    void theFirstRequestWaitsForTheStoredCookie_data()
    {
        QTest::addColumn<ClientHarness::Setup>("setup");
        // Qt Test runs a _data function before init() of its rows, so the server's port is not
        // known yet. The "%1" stays in the text until the test body fills it in.
        const QString origin = u"http://127.0.0.1:%1"_s; // completed with the port below
        QTest::newRow("key-value store") << ClientHarness::Setup().stored(u"sid=abc"_s, origin);
        // The origin lies in the plain store and the cookie in the credential store, which answers
        // only after 200 ms. That leaves ample time for a client that does not wait to send its
        // request without a cookie.
        QTest::newRow("slow credential store") << ClientHarness::Setup()
                                                      .stored(std::nullopt, origin)
                                                      .keyring(u"sid=abc"_s, std::chrono::milliseconds(200));
    }
    void theFirstRequestWaitsForTheStoredCookie()
    {
        QFETCH(ClientHarness::Setup, setup);
        setup.storedOrigin = setup.storedOrigin->arg(_server->port());
        auto c = client(setup);
        // Asked for at once, before the store has been read.
        QCoro::waitFor(c->api->getPopular());
        // A count of one also rules out a first attempt without the cookie that is repeated once
        // the store has been read.
        QCOMPARE(_server->requests().size(), 1);
        QCOMPARE(_server->requests().first().header("Cookie"), QByteArray("sid=abc"));
    }

    // At start the client finds the cookie in the plain store while a credential store is
    // available. The cookie has to change places without being lost: it is removed from the plain
    // store, the origin stays there, and the session remains usable in memory.
    void aCookieLeftInThePlainStoreMovesToTheCredentialStore()
    {
        auto c = client(ClientHarness::Setup().stored(u"sid=abc"_s, originOf(*_server)).keyring());
        c->waitReady();
        QCoro::waitFor(c->api->cookieSettled());
        QCOMPARE(c->keyringCookie(), u"sid=abc"_s);
        QCOMPARE(c->storedCookie(), std::nullopt);
        QCOMPARE(c->storedOrigin(), originOf(*_server));
        QVERIFY(c->api->hasSession());
    }

    // The charset is chosen in steps: a named charset wins, JSON types without one are UTF-8,
    // everything else is Latin-1. The HTTP status does not decide between answer and failure; a
    // body that decodes to a JSON object is an answer even with 404 or 500.
    void answersAreDecoded_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("name"); // the answer's "name", or empty when the call fails

        // The letter "ë" is the two bytes C3 AB in UTF-8 and the single byte EB in Latin-1, so a
        // wrong choice of charset shows in the name.
        const QByteArray utf8 = QString(uR"({"name":"Zoë"})"_s).toUtf8();
        const QByteArray latin1 = QString(uR"({"name":"Zoë"})"_s).toLatin1();
        QTest::newRow("JSON without charset is UTF-8")
            << QByteArray("application/json") << utf8 << 200 << u"Zoë"_s;
        QTest::newRow("+json type is JSON")
            << QByteArray("application/problem+json") << utf8 << 200 << u"Zoë"_s;
        QTest::newRow("named UTF-8, quoted")
            << QByteArray("text/html; charset=\"UTF-8\"") << utf8 << 200 << u"Zoë"_s;
        QTest::newRow("named Latin-1")
            << QByteArray("application/json;charset=ISO-8859-1") << latin1 << 200 << u"Zoë"_s;
        QTest::newRow("other type without charset is Latin-1")
            << QByteArray("text/plain") << latin1 << 200 << u"Zoë"_s;
        // Read as Latin-1, C3 becomes "Ã" and AB becomes "«". The garbled name is the expected
        // result here and proves that the client does not guess UTF-8 from the bytes.
        QTest::newRow("UTF-8 bytes under a type without charset read as Latin-1")
            << QByteArray("text/plain") << utf8 << 200 << u"ZoÃ«"_s;
        QTest::newRow("no content type is Latin-1") << QByteArray() << latin1 << 200 << u"Zoë"_s;
        // {"name":"Zoë"} has 14 characters of two bytes each, so 28 bytes go out without the
        // literal's terminator. The bytes are in the machine's own order, which matches the named
        // utf-16le on a little-endian machine.
        QTest::newRow("named UTF-16")
            << QByteArray("application/json; charset=utf-16le")
            << QByteArray(reinterpret_cast<const char*>(u"{\"name\":\"Zoë\"}"), 14 * 2) << 200 << u"Zoë"_s;
        QTest::newRow("500 with an object is an answer")
            << QByteArray("application/json") << QByteArray(R"({"name":"x","error":"x"})") << 500 << u"x"_s;
        QTest::newRow("404 with an object is an answer")
            << QByteArray("application/json") << QByteArray(R"({"name":"n"})") << 404 << u"n"_s;
        QTest::newRow("502 with HTML fails")
            << QByteArray("text/html") << QByteArray("<html>Bad gateway</html>") << 502 << QString();
        QTest::newRow("a JSON array fails")
            << QByteArray("application/json") << QByteArray("[1]") << 200 << QString();
        QTest::newRow("a JSON text fails")
            << QByteArray("application/json") << QByteArray("\"x\"") << 200 << QString();
        QTest::newRow("an empty body fails")
            << QByteArray("application/json") << QByteArray() << 200 << QString();
        // The byte FF cannot occur in UTF-8. A decoder that put a replacement character in its
        // place would yield a name, so the row demands a strict one.
        QTest::newRow("invalid UTF-8 fails")
            << QByteArray("application/json") << QByteArray("{\"name\":\"\xff\"}") << 200 << QString();
        QTest::newRow("an unknown charset fails")
            << QByteArray("application/json; charset=x-unknown") << utf8 << 200 << QString();
    }
    void answersAreDecoded()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, name);
        HttpFixture::Answer answer;
        answer.status = status;
        // The header is set only when the row names a type; an empty value would not be the same
        // case as a missing header.
        if (!contentType.isEmpty())
            answer.headers = {{"Content-Type", contentType}};
        answer.body = body;
        _server->script("/api/friends", answer);
        auto c = client();

        const auto outcome = await(c->api->getFriends());
        if (name.isEmpty()) {
            // All failing rows are the fault of the answer, not of the connection, so they share
            // one kind whatever the status was.
            QCOMPARE(outcome.failure, Kind::InvalidAnswer);
        } else {
            QVERIFY2(outcome.value, qPrintable(outcome.message));
            QCOMPARE(outcome.value->value("name"_L1).toString(), name);
        }
    }

    void transportFailuresRaise_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("dropped connection") << u"drop"_s;
        QTest::newRow("connection closed mid-body") << u"truncate"_s;
        QTest::newRow("nobody listening") << u"closed"_s;
    }
    void transportFailuresRaise()
    {
        QFETCH(QString, how);
        HttpFixture::Answer answer = HttpFixture::Answer::json(R"({"friends":[]})");
        if (how == "drop"_L1)
            answer.drop = true;
        auto c = client();
        if (how == "truncate"_L1) {
            // The header promises 100 bytes but the body has 14, and the connection closes after
            // them. The part received is a complete JSON object, so only the length shows that
            // something is missing.
            answer.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("100")));
            answer.closeDelimited = true;
        }
        if (how == "closed"_L1) {
            // The inner server lives just long enough to yield a port that was free a moment ago.
            // After the block the connection is refused there.
            HttpFixture gone;
            c->base = gone.baseUrl();
        } // `gone` no longer listens
        // A default answer and not a scripted path, because two different calls follow and both
        // must meet the same failure.
        _server->setDefaultAnswer(answer);

        CapturedOutput output;
        const auto outcome = await(c->api->getFriends());
        QCOMPARE(outcome.failure, Kind::Connection);
        // A quiet operation turns the same failure into an empty result and one line.
        QCOMPARE(QCoro::waitFor(c->api->getFavorites()), std::nullopt);
        // The filter picks out the line of getFavorites, so that output from the getFriends call
        // before it does not count.
        QCOMPARE(CapturedOutput::of("sonvira.api").filter(u"getFavorites error: "_s).size(), 1);
    }

    void eachRequestKindHasItsOwnTimeout_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ownTimeoutShort");
        for (const char* kind : {"generic GET", "generic POST", "lyrics", "avatar upload", "banner upload"}) {
            QTest::addRow("%s times out by its own limit", kind) << QString::fromLatin1(kind) << true;
            QTest::addRow("%s is not cut by the others' limits", kind) << QString::fromLatin1(kind) << false;
        }
    }
    // The delay of 600 ms lies between the two limits, so each row separates right from wrong.
    // With the kind's own limit at 100 ms the call must fail although the others allow 20 s; with
    // its own at 20 s it must succeed although the others would cut it at 100 ms.
    void eachRequestKindHasItsOwnTimeout()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ownTimeoutShort);
        // Every answer comes after 600 ms; the limit under test is 100 ms or 20 s, all others the opposite.
        const int shortMs = 100, longMs = 20'000;
        const int own = ownTimeoutShort ? shortMs : longMs, others = ownTimeoutShort ? longMs : shortMs;
        // All four limits start with the value for the others, then the one under test is
        // overwritten. GET and POST share the generic limit.
        ServiceTimeouts timeouts{others, others, others, others};
        if (kind.startsWith("generic"_L1))
            timeouts.generic = own;
        else if (kind == "lyrics"_L1)
            timeouts.lyrics = own;
        else if (kind == "avatar upload"_L1)
            timeouts.avatarUpload = own;
        else
            timeouts.bannerUpload = own;
        HttpFixture::Answer slow = HttpFixture::Answer::json("{}");
        slow.delayMs = 600;
        _server->setDefaultAnswer(slow);
        auto c = client(ClientHarness::Setup().limits(timeouts));

        CapturedOutput output;
        std::optional<Kind> failure;
        if (kind == "generic GET"_L1)
            failure = await(c->api->getFriends()).failure;
        else if (kind == "generic POST"_L1)
            failure = await(c->api->friendRequest(u"bob"_s)).failure;
        else if (kind == "avatar upload"_L1)
            failure = await(c->api->uploadAvatar("img", u"image/jpeg"_s)).failure;
        else if (kind == "banner upload"_L1)
            failure = await(c->api->uploadBanner("img", u"image/jpeg"_s)).failure;
        else if (!QCoro::waitFor(c->api->getLyrics(u"Artist"_s, u"Song"_s)))
            failure = Kind::Timeout;

        QCOMPARE(failure.has_value(), ownTimeoutShort);
        if (ownTimeoutShort && kind != "lyrics"_L1)
            QCOMPARE(*failure, Kind::Timeout);
        if (ownTimeoutShort && kind == "lyrics"_L1)
            QCOMPARE(CapturedOutput::of("sonvira.api"),
                     QStringList{u"getLyrics timeout for Artist - Song"_s});
    }

    void checkSessionWithoutACookieAsksNothing()
    {
        auto c = client();
        c->signIn(); // a saved signed-in flag without a cookie stays as it is
        QCOMPARE(QCoro::waitFor(c->api->checkSession()), false);
        QCOMPARE(_server->requests().size(), 0);
        QVERIFY(c->shared.session.isLoggedIn());
    }

    // "confirmed" and "sessionKept" differ on purpose. Only an answer that names no user ends the
    // session; when no usable answer comes, the check returns false but cookie, flag and name
    // stay.
    void checkSession_data()
    {
        QTest::addColumn<HttpFixture::Answer>("answer");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("sessionKept");
        QTest::addColumn<QString>("username"); // of the session afterwards
        QTest::newRow("a user") << HttpFixture::Answer::json(R"({"user":{"username":"bob"}})") << true << true
                                << u"bob"_s;
        // A user object without a name still confirms the session. The old name "ann" is then
        // dropped, not kept, since it is no longer what the service says.
        QTest::newRow("a user without a name")
            << HttpFixture::Answer::json(R"({"user":{}})") << true << true << QString();
        QTest::newRow("no user: signed out")
            << HttpFixture::Answer::json(R"({"user":null})") << false << false << QString();
        QTest::newRow("a refusal: signed out")
            << HttpFixture::Answer::json(R"({"error":"unauthorized"})", 401) << false << false << QString();
        HttpFixture::Answer drop;
        drop.drop = true;
        QTest::newRow("unreachable: all kept") << drop << false << true << u"ann"_s;
        QTest::newRow("not JSON: all kept")
            << HttpFixture::Answer::json("<html>", 502) << false << true << u"ann"_s;
    }
    void checkSession()
    {
        QFETCH(HttpFixture::Answer, answer);
        QFETCH(bool, confirmed);
        QFETCH(bool, sessionKept);
        QFETCH(QString, username);
        _server->script("GET", "/api/auth/me", answer);
        auto c = signedInClient();

        QCOMPARE(QCoro::waitFor(c->api->checkSession()), confirmed);
        QCOMPARE(_server->requests().first().header("Cookie"), QByteArray("sid=abc"));
        QCOMPARE(c->api->hasSession(), sessionKept);
        QCOMPARE(c->shared.session.isLoggedIn(), sessionKept);
        QCOMPARE(c->shared.session.username().value_or(QString()), username);
        // Dropping the cookie must reach the store as well, or the next start would bring the
        // ended session back.
        QCoro::waitFor(c->api->cookieSettled());
        QCOMPARE(c->storedCookie(), sessionKept ? std::optional(u"sid=abc"_s) : std::nullopt);
    }

    void logoutAlwaysSignsOutLocally_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("service reached") << true;
        QTest::newRow("service unreachable") << false;
    }
    void logoutAlwaysSignsOutLocally()
    {
        QFETCH(bool, reachable);
        HttpFixture::Answer answer = HttpFixture::Answer::json(R"({"ok":true})");
        // A dropped request is still recorded by the server, so the method and body of the logout
        // call can be checked in both rows.
        answer.drop = !reachable;
        _server->script("/api/auth/logout", answer);
        auto c = client(ClientHarness::Setup().keyring(u"sid=abc"_s));
        c->signIn();
        QCoro::waitFor(c->api->logout());

        QCOMPARE(_server->requests().first().method, QByteArray("POST"));
        QCOMPARE(_server->requests().first().body, QByteArray("{}"));
        QVERIFY(!c->api->hasSession());
        QVERIFY(!c->shared.session.isLoggedIn());
        QCOMPARE(c->shared.session.username(), std::nullopt);
        // Both places are checked after the wait: the credential store that held the cookie, and
        // the plain store, where it must not turn up either.
        QCoro::waitFor(c->api->cookieSettled());
        QCOMPARE(c->keyringCookie(), std::nullopt);
        QCOMPARE(c->storedCookie(), std::nullopt);

        // Only the logout path is scripted to drop, so this request gets through in both rows and
        // shows that the cookie has left memory too.
        QCoro::waitFor(c->api->getPopular());
        QVERIFY(_server->requests().last().header("Cookie").isEmpty());
    }

    // A refusal is an "error" member that is not null, whatever its type: null passes as accepted,
    // while the number 1 refuses. The client starts signed out, so "rename accepted" also shows
    // that a successful rename sets the flag and the new name by itself.
    void signInSetsTheSessionOnlyWhenAccepted_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("username");
        QTest::newRow("login accepted") << u"login"_s << QByteArray(R"({"ok":true})") << true << u"ann"_s;
        QTest::newRow("login with error null")
            << u"login"_s << QByteArray(R"({"error":null})") << true << u"ann"_s;
        QTest::newRow("login refused")
            << u"login"_s << QByteArray(R"({"error":"Неверный пароль"})") << false << QString();
        QTest::newRow("verify accepted")
            << u"verify"_s << QByteArray(R"({"user":{"username":"zoe"}})") << true << u"zoe"_s;
        QTest::newRow("verify without user")
            << u"verify"_s << QByteArray(R"({"ok":true})") << true << QString();
        QTest::newRow("verify refused")
            << u"verify"_s << QByteArray(R"({"error":"bad code"})") << false << QString();
        QTest::newRow("rename accepted") << u"rename"_s << QByteArray("{}") << true << u"newname"_s;
        QTest::newRow("rename refused") << u"rename"_s << QByteArray(R"({"error":1})") << false << QString();
        QTest::newRow("register never signs in") << u"register"_s << QByteArray("{}") << false << QString();
    }
    void signInSetsTheSessionOnlyWhenAccepted()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, answer);
        QFETCH(bool, signedIn);
        QFETCH(QString, username);
        _server->setDefaultAnswer(HttpFixture::Answer::json(answer));
        auto c = client();
        // Start-up has to be over before the spy is attached, so that it counts only what the
        // operation itself causes.
        c->waitReady();
        QSignalSpy cleared(&c->shared.session, &SessionState::userStateCleared);

        Outcome<QJsonObject> outcome;
        if (operation == "login"_L1)
            outcome = await(c->api->login(u"ann"_s, u"pw"_s));
        else if (operation == "verify"_L1)
            outcome = await(c->api->verifyEmail(u"a@b.c"_s, u"123456"_s));
        else if (operation == "rename"_L1)
            outcome = await(c->api->changeUsername(u"newname"_s));
        else
            outcome = await(c->api->registerUser(u"ann"_s, u"pw"_s));

        // Refused rows must have a value too: a refusal is an answer handed to the caller
        // unchanged, and only the session state tells it from an accepted one.
        QVERIFY2(outcome.value, qPrintable(outcome.message));
        QCOMPARE(outcome.value->toVariantMap(), QJsonDocument::fromJson(answer).object().toVariantMap());
        QCOMPARE(c->shared.session.isLoggedIn(), signedIn);
        QCOMPARE(c->shared.session.username().value_or(QString()), username);
        // A new sign-in drops the user state before it (the queue, the likes); a rename keeps it.
        QCOMPARE(cleared.count(), signedIn && operation != "rename"_L1 ? 1 : 0);
    }

    void noSecretReachesTheOutput()
    {
        // Every path answers with a 502, an HTML body and a new cookie, so each call below takes
        // its failure path, where log lines are written.
        _server->setDefaultAnswer(withCookie("<html>", {"sid=fresh-secret; Path=/"}, 502));
        auto c = client(ClientHarness::Setup().stored(u"sid=stored-secret"_s, originOf(*_server)));
        c->signIn();
        CapturedOutput output;
        QCoro::waitFor(c->api->getPopular());
        // Every secret passed in or received contains the word "secret": stored cookie, new
        // cookie, password, code and token. One search therefore covers them all.
        await(c->api->login(u"ann"_s, u"pass-secret"_s));
        await(c->api->verifyEmail(u"a@b.c"_s, u"code-secret"_s));
        await(c->api->startYandexImport(u"token-secret"_s));
        QCoro::waitFor(c->api->checkSession());
        QCoro::waitFor(c->api->logout());
        // Without any output the loop below would pass without having checked a line.
        QVERIFY(!CapturedOutput::lines().isEmpty());
        for (const QString& line : CapturedOutput::lines())
            QVERIFY2(!line.contains(u"secret"_s), qPrintable(line));
    }
};

// QTEST_MAIN provides the application object whose event loop QCoro::waitFor needs. The class with
// Q_OBJECT is defined in a .cpp, so its moc code is included after it.
QTEST_MAIN(TestApiSession)
#include "tst_apisession.moc"
