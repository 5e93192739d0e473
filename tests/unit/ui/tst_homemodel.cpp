#include "ClientHarness.h"
#include "FakeAudioPlayer.h"
#include "FixtureTestCase.h"
#include "TrackListAnswers.h"
#include "ui/library/HomeModel.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
using tracklist::searchTargets;
using tracklist::timer;

QByteArray trackList(const QString& prefix, int count, const QString& key = u"tracks"_s)
{
    return tracklist::json(prefix, count, key);
}

QStringList idsOf(const HomeModel& m)
{
    return tracklist::column(m, HomeModel::IdRole);
}
} // namespace

class TestHomeModel : public FixtureTestCase
{
    Q_OBJECT

    std::unique_ptr<ClientHarness> _client;
    std::unique_ptr<PlayerProvider> _player;

    // A model showing the loaded popular list, watched by the model tester.
    std::unique_ptr<HomeModel> loadedModel(int popular = 3)
    {
        _server->script("/api/popular", HttpFixture::Answer::json(trackList(u"p"_s, popular)));
        auto m = std::make_unique<HomeModel>();
        new QAbstractItemModelTester(m.get(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m.get());
        m->setPlayer(_player.get());
        m->setApi(_client->api.get());
        [&] {
            QVERIFY(m->loading());
            QTRY_VERIFY(!m->loading());
        }();
        _server->clearRequests();
        return m;
    }

private slots:
    void init()
    {
        setUp();
        _client = std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(),
                                                  ClientHarness::Setup{});
        _client->waitReady();
        _player = std::make_unique<PlayerProvider>(_client->shared.forPlayer(_client->store.get()),
                                                   new FakeAudioPlayer);
        QCoro::waitFor(_player->restored());
    }
    void cleanup()
    {
        _player.reset();
        _client.reset();
        tearDown();
    }

    void popularRowsCarryTheirTracksAndPlayTheShownList()
    {
        auto m = loadedModel(3);
        QCOMPARE(idsOf(*m), (QStringList{u"p0"_s, u"p1"_s, u"p2"_s}));
        const QModelIndex second = m->index(1);
        QCOMPARE(m->data(second, HomeModel::TitleRole).toString(), u"p 1"_s);
        QCOMPARE(m->data(second, HomeModel::ArtistRole).toString(), u"A"_s);
        QCOMPARE(m->data(second, HomeModel::DurationRole).toString(), u"3:05"_s);
        QCOMPARE(m->data(second, HomeModel::TrackRole).value<Track>().id(), u"p1"_s);

        m->play(1);
        QCOMPARE(_player->current().id(), u"p1"_s);
        QCOMPARE(_player->queue().size(), 3);
        m->play(3); // past the end: nothing changes
        m->play(-1);
        QCOMPARE(_player->current().id(), u"p1"_s);
    }

    void theCollageTakesTheFirstFourTracksWithACover()
    {
        _server->script("/api/popular", HttpFixture::Answer::json(R"({"tracks":[
            {"id":"a","cover":"/c/a.jpg"},{"id":"b","cover":""},{"id":"c"},{"id":"d","cover":"/c/d.jpg"},
            {"id":"e","cover":"/c/e.jpg"},{"id":"f","cover":"/c/f.jpg"},{"id":"g","cover":"/c/g.jpg"}]})"));
        HomeModel m;
        m.setApi(_client->api.get());
        QTRY_COMPARE(m.rowCount(), 7);
        const auto covers = [&m] {
            QStringList shown;
            for (const Track& t : m.collage()->tracks())
                shown << t.id() + u' ' + t.cover().value_or(QString());
            return shown;
        };
        QCOMPARE(covers(), (QStringList{u"a /c/a.jpg"_s, u"d /c/d.jpg"_s, u"e /c/e.jpg"_s, u"f /c/f.jpg"_s}));
        QCOMPARE(m.collage()->rowCount(), 4);

