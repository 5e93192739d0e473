/*
 * Checks a listener's library over HTTP against one running service: likes, friends, profiles and
 * images, imports, and the wave. The service is started once, and the tests share its accounts,
 * likes and clock, so each group signs up user names of its own. Two tests log in to an account
 * that an earlier one signed up, which works because Qt Test runs the slots in the order they are
 * declared. Import jobs are carried forward by moving the service's clock, not by waiting.
 */
#include "DevServiceProcess.h"
#include "ServiceClient.h"

#include <QJsonArray>
#include <QTest>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {
// The smallest track the tests like: no duration, cover or play count. For a catalogue id such as
// 100000 the title and artist given here differ from the catalogue's, which does no harm as the
// service keeps its own record of that track.
QJsonObject track(const QString& id, const QString& title = QStringLiteral("Песня"))
{
    return QJsonObject{{"id", id}, {"title", title}, {"artist", "Кто-то"}};
}

// One stage of an import job. The tests move the service's clock through the stages, so a stage
// only has to outlast the requests' own time, which then never carries a job into the next one.
constexpr std::chrono::milliseconds kImportStep = std::chrono::hours(1);

// The eight-byte PNG signature and 100 bytes of filler, 108 in all. It is no picture that could be
// decoded, yet the tests expect it to be accepted as an avatar, so they hold as long as the
// service judges an image by its leading bytes.
QByteArray pngBytes()
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'p');
}
} // namespace

// Keep the declaration order: badTracksAreRefused logs in as form_ann, signed up by
// likedTracksAreStoredInTheRecordForm, and refusedImages as pro_ann, signed up by
// profilesImagesAndPrivacy. Run alone by name, either would find no such account. These logins
// also rely on signUpWithoutEmail giving the account the password "secret".
class TestDevServiceLibrary : public QObject
{
    Q_OBJECT

    DevServiceProcess _service;
    // Each call makes a new client that is signed in to nothing, so client() used directly stands
    // for a guest. To act as a listener a test keeps the returned object and signs up or logs in
    // through it.
    ServiceClient client() const { return ServiceClient(_service.baseUrl()); }

private slots:
    void initTestCase()
    {
        // The import step is passed in milliseconds: one hour gives 3600000. A failure here makes
        // Qt Test skip the test functions, so none of them has to check that the service is up.
        QVERIFY2(
            _service.start({u"--dev-clock"_s, u"--import-step-ms"_s, QString::number(kImportStep.count())}),
            qPrintable(_service.error()));
    }

    void favouritesAreNewestFirstAndPerListener()
    {
        ServiceClient ann = client();
        QVERIFY(ann.signUpWithoutEmail(u"fan_ann"_s));
        ServiceClient bob = client();
        QVERIFY(bob.signUpWithoutEmail(u"fan_bob"_s));
        // Gives the "liked" field as a JSON value: true when the toggle added the track, false
        // when it took it away. An answer without the field gives an undefined value, which equals
        // neither, so a refused toggle cannot pass for a removal.
        const auto toggle = [](ServiceClient& who, const QJsonObject& t) {
            return who.post(u"/api/favorites/toggle"_s, {{"track", t}}).json.value("liked");
        };
        QCOMPARE(toggle(ann, track(u"100000"_s)), true);
        QCOMPARE(toggle(ann, track(u"own-1"_s)), true);
        QCOMPARE(toggle(ann, track(u"100037"_s)), true);
        QCOMPARE(trackIds(ann.get(u"/api/favorites"_s).json.value("favorites")),
                 (QStringList{u"100037"_s, u"own-1"_s, u"100000"_s}));
        // Toggling a liked track removes it and leaves the order of the others as it was.
        QCOMPARE(toggle(ann, track(u"own-1"_s)), false);
        QCOMPARE(trackIds(ann.get(u"/api/favorites"_s).json.value("favorites")),
                 (QStringList{u"100037"_s, u"100000"_s}));
        QCOMPARE(toggle(ann, track(u"own-1"_s)), true); // liked again: newest again
        QCOMPARE(trackIds(ann.get(u"/api/favorites"_s).json.value("favorites")),
                 (QStringList{u"own-1"_s, u"100037"_s, u"100000"_s}));
        QCOMPARE(bob.get(u"/api/favorites"_s).json.value("favorites").toArray().size(), 0);
        QCOMPARE(client().get(u"/api/favorites"_s).error(), u"Войдите в аккаунт"_s);
    }

