// The service operations: the exact request of each, and how each reads its answer or failure.

#include "ClientHarness.h"
#include "FixtureTestCase.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using Kind = ServiceError::Kind;
using Call = std::function<void(ApiService&)>;

// Qt Test keeps table values in QVariant, so the types used as columns below have to be known to
// the meta-type system.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(HttpFixture::Answer)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {
// The two lengths agree: "3:35" is 3 × 60 + 35 = 215 seconds. The id "7" is one the service can
// share, unlike that of music on the device.
const Track song(u"7"_s, u"Song"_s, u"Artist"_s, std::nullopt, u"/api/stream/7"_s, u"3:35"_s, 215);
// The track part comes from Track::toJson itself, so rows that use this body check the "track"
// wrapper around it and not the spelling of the track's own fields.
const QByteArray songBody = "{\"track\":" + song.toJson().toJson() + "}";

// Runs an operation to its end, whatever it returns or raises.
template <typename T> void run(QCoro::Task<T> task)
{
    // await turns a raised failure into an outcome with a value, a failure kind and a message.
    // Here the outcome is dropped, so a row can go on to check its request even when the default
    // answer does not suit the operation.
    await(std::move(task));
}
// Operations without a result pick this overload, because a plain function is preferred to a
// template that matches equally well.
void run(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}
} // namespace

// Each test sets what the server answers, runs one or more operations to their end through a real
// client, and then checks the result together with the requests received or the lines logged.
// Operations fall into groups by how they report failure: an empty list with a log line, an empty
// optional with or without one, or a raised error.
class TestApiOperations : public FixtureTestCase
{
    Q_OBJECT


    std::unique_ptr<ClientHarness> client()
    {
        return std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(),
                                               ClientHarness::Setup{});
    }
    // The answer stays in force until it is replaced, so a test can call this again between
    // operations. Where a fetched column is also named answer, the call needs this-> to reach the
    // method.
    void answer(const QByteArray& body, int status = 200)
    {
        _server->setDefaultAnswer(HttpFixture::Answer::json(body, status));
    }
    // A gateway's HTML page instead of JSON. Operations that raise report it as InvalidAnswer,
    // whereas a JSON object with an error status, such as 404, is still read as an answer.
    static HttpFixture::Answer broken()
    {
        HttpFixture::Answer html;
        html.status = 502;
        html.headers = {{"Content-Type", "text/html"}};
        html.body = "<html>";
        return html;
    }