        // The same covers again redraw nothing; a cover that changed replaces the rows.
        QSignalSpy resets(m.collage(), &QAbstractItemModel::modelReset);
        QSignalSpy shownChanges(&m, &HomeModel::rowsShownChanged);
        m.reload();
        QTRY_COMPARE(shownChanges.count(), 1);
        QCOMPARE(resets.count(), 0);
        _server->script("/api/popular", HttpFixture::Answer::json(R"({"tracks":[
            {"id":"a","cover":"/c/a2.jpg"},{"id":"d","cover":"/c/d.jpg"}]})"));
        m.reload();
        QTRY_COMPARE(shownChanges.count(), 2);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(covers(), (QStringList{u"a /c/a2.jpg"_s, u"d /c/d.jpg"_s}));
    }

    void shuffledPlayKeepsEveryShownTrack()
    {
        auto m = loadedModel(20);
        m->playShuffled();
        QStringList queued;
        for (const Track& t : _player->queue())
            queued << t.id();
        QCOMPARE(_player->currentIndex(), 0);
        queued.sort();
        QStringList shown = idsOf(*m);
        shown.sort();
        QCOMPARE(queued, shown);
    }

    void theWaveIsFetchedOnceAndShownTenAtATime()
    {
        auto m = loadedModel();
        _server->script("/api/wave", HttpFixture::Answer::json(trackList(u"w"_s, 25)));
        m->setRecMode(true);
        QTRY_VERIFY(!m->loading());
        QCOMPARE(m->rowCount(), 10);
        QVERIFY(m->canLoadMore());
        m->loadMore();
        QCOMPARE(m->rowCount(), 20);
        m->loadMore();
        QCOMPARE(m->rowCount(), 25);
        QVERIFY(!m->canLoadMore());

        m->setRecMode(false);
        QCOMPARE(m->rowCount(), 3);
        m->setRecMode(true); // the fetched wave and its shown count are kept
        QCOMPARE(m->rowCount(), 25);
        QCOMPARE(_server->requests().size(), 1);
        QCOMPARE(_server->requests()[0].target, QByteArray("/api/wave"));

        m->reload(); // a fresh selection, shown from ten again
        QTRY_VERIFY(!m->loading());
        QCOMPARE(_server->requests().last().target, QByteArray("/api/wave?refresh=1"));
        QCOMPARE(m->rowCount(), 10);
    }

    void onlyTheTextPresentAfterTheLastEditIsSearched()
    {
        auto m = loadedModel();
        _server->script("/api/search", HttpFixture::Answer::json(trackList(u"s"_s, 2, u"results"_s)));
        m->setSearchText(u"a"_s);
        m->setSearchText(u"ab"_s);
        QVERIFY(m->searchMode());
        m->setSearchText(u" abc"_s);
        QTRY_COMPARE(m->rowCount(), 2);
        QCOMPARE(idsOf(*m), (QStringList{u"s0"_s, u"s1"_s}));
        QCOMPARE(searchTargets(*_server), QStringList{u"/api/search?q=abc&limit=50"_s});

        QSignalSpy debounced(&timer(*m, u"searchDebounce"_s), &QTimer::timeout);
        m->setSearchText(u" abc "_s); // the same trimmed query is not sent again
        QVERIFY(debounced.wait());
        QVERIFY(!m->searching());

        m->setSearchText(u"   "_s); // blank: the home list is back at once
        QVERIFY(!m->searchMode());
        QCOMPARE(m->rowCount(), 3);

        m->setSearchText(u"abc"_s); // after leaving, the same query is searched again
        QTRY_COMPARE(searchTargets(*_server).size(), 2);
        QTRY_VERIFY(!m->searching());
        QCOMPARE(m->rowCount(), 2);
        // Nothing else was sent: a repeated " abc " would have gone out before this answer came.
        QCOMPARE(searchTargets(*_server),
                 (QStringList{u"/api/search?q=abc&limit=50"_s, u"/api/search?q=abc&limit=50"_s}));
    }

    void aLateAnswerForAnOlderQueryIsDropped()
    {
        auto m = loadedModel();
        HttpFixture::Answer slow = HttpFixture::Answer::json(trackList(u"old"_s, 4, u"results"_s));
        slow.delayMs = 2 * 420; // twice the search wait
        // The only answer with a cookie: once the client holds one, it has read this answer.
        slow.headers.append({"Set-Cookie", QByteArray("sid=old")});
        _server->script("/api/search", slow);
        m->setSearchText(u"old"_s);
        QTRY_COMPARE(searchTargets(*_server).size(), 1);
        QVERIFY(m->searching());

        _server->script("/api/search", HttpFixture::Answer::json(trackList(u"new"_s, 1, u"results"_s)));
        m->setSearchText(u"new"_s);
        QTRY_COMPARE(searchTargets(*_server).size(), 2);
        QTRY_VERIFY(!m->searching());
        QCOMPARE(idsOf(*m), QStringList{u"new0"_s});
        QTRY_VERIFY(_client->api->hasSession()); // the older answer arrives meanwhile
        QCOMPARE(idsOf(*m), QStringList{u"new0"_s});
    }

    void aBurstOfLikesReloadsTheWaveOnceOnlyInWaveMode()
    {
        auto m = loadedModel();
        Likes& liked = _client->shared.likes;
        QTimer& settle = timer(*m, u"likesSettle"_s);
        QCOMPARE(settle.interval(), 1200); // likes settle for 1.2 s before the list is asked again
        const auto waveRequests = [&] { return _server->requestCount("/api/wave"); };
        const auto like = [&](const QString& id) { liked.toggle(id, m->shown().at(idsOf(*m).indexOf(id))); };
        const auto likeThree = [&] {
            for (const QString& id : {u"p0"_s, u"p1"_s, u"p2"_s})
                like(id);
        };

        likeThree(); // popular mode: no reaction
        QVERIFY(!settle.isActive());

        _server->script("/api/wave", HttpFixture::Answer::json(trackList(u"p"_s, 12)));
        m->setRecMode(true);
        QTRY_VERIFY(!m->loading());
        m->loadMore();
        QCOMPARE(waveRequests(), 1);

        // A like after part of the wait has passed starts it over. The wait is held long here, so
        // that the time the test takes never ends it, and precise, so that its remaining time is
        // not rounded. Started over, it lacks at most the likes' own time; not started over, it
        // would lack the 100 ms that passed before them as well.
        constexpr int kLongWaitMs = 3'600'000;
        settle.setInterval(kLongWaitMs);
        settle.setTimerType(Qt::PreciseTimer);
        likeThree();
        QVERIFY(settle.isActive());
        QTRY_VERIFY(settle.remainingTime() < kLongWaitMs - 100);
        QElapsedTimer likes;
        likes.start();
        likeThree();
        const int left = settle.remainingTime();
        QVERIFY2(left >= kLongWaitMs - likes.elapsed() - 1, qPrintable(QString::number(left)));
        QCOMPARE(waveRequests(), 1);

        QSignalSpy settled(&settle, &QTimer::timeout);
        settle.setInterval(1200); // from here on the wait runs as it does in the app
        QTRY_COMPARE(waveRequests(), 2);
        QCOMPARE(settled.count(), 1);
        QCOMPARE(_server->requests().last().target, QByteArray("/api/wave")); // not a fresh selection
        // The reload shows ten again, and nothing else waits to reload.
        QTRY_COMPARE(m->rowCount(), 10);
        QVERIFY(!settle.isActive());

        // One more like reloads once more, a whole wait later; a reload owed to the earlier likes
        // would have come before it.
        like(u"p5"_s);
        QTRY_COMPARE(settled.count(), 2);
        QTRY_VERIFY(!m->loading());
        QCOMPARE(waveRequests(), 3);
    }
    void savedNoteSaysWhenTheListCame_data()
    {
        QTest::addColumn<QDateTime>("fetchedAt");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("note");
        const QDate day(2026, 12, 18);
        const auto at = [](QDate date, int h, int m) { return QDateTime(date, QTime(h, m)); };
        QTest::newRow("today") << at(day, 7, 52) << at(day, 9, 0) << u"сохранено сегодня в 07:52"_s;
        QTest::newRow("yesterday") << at(day.addDays(-1), 21, 40) << at(day, 9, 0)
                                   << u"сохранено вчера в 21:40"_s;
        QTest::newRow("over midnight")
            << at(day.addDays(-1), 23, 59) << at(day, 0, 1) << u"сохранено вчера в 23:59"_s;
        QTest::newRow("earlier") << at(day.addDays(-6), 8, 5) << at(day, 9, 0)
                                 << u"сохранено 12.12 в 08:05"_s;
    }
    void savedNoteSaysWhenTheListCame()
    {
        QFETCH(QDateTime, fetchedAt);
        QFETCH(QDateTime, now);
        QFETCH(QString, note);
        QCOMPARE(HomeModel::savedNote(fetchedAt, now), note);
    }

    void theListsLastReceivedShowWhileTheServiceIsAwayAndRefreshOnItsReturn()
    {
        _client->signIn(u"ann"_s);
        {
            auto m = loadedModel(3);
            m->setStore(_client->store.get());
            m->reload(); // kept as it is received
            QTRY_VERIFY(!m->loading());
            _server->script("/api/wave", HttpFixture::Answer::json(trackList(u"w"_s, 12)));
            m->setRecMode(true);
            QTRY_VERIFY(!m->loading());
            QCOMPARE(m->savedNote(), QString());
        }

        // The next screen finds no service: the kept lists show at once, marked, and stay.
        HttpFixture::Answer away;
        away.drop = true;
        _server->setDefaultAnswer(away);
        _server->script("/api/popular", away);
        _server->script("/api/wave", away);
        HomeModel m;
        m.setPlayer(_player.get());
        m.setApi(_client->api.get());
        m.setStore(_client->store.get());
        QTRY_COMPARE(idsOf(m), (QStringList{u"p0"_s, u"p1"_s, u"p2"_s}));
        QTRY_VERIFY(!m.loading());
        QVERIFY(_client->api->connection()->offline());
        QCOMPARE(idsOf(m), (QStringList{u"p0"_s, u"p1"_s, u"p2"_s}));
        QVERIFY2(m.savedNote().startsWith(u"сохранено сегодня в "_s), qPrintable(m.savedNote()));
        m.setRecMode(true);
        QTRY_VERIFY(!m.loading());
        QCOMPARE(m.rowCount(), 10);
        QCOMPARE(idsOf(m).first(), u"w0"_s);
        QVERIFY(!m.savedNote().isEmpty());

        // The service is back: both lists come again, silently, and are no longer marked.
        _server->script("/api/popular", HttpFixture::Answer::json(trackList(u"q"_s, 2)));
        _server->script("/api/wave", HttpFixture::Answer::json(trackList(u"v"_s, 4)));
        _server->setDefaultAnswer(HttpFixture::Answer::json(R"({"user":null})"));
        _client->api->connection()->retry();
        QTRY_COMPARE(idsOf(m), (QStringList{u"v0"_s, u"v1"_s, u"v2"_s, u"v3"_s}));
        QCOMPARE(m.savedNote(), QString());
        m.setRecMode(false);
        QTRY_COMPARE(idsOf(m), (QStringList{u"q0"_s, u"q1"_s}));

        // Another listener on this computer never sees them.
        _client->shared.session.setLoggedIn(true, u"bob"_s);
        _server->script("/api/popular", away);
        HomeModel other;
        other.setPlayer(_player.get());
        other.setApi(_client->api.get());
        other.setStore(_client->store.get());
        QTRY_VERIFY(!other.loading());
        QCOMPARE(other.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestHomeModel)
#include "tst_homemodel.moc"