    // Tracks are stored as the app reads them; a catalogue track always as the catalogue has it.
    void likedTracksAreStoredInTheRecordForm()
    {
        ServiceClient ann = client();
        QVERIFY(ann.signUpWithoutEmail(u"form_ann"_s));
        // A track with a numeric "key" in place of an id, and no title. The checks below follow it
        // through: 42 becomes the text "42", 215.9 seconds are cut to 215, and the missing title,
        // source and cover get their defaults, null for the cover.
        ann.post(u"/api/favorites/toggle"_s,
                 {{"track", QJsonObject{{"key", 42}, {"duration_sec", 215.9}, {"plays", 0}}}});
        // The id is a number here and the title is false; the service has to recognise catalogue
        // track 100000 all the same and store the catalogue's title.
        ann.post(u"/api/favorites/toggle"_s, {{"track", QJsonObject{{"id", 100000}, {"title", "Подделка"}}}});
        const QJsonArray favourites = ann.get(u"/api/favorites"_s).json.value("favorites").toArray();
        QCOMPARE(favourites.size(), 2);
        // The newest like comes first, so index 0 is the catalogue track, though it was posted
        // second.
        const QJsonObject catalogue = favourites[0].toObject();
        QCOMPARE(catalogue.value("id"), u"100000"_s);
        QCOMPARE(catalogue.value("title"), u"Ночной город"_s);
        const QJsonObject own = favourites[1].toObject();
        QCOMPARE(own.value("id"), u"42"_s);
        QCOMPARE(own.value("title"), u"Без названия"_s);
        QCOMPARE(own.value("duration_sec"), 215);
        QCOMPARE(own.value("source"), u"hitmo"_s);
        QCOMPARE(own.value("plays"), 0);
        QVERIFY(own.value("cover").isNull());
    }

