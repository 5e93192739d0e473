#include "app/SonviraApp.h"

#include "FakeCredentialStore.h"
#include "HttpFixture.h"
#include "app/QmlPlugins.h"
#include "core/KeyValueStore.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

class TestSonviraApp : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;

    SonviraApp::Options options(std::optional<QString> link = std::nullopt)
    {
        return {_dir.filePath(u"store.sqlite"_s), std::move(link), std::make_unique<FakeCredentialStore>()};
    }

    // A root whose service is `server` (until cleanup()), with that service's session "sid=abc"
    // stored when asked.
    static std::unique_ptr<SonviraApp> rootFor(const HttpFixture& server, const QTemporaryDir& dir,
                                               bool session, std::optional<QString> launchLink = std::nullopt)
    {
        const QString storePath = dir.filePath(u"store.sqlite"_s);
        if (session) {
            KeyValueStore writer(storePath);
            QCoro::waitFor(writer.ready());
            writer.setString(u"sonvira.auth.cookie"_s, u"sid=abc"_s);
            writer.setString(u"sonvira.auth.origin"_s, server.baseUrl());
        }
        qputenv("SONVIRA_BASE_URL", server.baseUrl().toUtf8());
        auto credentials = std::make_unique<FakeCredentialStore>();
        credentials->available = false;
        return std::make_unique<SonviraApp>(
            SonviraApp::Options{storePath, std::move(launchLink), std::move(credentials)});
    }