private slots:
    // Qt Test runs init and cleanup around each data row, and the request counts below rely on
    // that: a row that expects one request must not see those of the row before.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Targets and bodies are compared byte for byte, so a row fixes the percent-encoding, the
    // order of query parameters and JSON members, and the spacing.
    void eachOperationSendsItsRequest_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        // Requests without a body are expected to carry the plain type, and those with a JSON body
        // the one that names the charset. Image uploads carry the type given by the caller.
        const QByteArray json = "application/json", jsonBody = "application/json; charset=utf-8";
        auto row = [](const char* name, Call call, const char* method, const QByteArray& target,
                      const QByteArray& body, const QByteArray& type) {
            // The method is converted here because Qt Test would store a plain character pointer
            // as a QString, which does not match the QByteArray column.
            QTest::newRow(name) << call << QByteArray(method) << target << body << type;
        };

        row(
            "getPopular", [](ApiService& a) { run(a.getPopular()); }, "GET", "/api/popular?limit=50", {},
            json);
        row(
            "getWave", [](ApiService& a) { run(a.getWave(false)); }, "GET", "/api/wave", {}, json);
        row(
            "getWave refresh", [](ApiService& a) { run(a.getWave(true)); }, "GET", "/api/wave?refresh=1", {},
            json);
        // Without a second argument search asks for 40 results. The space becomes %20 and the
        // ampersand %26; left as it is, the ampersand would end q and start another parameter.
        row(
            "search", [](ApiService& a) { run(a.search(u"a b&c"_s)); }, "GET",
            "/api/search?q=a%20b%26c&limit=40", {}, json);
        // Letters outside ASCII are encoded by their UTF-8 bytes, so Ё becomes %D0%81. The percent
        // sign itself becomes %25, while !~*'()-_. stay as they are, the same set that
        // JavaScript's encodeURIComponent leaves alone. The explicit 50 replaces the default
        // limit.
        row(
            "search encoded", [](ApiService& a) { run(a.search(u"Ёж/?#+%=!~*'()-_."_s, 50)); }, "GET",
            "/api/search?q=%D0%81%D0%B6%2F%3F%23%2B%25%3D!~*'()-_.&limit=50", {}, json);
        row(
            "getTrack", [](ApiService& a) { run(a.getTrack(u"a/b c"_s)); }, "GET", "/api/track?id=a%2Fb%20c",
            {}, json);
        row(
            "trackShareText", [](ApiService& a) { run(a.trackShareText(song)); }, "POST", "/api/track",
            songBody, jsonBody);
        row(
            "getLyrics", [](ApiService& a) { run(a.getLyrics(u"AC/DC"_s, u"T.N.T. & Co"_s)); }, "GET",
            "/api/lyrics?artist=AC%2FDC&track=T.N.T.%20%26%20Co", {}, json);
        row(
            "getFavorites", [](ApiService& a) { run(a.getFavorites()); }, "GET", "/api/favorites", {}, json);
        row(
            "toggleFavorite", [](ApiService& a) { run(a.toggleFavorite(song)); }, "POST",
            "/api/favorites/toggle", songBody, jsonBody);
        // Email and display name that are not given are still sent, as empty strings. The member
        // order counts too: username comes first here, though QJsonObject would sort the names
        // alphabetically. The quote in the password must arrive escaped.
        row(
            "register", [](ApiService& a) { run(a.registerUser(u"ann"_s, u"p\"w"_s)); }, "POST",
            "/api/auth/register",
            "{\"username\":\"ann\",\"password\":\"p\\\"w\",\"email\":\"\",\"display_name\":\"\"}", jsonBody);
        row(
            "register in full",
            [](ApiService& a) { run(a.registerUser(u"ann"_s, u"pw"_s, u"a@b.c"_s, u"Аня"_s)); }, "POST",
            "/api/auth/register",
            QString(uR"({"username":"ann","password":"pw","email":"a@b.c","display_name":"Аня"})"_s).toUtf8(),
            jsonBody);
        // The code travels as a string: as a number, 0123 would lose its leading zero.
        row(
            "verifyEmail", [](ApiService& a) { run(a.verifyEmail(u"a@b.c"_s, u"0123"_s)); }, "POST",
            "/api/auth/verify", R"({"email":"a@b.c","code":"0123"})", jsonBody);
        row(
            "resendCode", [](ApiService& a) { run(a.resendCode(u"a@b.c"_s)); }, "POST", "/api/auth/resend",
            R"({"email":"a@b.c"})", jsonBody);
        row(
            "login", [](ApiService& a) { run(a.login(u"ann"_s, u"pw"_s)); }, "POST", "/api/auth/login",
            R"({"username":"ann","password":"pw"})", jsonBody);
        row(
            "getMe", [](ApiService& a) { run(a.getMe()); }, "GET", "/api/auth/me", {}, json);
        // Checking the session sends the same request as getMe; the two differ in what they make
        // of the answer.
        row(
            "checkSession", [](ApiService& a) { run(a.checkSession()); }, "GET", "/api/auth/me", {}, json);
        // A POST with nothing to say still sends an empty JSON object, as removeBanner does below.
        row(
            "logout", [](ApiService& a) { run(a.logout()); }, "POST", "/api/auth/logout", "{}", jsonBody);
        row(
            "changeUsername", [](ApiService& a) { run(a.changeUsername(u"bob"_s)); }, "POST",
            "/api/auth/username", R"({"username":"bob"})", jsonBody);
        // The argument holds a real line break. In the raw string the backslash and the n are two
        // characters, the escape that JSON requires.
        row(
            "updateProfile", [](ApiService& a) { run(a.updateProfile(u"Bob"_s, u"line\nline"_s)); }, "POST",
            "/api/profile", R"({"display_name":"Bob","bio":"line\nline"})", jsonBody);
        // Removing the avatar is a profile change that sets its address to an empty string, while
        // the banner has a path of its own for deletion.
        row(
            "removeAvatar", [](ApiService& a) { run(a.removeAvatar()); }, "POST", "/api/profile",
            R"({"avatar_url":""})", jsonBody);
        // The length is given because the data contains a zero byte: taken as a C string it would
        // end after four bytes, and the row would not show that all 7 arrive.
        row(
            "uploadAvatar",
            [](ApiService& a) { run(a.uploadAvatar(QByteArray("\x89PNG\0\r\n", 7), u"image/png"_s)); },
            "POST", "/api/settings/avatar", QByteArray("\x89PNG\0\r\n", 7), "image/png");
        row(
            "uploadBanner", [](ApiService& a) { run(a.uploadBanner("\xff\xd8\xff", u"image/jpeg"_s)); },
            "POST", "/api/settings/banner", "\xff\xd8\xff", "image/jpeg");
        row(
            "removeBanner", [](ApiService& a) { run(a.removeBanner()); }, "POST",
            "/api/settings/banner/delete", "{}", jsonBody);
        row(
            "getFriends", [](ApiService& a) { run(a.getFriends()); }, "GET", "/api/friends", {}, json);
        row(
            "friendRequest", [](ApiService& a) { run(a.friendRequest(u"bob"_s)); }, "POST",
            "/api/friends/request", R"({"username":"bob"})", jsonBody);
        row(
            "friendRespond accept", [](ApiService& a) { run(a.friendRespond(u"bob"_s, true)); }, "POST",
            "/api/friends/respond", R"({"username":"bob","accept":true})", jsonBody);
        row(
            "friendRespond decline", [](ApiService& a) { run(a.friendRespond(u"bob"_s, false)); }, "POST",
            "/api/friends/respond", R"({"username":"bob","accept":false})", jsonBody);
        row(
            "friendRemove", [](ApiService& a) { run(a.friendRemove(u"bob"_s)); }, "POST",
            "/api/friends/remove", R"({"username":"bob"})", jsonBody);
        // The name is part of the path here, so its question mark must become %3F; otherwise the
        // query would begin there and the name would be cut short.
        row(
            "publicProfile", [](ApiService& a) { run(a.publicProfile(u"Вася ?"_s)); }, "GET",
            "/api/users/%D0%92%D0%B0%D1%81%D1%8F%20%3F", {}, json);
        row(
            "startYandexImport", [](ApiService& a) { run(a.startYandexImport(u"y0_AB"_s)); }, "POST",
            "/api/import/yandex", R"({"token":"y0_AB"})", jsonBody);
        row(
            "importStatus", [](ApiService& a) { run(a.importStatus(u"j 1"_s)); }, "GET",
            "/api/import/status?job=j%201", {}, json);
    }
    void eachOperationSendsItsRequest()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        // Unlike client(), this one starts with a cookie stored for the server's own origin, so
        // the operations that concern a session run with one at hand.
        auto c =
            std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(),
                                            ClientHarness::Setup().stored(u"sid=1"_s, _server->baseUrl()));
        // Each call waits for its operation to end, so the requests can be counted straight
        // afterwards.
        call(*c->api);
        QCOMPARE(_server->requests().size(), 1);
        const HttpFixture::Request& request = _server->requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.target, target);
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("Content-Type"), contentType);
    }

    // The column "line" says whether a failure is logged. The caller gets an empty list in either
    // case, so the log is what tells a broken answer from an empty one.
    void trackListsAreReadOrFailQuietly_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("line");
        // A numeric id and an absent title are both accepted, so the two elements give two tracks.
        QTest::newRow("tracks") << QByteArray(R"({"tracks":[{"id":1,"title":"a"},{"id":"2"}]})") << 2
                                << false;
        // An absent or null list counts as a proper empty answer and logs nothing, while the wrong
        // shapes below cost one line each.
        QTest::newRow("missing list is empty") << QByteArray("{}") << 0 << false;
        QTest::newRow("null list is empty") << QByteArray(R"({"tracks":null})") << 0 << false;
        QTest::newRow("not a list") << QByteArray(R"({"tracks":{}})") << 0 << true;
        QTest::newRow("an element is not an object") << QByteArray(R"({"tracks":[1]})") << 0 << true;
        QTest::newRow("a track member of the wrong type")
            << QByteArray(R"({"tracks":[{"title":5}]})") << 0 << true;
    }
    void trackListsAreReadOrFailQuietly()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, count);
        QFETCH(bool, line);
        this->answer(answer);
        auto c = client();
        // The capture has to exist while the operation runs; the static of() then picks the lines
        // of one category.
        CapturedOutput output;
        QCOMPARE(QCoro::waitFor(c->api->getPopular()).size(), count);
        const QStringList lines = CapturedOutput::of("sonvira.api");
        QCOMPARE(lines.size(), line ? 1 : 0);
        if (line)
            QVERIFY(lines.first().startsWith(u"getPopular error: "_s));
    }

    // The failure is the same for both operations, so the name at the start of each line is what
    // tells them apart, in the order of the calls.
    void quietListsNameTheirOperation()
    {
        _server->setDefaultAnswer(broken());
        auto c = client();
        CapturedOutput output;
        QVERIFY(QCoro::waitFor(c->api->getWave(true)).isEmpty());
        QVERIFY(QCoro::waitFor(c->api->search(u"x"_s)).isEmpty());
        const QStringList lines = CapturedOutput::of("sonvira.api");
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(u"getWave error: "_s));
        QVERIFY(lines[1].startsWith(u"search error: "_s));
    }

    void searchReadsResults()
    {
        // Both members hold a usable list, so the single id "5" shows that search reads "results"
        // and does not fall back to "tracks" or join the two.
        answer(R"({"results":[{"id":"5"}],"tracks":[{"id":"6"}]})");
        auto c = client();
        const QList<Track> found = QCoro::waitFor(c->api->search(u"q"_s));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().id(), u"5"_s);
    }

    // An absent track, a malformed one and a failed request look alike to the caller: no track and
    // no log line.
    void getTrack_data()
    {
        QTest::addColumn<HttpFixture::Answer>("answer");
        QTest::addColumn<QString>("id"); // empty: none
        QTest::newRow("a track") << HttpFixture::Answer::json(R"({"track":{"id":17,"title":"t"}})")
                                 << u"17"_s;
        QTest::newRow("track null") << HttpFixture::Answer::json(R"({"track":null})") << QString();
        QTest::newRow("track not an object") << HttpFixture::Answer::json(R"({"track":"17"})") << QString();
        QTest::newRow("a broken track") << HttpFixture::Answer::json(R"({"track":{"title":1}})") << QString();
        QTest::newRow("failure") << broken() << QString();
    }
    void getTrack()
    {
        QFETCH(HttpFixture::Answer, answer);
        QFETCH(QString, id);
        _server->setDefaultAnswer(answer);
        auto c = client();
        CapturedOutput output;
        const std::optional<Track> track = QCoro::waitFor(c->api->getTrack(u"17"_s));
        // No track is turned into an empty string to match the column; the found one shows that
        // the number 17 is read as the text "17".
        QCOMPARE(track ? track->id() : QString(), id);
        QCOMPARE(CapturedOutput::of("sonvira.api"), QStringList()); // silent either way
    }

    // "link" says whether the text gets its second line, and "requests" whether the service was
    // asked at all.
    void trackShareText_data()
    {
        QTest::addColumn<QString>("trackId");
        QTest::addColumn<HttpFixture::Answer>("answer");
        QTest::addColumn<bool>("link");
        QTest::addColumn<int>("requests");
        QTest::newRow("service id") << u"7"_s << HttpFixture::Answer::json(R"({"id":52})") << true << 1;
        QTest::newRow("text id") << u"7"_s << HttpFixture::Answer::json(R"({"id":"52"})") << true << 1;
        // The server would answer with a usable id, so zero requests and plain text show that the
        // device's own music is recognised before anything is sent.
        QTest::newRow("music on the device")
            << u"dev17"_s << HttpFixture::Answer::json(R"({"id":52})") << false << 0;
        QTest::newRow("empty id") << u"7"_s << HttpFixture::Answer::json(R"({"id":""})") << false << 1;
        // Without a usable id, sharing falls back to the artist and title instead of failing,
        // after the one request it made.
        QTest::newRow("no id") << u"7"_s << HttpFixture::Answer::json(R"({"error":"x"})", 500) << false << 1;
        QTest::newRow("failure") << u"7"_s << broken() << false << 1;
    }
    void trackShareText()
    {
        QFETCH(QString, trackId);
        QFETCH(HttpFixture::Answer, answer);
        QFETCH(bool, link);
        QFETCH(int, requests);
        _server->setDefaultAnswer(answer);
        auto c = client();
        const Track track(trackId, u"Song"_s, u"Artist"_s, std::nullopt, {}, {}, 0);
        const QString plain = u"Artist — Song"_s;
        const QString text = QCoro::waitFor(c->api->trackShareText(track));
        // The link is built from the id in the answer, not from the track: track "7" answered with
        // 52 gives /t/52, whether the 52 arrives as a number or as text.
        QCOMPARE(text, link ? plain + u'\n' + _server->baseUrl() + u"/t/52"_s : plain);
        QCOMPARE(_server->requests().size(), requests);
    }

    void shareTrackCopiesTheTextAndSaysSo()
    {
        answer(R"({"id":52})");
        auto c = client();
        // The spy must be connected before the call, since it records just the signals emitted
        // after that. The wording of the notice is left open; it must be given once and not be
        // empty.
        QSignalSpy notices(c->api.get(), &ApiService::notice);
        QCoro::waitFor(c->api->shareTrack(song));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 u"Artist — Song\n"_s + _server->baseUrl() + u"/t/52"_s);
        QCOMPARE(notices.size(), 1);
        QVERIFY(!notices.first().first().toString().isEmpty());
    }

    void getLyricsGivesTheWholeRecord()
    {
        const QByteArray record = R"({"found":true,"synced":false,"lines":[{"time":0,"text":"la"}]})";
        answer(record);
        auto c = client();
        const auto lyrics = QCoro::waitFor(c->api->getLyrics(u"a"_s, u"t"_s));
        QVERIFY(lyrics);
        // Both sides are parsed and written out again in compact form, so spacing and member order
        // do not matter, but a dropped or altered member does.
        QCOMPARE(QJsonDocument(*lyrics).toJson(QJsonDocument::Compact),
                 QJsonDocument::fromJson(record).toJson(QJsonDocument::Compact));

        // The same client now meets a failure, which gives no record and exactly one line with the
        // operation's name.
        _server->setDefaultAnswer(broken());
        CapturedOutput output;
        QCOMPARE(QCoro::waitFor(c->api->getLyrics(u"a"_s, u"t"_s)), std::nullopt);
        QCOMPARE(CapturedOutput::of("sonvira.api").size(), 1);
        QVERIFY(CapturedOutput::of("sonvira.api").first().startsWith(u"getLyrics error: "_s));
    }

    // An empty list in the optional means that nothing is liked; an empty optional means that the
    // answer is unknown. A caller that merged the two would show a failed request as an empty
    // collection.
    void getFavoritesTellsAnEmptyListFromAFailure()
    {
        auto c = client();
        answer(R"({"favorites":[]})");
        QCOMPARE(QCoro::waitFor(c->api->getFavorites()), std::optional(QList<Track>()));
        answer(R"({"favorites":[{"id":"1"},{"id":"2"}]})");
        QCOMPARE(QCoro::waitFor(c->api->getFavorites())->size(), 2);

        _server->setDefaultAnswer(broken());
        CapturedOutput output;
        QCOMPARE(QCoro::waitFor(c->api->getFavorites()), std::nullopt);
        QVERIFY(CapturedOutput::of("sonvira.api").first().startsWith(u"getFavorites error: "_s));
    }

    // Only a JSON true counts as liked. Other values, and an absent member, are read as false and
    // not as a failure; an empty optional is left for a request that failed.
    void toggleFavorite_data()
    {
        QTest::addColumn<HttpFixture::Answer>("answer");
        QTest::addColumn<std::optional<bool>>("liked");
        QTest::newRow("true") << HttpFixture::Answer::json(R"({"liked":true})") << std::optional(true);
        QTest::newRow("false") << HttpFixture::Answer::json(R"({"liked":false})") << std::optional(false);
        QTest::newRow("yes is not true")
            << HttpFixture::Answer::json(R"({"liked":"yes"})") << std::optional(false);
        QTest::newRow("1 is not true") << HttpFixture::Answer::json(R"({"liked":1})") << std::optional(false);
        QTest::newRow("missing") << HttpFixture::Answer::json("{}") << std::optional(false);
        QTest::newRow("failure") << broken() << std::optional<bool>();
    }
    void toggleFavorite()
    {
        QFETCH(HttpFixture::Answer, answer);
        QFETCH(std::optional<bool>, liked);
        _server->setDefaultAnswer(answer);
        auto c = client();
        CapturedOutput output;
        QCOMPARE(QCoro::waitFor(c->api->toggleFavorite(song)), liked);
        // The condition asks whether there is a value, not whether it is true: optional(false)
        // expects no line, and only the empty optional expects one.
        QCOMPARE(CapturedOutput::of("sonvira.api").filter(u"toggleFavorite error: "_s).size(), liked ? 0 : 1);
    }

    // A null or absent user is the ordinary answer for nobody signed in, so it gives no value and
    // no line. A user of the wrong type gives no value either, but is logged.
    void getMe_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("given");
        QTest::addColumn<bool>("line");
        // The "totals" member must survive: the caller gets the full answer, not just the object
        // under "user".
        QTest::newRow("a user: the whole answer")
            << QByteArray(R"({"user":{"username":"a"},"totals":{}})") << true << false;
        QTest::newRow("user null") << QByteArray(R"({"user":null})") << false << false;
        QTest::newRow("no user") << QByteArray("{}") << false << false;
        QTest::newRow("user of the wrong type") << QByteArray(R"({"user":"a"})") << false << true;
    }
    void getMe()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, given);
        QFETCH(bool, line);
        this->answer(answer);
        auto c = client();
        CapturedOutput output;
        const auto me = QCoro::waitFor(c->api->getMe());
        QCOMPARE(me.has_value(), given);
        if (given)
            QCOMPARE(QJsonDocument(*me).object(), QJsonDocument::fromJson(answer).object());
        QCOMPARE(CapturedOutput::of("sonvira.api").filter(u"getMe error: "_s).size(), line ? 1 : 0);
    }

    // These operations leave reading the answer to the caller. A refusal is a value with an
    // "error" member even under status 404, and only an answer that is not JSON is raised.
    void answerOperationsGiveTheObjectAndRaiseTransportFailures()
    {
        auto c = client();
        answer(R"({"error":"Пользователь не найден"})", 404);
        const auto refused = await(c->api->friendRequest(u"nobody"_s));
        QCOMPARE(refused.value->value("error"_L1).toString(), u"Пользователь не найден"_s);

        answer(R"({"friends":[{"username":"b"}],"incoming":[],"outgoing":[]})");
        QCOMPARE(await(c->api->getFriends()).value->value("friends"_L1).toArray().size(), 1);

        _server->setDefaultAnswer(broken());
        QCOMPARE(await(c->api->publicProfile(u"b"_s)).failure, Kind::InvalidAnswer);
        // An upload sends raw bytes instead of JSON, but its answer is read by the same rule.
        QCOMPARE(await(c->api->uploadBanner("x", u"image/png"_s)).failure, Kind::InvalidAnswer);
    }

    // A start succeeds only with a true "ok" and a job id together; the rows take away one of them
    // at a time.
    void startYandexImport_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("job");     // empty: raises
        QTest::addColumn<QString>("message"); // of the failure
        QTest::newRow("started") << QByteArray(R"({"ok":true,"job":"j1"})") << u"j1"_s << QString();
        // A numeric job id is handed on as text, 17 as "17", the form in which importStatus takes
        // it.
        QTest::newRow("numeric job") << QByteArray(R"({"ok":true,"job":17})") << u"17"_s << QString();
        QTest::newRow("no job") << QByteArray(R"({"ok":true})") << QString()
                                << u"Не удалось запустить импорт"_s;
        QTest::newRow("not ok") << QByteArray(R"({"ok":false,"job":"j1"})") << QString()
                                << u"Не удалось запустить импорт"_s;
        // The service's own error text becomes the message of the failure; without one, the client
        // supplies its general text.
        QTest::newRow("refused") << QByteArray(R"({"error":"Токен недействителен"})") << QString()
                                 << u"Токен недействителен"_s;
    }
    void startYandexImport()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, job);
        QFETCH(QString, message);
        this->answer(answer);
        auto c = client();
        const auto outcome = await(c->api->startYandexImport(u"token"_s));
        // An empty job in the table stands for a raised failure, so an outcome without a value is
        // compared as an empty string and its kind and message are checked next.
        QCOMPARE(outcome.value.value_or(QString()), job);
        if (job.isEmpty()) {
            QCOMPARE(outcome.failure, Kind::Refused);
            QCOMPARE(outcome.message, message);
        }
    }

    // Absent counts are accepted, but a count given as the text "3" discards the whole status,
    // even though its state could be read.
    void importStatus_data()
    {
        QTest::addColumn<HttpFixture::Answer>("answer");
        QTest::addColumn<bool>("given");
        QTest::newRow("status") << HttpFixture::Answer::json(
                                       R"({"state":"matching","total":9,"done":3,"matched":2})")
                                << true;
        QTest::newRow("counts missing") << HttpFixture::Answer::json(R"({"state":"reading"})") << true;
        QTest::newRow("a count of the wrong type")
            << HttpFixture::Answer::json(R"({"state":"done","done":"3"})") << false;
        QTest::newRow("failure") << broken() << false;
    }
    void importStatus()
    {
        QFETCH(HttpFixture::Answer, answer);
        QFETCH(bool, given);
        _server->setDefaultAnswer(answer);
        auto c = client();
        CapturedOutput output;
        QCOMPARE(QCoro::waitFor(c->api->importStatus(u"j1"_s)).has_value(), given);
        // An unreadable status is not logged, unlike a failure of the lists, so the caller learns
        // of it from the empty optional alone.
        QCOMPARE(CapturedOutput::of("sonvira.api"), QStringList());
    }
};

// With Qt Gui linked, this macro creates a GUI application, which the clipboard test needs.
QTEST_MAIN(TestApiOperations)
#include "tst_apioperations.moc"