    void badTracksAreRefused_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("no track") << QJsonObject{};
        QTest::newRow("track as text") << QJsonObject{{"track", "100000"}};
        QTest::newRow("no id") << QJsonObject{{"track", QJsonObject{{"title", "x"}}}};
        // Numbers sent as text are refused, not converted.
        QTest::newRow("length as text")
            << QJsonObject{{"track", QJsonObject{{"id", "1"}, {"duration_sec", "215"}}}};
        // Fractions are treated differently by field: a duration is cut to whole seconds, as 215.9
        // is above, while a play count of 1.5 is refused.
        QTest::newRow("plays as a fraction")
            << QJsonObject{{"track", QJsonObject{{"id", "1"}, {"plays", 1.5}}}};
        QTest::newRow("title as a number") << QJsonObject{{"track", QJsonObject{{"id", "1"}, {"title", 7}}}};
    }
    void badTracksAreRefused()
    {
        QFETCH(QJsonObject, body);
        ServiceClient ann = client();
        // The toggle needs an account; without this login the refusal could be for the missing
        // sign-in and not for the track.
        ann.post(u"/api/auth/login"_s, {{"username", "form_ann"}, {"password", "secret"}});
        const ServiceAnswer answer = ann.post(u"/api/favorites/toggle"_s, body);
        QCOMPARE(answer.status, 400);
        QVERIFY(!answer.error().isEmpty());
        // The same bodies go to /api/track from a guest. The answer expected is 400 and not 401,
        // so the track is judged there without an account.
        QCOMPARE(client().post(u"/api/track"_s, body).status, 400);
    }

    void friendRequestsAcceptedDeclinedAndWithdrawn()
    {
        ServiceClient ann = client(), bob = client(), cid = client();
        QVERIFY(ann.signUpWithoutEmail(u"fr_ann"_s));
        QVERIFY(bob.signUpWithoutEmail(u"fr_bob"_s));
        QVERIFY(cid.signUpWithoutEmail(u"fr_cid"_s));
        // Asks the service anew on each call, so each comparison sees the state after the step
        // just before it.
        const auto lists = [](ServiceClient& who) { return who.get(u"/api/friends"_s).json; };

        // User names are matched without regard to case: FR_BOB reaches fr_bob, and the lists show
        // the name as it was signed up.
        QCOMPARE(ann.post(u"/api/friends/request"_s, {{"username", "FR_BOB"}}).json.value("ok"), true);
        ann.post(u"/api/friends/request"_s, {{"username", "fr_cid"}});
        // Comparing string lists takes order into account, so this also fixes the order in which
        // the requests are listed.
        QCOMPARE(usernames(lists(ann).value("outgoing")), (QStringList{u"fr_bob"_s, u"fr_cid"_s}));
        QCOMPARE(usernames(lists(bob).value("incoming")), QStringList{u"fr_ann"_s});

        QCOMPARE(
            bob.post(u"/api/friends/respond"_s, {{"username", "fr_ann"}, {"accept", true}}).json.value("ok"),
            true);
        QCOMPARE(usernames(lists(ann).value("friends")), QStringList{u"fr_bob"_s});
        QCOMPARE(usernames(lists(bob).value("friends")), QStringList{u"fr_ann"_s});
        QCOMPARE(usernames(lists(bob).value("incoming")), QStringList{});

        // Declining drops the request from the sender's outgoing list as well, and makes no
        // friendship on either side.
        cid.post(u"/api/friends/respond"_s, {{"username", "fr_ann"}, {"accept", false}});
        QCOMPARE(usernames(lists(ann).value("outgoing")), QStringList{});
        QCOMPARE(usernames(lists(cid).value("friends")), QStringList{});

        // A request to someone who asked first makes friends at once.
        cid.post(u"/api/friends/request"_s, {{"username", "fr_bob"}});
        QCOMPARE(bob.post(u"/api/friends/request"_s, {{"username", "fr_cid"}}).json.value("status"),
                 u"friends"_s);
        QCOMPARE(usernames(lists(bob).value("friends")), (QStringList{u"fr_ann"_s, u"fr_cid"_s}));

        // Removing ends a friendship for both sides, and withdraws an own pending request.
        QCOMPARE(ann.post(u"/api/friends/remove"_s, {{"username", "fr_bob"}}).json.value("ok"), true);
        QCOMPARE(usernames(lists(bob).value("friends")), QStringList{u"fr_cid"_s});
        ann.post(u"/api/friends/request"_s, {{"username", "fr_cid"}});
        ann.post(u"/api/friends/remove"_s, {{"username", "fr_cid"}});
        QCOMPARE(usernames(lists(cid).value("incoming")), QStringList{});
        // first() needs an array that is not empty. The comparison with fr_cid above ensures it,
        // since a failed QCOMPARE leaves the test, and nothing after it touches that friendship.
        const QJsonObject summary = lists(bob).value("friends").toArray().first().toObject();
        QVERIFY(summary.contains("display_name") && summary.contains("avatar_url"));
    }

    // The rows count on the state friendRefusals sets up: ref_ann has one unanswered request out
    // to ref_bob and no tie to ref_cid. As each row is a refusal, it leaves that state as it was
    // for the next.
    void friendRefusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("oneself") << u"/api/friends/request"_s << QJsonObject{{"username", "ref_ann"}}
                                 << u"Нельзя добавить в друзья самого себя"_s;
        QTest::newRow("unknown") << u"/api/friends/request"_s << QJsonObject{{"username", "nobody_here"}}
                                 << u"Пользователь не найден"_s;
        QTest::newRow("twice") << u"/api/friends/request"_s << QJsonObject{{"username", "ref_bob"}}
                               << u"Заявка уже отправлена"_s;
        // The pending request runs from ref_ann to ref_bob, so ref_ann has nothing from him to
        // accept.
        QTest::newRow("answer without a request")
            << u"/api/friends/respond"_s << QJsonObject{{"username", "ref_bob"}, {"accept", true}}
            << u"Заявки от этого пользователя нет"_s;
        // There is no request from ref_bob here either, but the error expected is the one about
        // the field: the type of "accept" is checked before the request is looked up.
        QTest::newRow("accept as text")
            << u"/api/friends/respond"_s << QJsonObject{{"username", "ref_bob"}, {"accept", "yes"}}
            << u"Поле «accept» должно быть true или false"_s;
        QTest::newRow("remove a stranger") << u"/api/friends/remove"_s << QJsonObject{{"username", "ref_cid"}}
                                           << u"Этого пользователя нет ни в друзьях, ни в заявках"_s;
    }
    void friendRefusals()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, error);
        // Qt Test calls this function once for each of the six rows, against the same service. The
        // static flag lets the first call sign up the three accounts and send the request; the
        // other five log in as ref_ann, as her name is already taken.
        static bool seeded = false;
        ServiceClient ann = client();
        if (!seeded) {
            QVERIFY(ann.signUpWithoutEmail(u"ref_ann"_s));
            QVERIFY(client().signUpWithoutEmail(u"ref_bob"_s));
            QVERIFY(client().signUpWithoutEmail(u"ref_cid"_s));
            ann.post(u"/api/friends/request"_s, {{"username", "ref_bob"}});
            seeded = true;
        } else {
            ann.post(u"/api/auth/login"_s, {{"username", "ref_ann"}, {"password", "secret"}});
        }
        QCOMPARE(ann.post(path, body).error(), error);
    }

    void profilesImagesAndPrivacy()
    {
        ServiceClient ann = client();
        QVERIFY(ann.signUpWithoutEmail(u"pro_ann"_s));
        // Spaces around the display name are trimmed before it is stored: "  Анна  " comes back as
        // "Анна".
        const ServiceAnswer updated =
            ann.post(u"/api/profile"_s, {{"display_name", "  Анна  "}, {"bio", "Люблю джаз"}});
        QCOMPARE(updated.json.value("user").toObject().value("display_name"), u"Анна"_s);

        const ServiceAnswer avatar = ann.postRaw(u"/api/settings/avatar"_s, pngBytes(), "image/png");
        const QString avatarUrl = avatar.json.value("avatar_url").toString();
        QVERIFY2(avatarUrl.startsWith(u"/media/"_s), avatar.body.constData());
        // Images are served to guests, byte for byte as they were uploaded.
        QCOMPARE(client().get(avatarUrl).body, pngBytes());
        ann.postRaw(u"/api/settings/banner"_s, QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(50, 'j'),
                    "image/jpeg");

        // Never signs in, so it sees the profile as an outsider does. The name is asked for in
        // capitals to check that case does not matter here either.
        ServiceClient stranger = client();
        QJsonObject profile = stranger.get(u"/api/users/PRO_ANN"_s).json;
        QCOMPARE(profile.value("user").toObject().value("display_name"), u"Анна"_s);
        QCOMPARE(profile.value("user").toObject().value("bio"), u"Люблю джаз"_s);
        QCOMPARE(profile.value("user").toObject().value("avatar_url"), avatarUrl);
        QVERIFY(profile.value("user").toObject().value("banner_url").toString().startsWith(u"/media/"_s));
        QCOMPARE(profile.value("private"), false);
        QCOMPARE(profile.value("totals").toObject().value("favorites"), 0);

        // A lyrics request of a signed-in listener counts as a listen of that track.
        ann.post(u"/api/favorites/toggle"_s, {{"track", track(u"100000"_s)}});
        // The query is percent-encoded UTF-8 and names the track by artist and title, with no id,
        // so the service has to find the catalogue track from those two to count the listen.
        ann.get(
            u"/api/lyrics?artist=%D0%9A%D0%B8%D1%80%D0%B0%20%D0%A1%D0%B2%D0%B5%D1%82%D0%BB%D0%BE%D0%B2%D0%B0"
            u"&track=%D0%9D%D0%BE%D1%87%D0%BD%D0%BE%D0%B9%20%D0%B3%D0%BE%D1%80%D0%BE%D0%B4"_s);
        const QJsonObject totals = stranger.get(u"/api/users/pro_ann"_s).json.value("totals").toObject();
        // The whole object is compared, so an extra field would fail too. Neither track() nor the
        // lyrics request sends a length, so the 203 seconds have to come from the service's own
        // record of the track.
        QCOMPARE(totals, (QJsonObject{{"plays", 1}, {"seconds", 203}, {"favorites", 1}}));

        ann.post(u"/api/profile"_s, {{"private", true}});
        profile = stranger.get(u"/api/users/pro_ann"_s).json;
        QCOMPARE(profile.value("private"), true);
        QVERIFY(!profile.contains("totals"));
        QVERIFY(ann.get(u"/api/users/pro_ann"_s).json.contains("totals")); // the owner still sees them

        // An empty avatar_url in a profile patch takes the avatar away; refusedImages checks that
        // an address in the same field is refused. The image itself goes as well, so its old URL
        // then answers 404.
        QCOMPARE(ann.post(u"/api/profile"_s, {{"avatar_url", ""}})
                     .json.value("user")
                     .toObject()
                     .value("avatar_url"),
                 u""_s);
        QCOMPARE(client().get(avatarUrl).status, 404);
        ann.post(u"/api/settings/banner/delete"_s, {});
        QCOMPARE(ann.get(u"/api/auth/me"_s).json.value("user").toObject().value("banner_url"), u""_s);
        QCOMPARE(stranger.get(u"/api/users/nobody_at_all"_s).error(), u"Пользователь не найден"_s);
    }

    void refusedImages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("status");
        QTest::newRow("gif") << u"/api/settings/avatar"_s << QByteArray("GIF89a....")
                             << QByteArray("image/gif") << 415;
        // The declared type is an accepted one but the bytes begin as a JPEG, so the service has
        // to compare the content with the type. The length 9 is the four signature bytes and the
        // five of " data".
        QTest::newRow("jpeg named png") << u"/api/settings/avatar"_s << QByteArray("\xFF\xD8\xFF\xE0 data", 9)
                                        << QByteArray("image/png") << 415;
        QTest::newRow("empty") << u"/api/settings/banner"_s << QByteArray() << QByteArray("image/jpeg")
                               << 400;
        // The body is 108 + 4194304 bytes, which is 108 over 4 MiB. It starts with a valid
        // signature, so size is the one reason to refuse it.
        QTest::newRow("avatar over 4 MiB")
            << u"/api/settings/avatar"_s << pngBytes() + QByteArray(4 * 1024 * 1024, 'x')
            << QByteArray("image/png") << 413;
        QTest::newRow("over the body limit")
            << u"/api/settings/banner"_s << pngBytes() + QByteArray(11 * 1024 * 1024, 'x')
            << QByteArray("image/png") << 413;
        QTest::newRow("a profile patch as a url")
            << u"/api/profile"_s << QByteArray("{\"avatar_url\": \"http://x/y.png\"}")
            << QByteArray("application/json") << 400;
    }
    void refusedImages()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, type);
        QFETCH(int, status);
        ServiceClient ann = client();
        ann.post(u"/api/auth/login"_s, {{"username", "pro_ann"}, {"password", "secret"}});
        const ServiceAnswer answer = ann.postRaw(path, bytes, type);
        QCOMPARE(answer.status, status);
        QVERIFY2(answer.json.value("error").isString(), answer.body.left(200).constData());
        // A guest gets 401 on each of these paths. For /api/profile the PNG bytes are not even
        // JSON, so the sign-in is checked before the body is read as a patch.
        QCOMPARE(client().postRaw(path, pngBytes(), "image/png").status, 401);
    }

    void importJobsMoveThroughTheirStates()
    {
        ServiceClient ann = client();
        QVERIFY(ann.signUpWithoutEmail(u"imp_ann"_s));
        const QString job =
            ann.post(u"/api/import/yandex"_s, {{"token", "AQAAA-token"}}).json.value("job").toString();
        QVERIFY(!job.isEmpty());

        // Read at the start and then in the middle of each following half stage: reading, metadata,
        // matching a quarter and three quarters through, saving, done.
        const auto status = [&] { return ann.get(u"/api/import/status?job="_s + job).json; };
        QList<QJsonObject> seen{status()};
        // In steps from the start, the readings fall at 0, 1.5, 2.5, 3.5, 4.5 and 5.5. Reading
        // lasts until 1, metadata until 2, matching until 4, saving until 5. Matching takes two
        // steps, so 2.5 is a quarter of it and 3.5 three quarters. Each reading after the first is
        // half an hour from the nearest change of stage, far more than the requests take.
        for (int halves : {3, 2, 2, 2, 2}) {
            QVERIFY(ann.advanceClock(kImportStep * halves / 2));
            seen.append(status());
        }
        QStringList states;
        for (const QJsonObject& s : seen)
            states.append(s.value("state").toString());
        QCOMPARE(states, (QStringList{u"reading"_s, u"metadata"_s, u"matching"_s, u"matching"_s, u"saving"_s,
                                      u"done"_s}));
        // A reference into the list, so nothing may be appended to seen from here on.
        const QJsonObject& last = seen.last();
        const int total = last.value("total").toInt();
        const int matched = last.value("matched").toInt();
        // Not each track has to find a match, but both counts must be above zero, or the
        // comparisons below would hold for an import that did nothing.
        QVERIFY(total > 0 && matched > 0 && matched <= total);
        QCOMPARE(last.value("done").toInt(), total);
        QCOMPARE(seen[0].value("total").toInt(), 0); // not known while reading
        for (int i = 1; i < seen.size(); ++i)
            QCOMPARE(seen[i].value("total").toInt(), total);
        // Matching moves "done" and "matched" forward; saving has them complete.
        QCOMPARE(seen[2].value("done").toInt(), total / 4);
        // Integer division cuts down, as the service's count does: a total of 10 would give 2 at a
        // quarter and 7 at three quarters.
        QCOMPARE(seen[3].value("done").toInt(), total * 3 / 4);
        QVERIFY(seen[2].value("matched").toInt() < seen[3].value("matched").toInt());
        QCOMPARE(seen[4].value("matched").toInt(), matched);
        // The matched tracks were saved as likes, once, however often the job is asked about.
        ann.get(u"/api/import/status?job="_s + job);
        // The count can equal matched because imp_ann had no likes before the import.
        QCOMPARE(ann.get(u"/api/favorites"_s).json.value("favorites").toArray().size(), matched);

        // The same token gives the same job; another listener cannot see it.
        ServiceClient bob = client();
        QVERIFY(bob.signUpWithoutEmail(u"imp_bob"_s));
        const QString again =
            bob.post(u"/api/import/yandex"_s, {{"token", "AQAAA-token"}}).json.value("job").toString();
        // Reading, metadata and saving take one step each and matching two, so five steps bring a
        // job started just now to its end.
        QVERIFY(bob.advanceClock(kImportStep * 5)); // past the five stages
        const QJsonObject second = bob.get(u"/api/import/status?job="_s + again).json;
        QCOMPARE(second.value("total"), total);
        QCOMPARE(second.value("matched"), matched);
        QCOMPARE(bob.get(u"/api/import/status?job="_s + job).error(), u"Задача импорта не найдена"_s);
    }

    // The bodies are raw bytes so that one of them can be something other than JSON.
    void theDevelopmentClockTakesAWholeForwardStep_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no step") << QByteArray("{}");
        QTest::newRow("zero") << QByteArray(R"({"advance_ms": 0})");
        QTest::newRow("backwards") << QByteArray(R"({"advance_ms": -5})");
        QTest::newRow("a fraction") << QByteArray(R"({"advance_ms": 1.5})");
        QTest::newRow("a text") << QByteArray(R"({"advance_ms": "10"})");
        // 366 days are 366 × 86400000 = 31622400000 ms; this is one millisecond more.
        QTest::newRow("more than a year") << QByteArray(R"({"advance_ms": 31622400001})");
        QTest::newRow("not JSON") << QByteArray("advance");
    }
    void theDevelopmentClockTakesAWholeForwardStep()
    {
        QFETCH(QByteArray, body);
        // Sent by a guest: the clock asks for no account, so the refusal expected is 400 for the
        // body and not 401.
        const ServiceAnswer answer = client().postRaw(u"/dev/clock"_s, body, "application/json");
        QCOMPARE(answer.status, 400);
        QVERIFY(!answer.error().isEmpty());
    }

    void aTokenThatSaysErrorFails()
    {
        ServiceClient ann = client();
        QVERIFY(ann.signUpWithoutEmail(u"imp_err"_s));
        const QString job = ann.post(u"/api/import/yandex"_s, {{"token", "expired-ERROR-token"}})
                                .json.value("job")
                                .toString();
        QCOMPARE(ann.get(u"/api/import/status?job="_s + job).json.value("state"), u"reading"_s);
        // One step ends the reading stage, and the failure shows there, in place of the metadata
        // stage. Until then the job looks like any other.
        QVERIFY(ann.advanceClock(kImportStep)); // past reading
        const QJsonObject failed = ann.get(u"/api/import/status?job="_s + job).json;
        QCOMPARE(failed.value("state"), u"error"_s);
        QVERIFY(!failed.value("error").toString().isEmpty());
        // A token of nothing but spaces is refused in the answer itself, before there is a job to
        // ask about.
        QCOMPARE(ann.post(u"/api/import/yandex"_s, {{"token", "   "}}).error(),
                 u"Нужен токен Яндекс Музыки"_s);
        QCOMPARE(client().post(u"/api/import/yandex"_s, {{"token", "t"}}).status, 401);
    }

    void theWaveStaysUntilRefreshed()
    {
        ServiceClient ann = client();
        QVERIFY(ann.signUpWithoutEmail(u"wave_ann"_s));
        const QStringList first = trackIds(ann.get(u"/api/wave"_s).json.value("tracks"));
        QCOMPARE(first.size(), 25);
        // A set drops duplicates, so a size of 25 means that no track comes twice.
        QCOMPARE(QSet<QString>(first.begin(), first.end()).size(), 25);
        QCOMPARE(trackIds(ann.get(u"/api/wave"_s).json.value("tracks")), first);
        const QStringList refreshed = trackIds(ann.get(u"/api/wave?refresh=1"_s).json.value("tracks"));
        // The lists are compared with their order, so the same tracks in another order would count
        // as a new wave.
        QVERIFY(refreshed != first);
        // A refresh replaces the stored wave: a plain request afterwards gives the new one, not
        // the first.
        QCOMPARE(trackIds(ann.get(u"/api/wave"_s).json.value("tracks")), refreshed);
        QCOMPARE(trackIds(client().get(u"/api/wave"_s).json.value("tracks")).size(),
                 25); // guests get one too
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it has
// to stay below the class, since the generated code needs the definition of a Q_OBJECT class that
// lives in a .cpp.
QTEST_GUILESS_MAIN(TestDevServiceLibrary)
#include "tst_devservice_library.moc"