private slots:
    void initTestCase() { QQuickStyle::setStyle(u"Basic"_s); }
    void cleanup() { qunsetenv("SONVIRA_BASE_URL"); }

    void theWindowLoadsAndTheSplashHandsOver()
    {
        SonviraApp app(options());
        QVERIFY(app.show());
        QSignalSpy done(&app, &SonviraApp::splashDoneChanged);
        // The splash calls back by itself after its 1800 ms animation and 400 ms pause.
        QVERIFY(done.wait(5000));
        QVERIFY(app.splashDone());
        QVERIFY(!app.loggedIn());
    }

    // A store written by a newer build stays as it is on disk, and the listener is told once, when
    // the splash hands over, that this run is signed out and keeps nothing.
    void aStoreOfANewerBuildIsLeftAloneAndToldOnce_data()
    {
        QTest::addColumn<int>("schema");
        QTest::newRow("this build's store") << 1;
        QTest::newRow("a newer build's store") << 99;
    }
    void aStoreOfANewerBuildIsLeftAloneAndToldOnce()
    {
        QFETCH(int, schema);
        QTemporaryDir dir;
        const QString storePath = dir.filePath(u"store.sqlite"_s);
        {
            KeyValueStore writer(storePath);
            QVERIFY(QCoro::waitFor(writer.ready()));
            writer.setString(u"sonvira.auth.cookie"_s, u"sid=abc"_s);
        }
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(storePath).constData(), &db), SQLITE_OK);
            const QByteArray pragma = "PRAGMA user_version = " + QByteArray::number(schema);
            QCOMPARE(sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        QFile file(storePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        {
            SonviraApp app({storePath, std::nullopt, std::make_unique<FakeCredentialStore>()});
            QSignalSpy notices(&app, &SonviraApp::notice);
            QVERIFY(QCoro::waitFor(app.store()->ready()));
            app.onSplashDone();
            QTRY_VERIFY(app.splashDone());
            const QStringList expected =
                schema > 1 ? QStringList{u"Данные записаны более новой версией — вход не восстановлен, "
                                         u"изменения этого запуска не сохранятся"_s}
                           : QStringList{};
            QStringList shown;
            for (const QList<QVariant>& args : notices)
                shown << args.at(0).toString();
            QCOMPARE(shown, expected);
            // This run still works: it signs in and out and saves, in memory.
            app.store()->setString(u"sonvira.auth.cookie"_s, u"sid=new"_s);
            QCoro::waitFor(app.store()->flush());
        }
        if (schema > 1) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        }
    }

    void linksAreHandledOnlyFromTheEndOfTheSplash()
    {
        SonviraApp app(options(u"sonvira://t/2"_s));
        QSignalSpy opened(&app, &SonviraApp::trackLinkOpened);
        app.receiveLink(u"https://example.org/t/3"_s);
        app.receiveLink(u"sonvira://t/4/x"_s); // not a track link
        QCOMPARE(opened.count(), 0);

        app.onSplashDone();
        QCOMPARE(opened.count(), 2);
        QCOMPARE(opened[0][0].toString(), u"2"_s);
        QCOMPARE(opened[1][0].toString(), u"3"_s);

        app.receiveLink(u"sonvira://anything/42"_s);
        QCOMPARE(opened.count(), 3);
        QCOMPARE(opened[2][0].toString(), u"42"_s);

        app.onSplashDone(); // the launch link is consumed once
        QCOMPARE(opened.count(), 3);
    }

    void oneGuestLimitDialogAtATime()
    {
        SonviraApp app(options());
        QVERIFY(app.show());
        QSignalSpy requests(&app, &SonviraApp::guestLimitDialogRequested);
        app.showGuestLimitDialog();
        app.showGuestLimitDialog();
        app.showGuestLimitDialog();
        // Each request is made after the current frame: by now all three have been handled.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(requests.count(), 1);

        app.guestLimitDialogClosed();
        app.showGuestLimitDialog();
        QTRY_COMPARE(requests.count(), 2);
    }

    void withoutAWindowTheDialogRequestIsDroppedAndMayComeAgain()
    {
        SonviraApp app(options());
        QSignalSpy requests(&app, &SonviraApp::guestLimitDialogRequested);
        app.showGuestLimitDialog();
        QCoreApplication::sendPostedEvents(); // the request is dropped after the current frame
        QCOMPARE(requests.count(), 0);
        QVERIFY(app.show());
        app.showGuestLimitDialog(); // the guard was cleared
        QTRY_COMPARE(requests.count(), 1);
    }

    void deepLinksPlayTheTrackTheyName_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("queue");
        QTest::newRow("a track") << QByteArray(R"({"track":{"id":"42","title":"Song","artist":"A"}})")
                                 << QStringList{u"42"_s};
        QTest::newRow("unknown id") << QByteArray(R"({"track":null})") << QStringList();
        QTest::newRow("not JSON") << QByteArray("<html>") << QStringList();
    }
    void deepLinksPlayTheTrackTheyName()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, queue);
        HttpFixture server;
        HttpFixture::Answer track = HttpFixture::Answer::json(answer);
        // The only answer with a cookie: once the client holds one, it has read this answer.
        track.headers.append({"Set-Cookie", QByteArray("sid=read")});
        server.script("/api/track", track);
        QTemporaryDir dir;
        auto app = rootFor(server, dir, false);
        QSignalSpy done(app.get(), &SonviraApp::splashDoneChanged);
        app->onSplashDone();
        QVERIFY(done.wait());
        app->receiveLink(u"sonvira://t/42"_s);

        // The update check after the splash asks the service too; the link makes one track request.
        QTRY_COMPARE(server.requestCount("/api/track"), 1);
        for (const HttpFixture::Request& request : server.requests()) {
            if (request.path() == "/api/track")
                QCOMPARE(request.target, QByteArray("/api/track?id=42"));
        }
        QTRY_VERIFY(app->api()->hasSession()); // the answer is read and acted on
        QStringList ids;
        for (const Track& track : app->player()->queue())
            ids.append(track.id());
        QCOMPARE(ids, queue);
    }

    // The launch link's track is fetched and loaded while the splash plays, and played when it ends
    // without being asked for again; a failed fetch is tried once more as any link is.
    void theLaunchLinkIsFetchedDuringTheSplash_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<int>("requests");
        QTest::newRow("a track") << QByteArray(R"({"track":{"id":"42","title":"Song","artist":"A"}})")
                                 << QStringList{u"42"_s} << 1;
        QTest::newRow("not JSON") << QByteArray("<html>") << QStringList() << 2;
    }
    void theLaunchLinkIsFetchedDuringTheSplash()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, queue);
        QFETCH(int, requests);
        HttpFixture server;
        server.script("/api/track", HttpFixture::Answer::json(answer));
        QTemporaryDir dir;
        auto app = rootFor(server, dir, false, u"sonvira://t/42"_s);
        QVERIFY(app->show());
        QTRY_COMPARE(server.requestCount("/api/track"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(app->splashDone(), 8000);

        QTRY_COMPARE(server.requestCount("/api/track"), requests);
        QStringList ids;
        for (const Track& track : app->player()->queue())
            ids.append(track.id());
        QCOMPARE(ids, queue);
    }

    void theSessionCheckEndsTheSplash_data()
    {
        QTest::addColumn<int>("answerDelayMs");
        QTest::newRow("a quick answer signs in before the shell shows") << 0;
        QTest::newRow("a late answer signs in after the 3 s limit") << 4000;
    }
    void theSessionCheckEndsTheSplash()
    {
        QFETCH(int, answerDelayMs);
        HttpFixture server;
        HttpFixture::Answer me = HttpFixture::Answer::json(R"({"user":{"username":"ann"}})");
        me.delayMs = answerDelayMs;
        server.script("/api/auth/me", me);
        QTemporaryDir dir;
        auto app = rootFor(server, dir, true);
        QSignalSpy done(app.get(), &SonviraApp::splashDoneChanged);
        QSignalSpy signedIn(app.get(), &SonviraApp::loggedInChanged);

        app->onSplashDone();
        QVERIFY(done.wait(5000));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().header("Cookie"), QByteArray("sid=abc"));
        QCOMPARE(app->loggedIn(), answerDelayMs == 0);
        QTRY_VERIFY_WITH_TIMEOUT(app->loggedIn(), 5000);
        QCOMPARE(app->player()->session()->username(), u"ann"_s);
        QCOMPARE(signedIn.count(), 1);
    }

    void theSignedInFlagSwapsTheScreens()
    {
        SonviraApp app(options());
        QSignalSpy changes(&app, &SonviraApp::loggedInChanged);
        app.onAuthChanged(false); // no change
        QCOMPARE(changes.count(), 0);
        app.onAuthChanged(true);
        app.onAuthChanged(true);
        QCOMPARE(changes.count(), 1);
        QVERIFY(app.loggedIn());
    }

    void aTabRequestWaitsOnlyForAShellThatCanServeIt()
    {
        SonviraApp app(options());
        // Signed out (the guest-limit dialog's "Войти"): no shell will take it.
        app.setTabRequest(2);
        QCOMPARE(app.tabRequest(), -1);
        app.onAuthChanged(true);
        QCOMPARE(app.tabRequest(), -1); // the next shell opens on its first tab
        app.setTabRequest(3);
        QCOMPARE(app.tabRequest(), 3);
        app.onAuthChanged(false); // the shell went before taking it
        QCOMPARE(app.tabRequest(), -1);
    }
};

QTEST_MAIN(TestSonviraApp)
#include "tst_sonviraapp.moc"
