/*
 * Drives a PlayerSearchModel against a scripted HTTP server and checks which requests leave it and
 * which rows it ends up showing. A test scripts an answer for the search path, sets text on the
 * model, then lets the debounce run out or calls searchNow() to skip it. Answers arrive through
 * the event loop, so rows are polled with QTRY macros while effects of the call itself are
 * compared directly. The model needs its api and player set first, and init() must have built
 * both.
 */
#include "ClientHarness.h"
#include "FakeAudioPlayer.h"
#include "FixtureTestCase.h"
#include "TrackListAnswers.h"
#include "ui/player/PlayerSearchModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
using tracklist::searchTargets;

// A row is named after the prefix and its index, so a test can tell which answer it sees: prefix
// "r" gives title "r 0" and id "r0". The 65 seconds are what the duration text is checked against.
HttpFixture::Answer results(const QString& prefix, int count, int delayMs = 0)
{
    HttpFixture::Answer answer = HttpFixture::Answer::json(tracklist::json(prefix, count, u"results"_s, 65));
    answer.delayMs = delayMs;
    return answer;
}

QStringList titlesOf(const PlayerSearchModel& m)
{
    return tracklist::column(m, PlayerSearchModel::TitleRole);
}

// The request target expected for a query that needs no percent-encoding; the limit of 40 is part
// of the compared text.
QString sent(const QString& query)
{
    return u"/api/search?q=%1&limit=40"_s.arg(query);
}
} // namespace

class TestPlayerSearchModel : public FixtureTestCase
{
    Q_OBJECT

    std::unique_ptr<ClientHarness> _client;
    std::unique_ptr<PlayerProvider> _player;

    std::unique_ptr<PlayerSearchModel> model()
    {
        auto m = std::make_unique<PlayerSearchModel>();
        // The tester is a child of the model, so it checks the model's signals for as long as the
        // model lives and is deleted with it.
        new QAbstractItemModelTester(m.get(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m.get());
        m->setApi(_client->api.get());
        m->setPlayer(_player.get());
        return m;
    }
private slots:
    void init()
    {
        // Must come first: the harness below takes its store path from _dir and its address from
        // _server.
        setUp();
        _client = std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(),
                                                  ClientHarness::Setup{});
        _client->waitReady();
        _player = std::make_unique<PlayerProvider>(_client->shared.forPlayer(_client->store.get()), new FakeAudioPlayer);
        // Restoring the player is asynchronous; waiting here means that a test starts only once it
        // is over.
        QCoro::waitFor(_player->restored());
    }
    void cleanup()
    {
        // The player was built from the client's shared state and store, so it goes before the
        // client.
        _player.reset();
        _client.reset();
        tearDown();
    }

    void keystrokesSendOneSearchAfterTheDebounce()
    {
        _server->script("/api/search", results(u"r"_s, 2));
        auto m = model();
        m->setText(u"a"_s);
        m->setText(u"ab"_s);
        // The spaces around the text are dropped before sending: the one request asks for "abc".
        m->setText(u" abc "_s);
        QVERIFY(tracklist::timer(*m, u"searchDebounce"_s).isActive());
        QCOMPARE(tracklist::timer(*m, u"searchDebounce"_s).interval(), 420);
        QCOMPARE(_server->requestCount("/api/search"), 0);
        // The spy is attached while the timer still runs, so the timeout cannot be missed.
        QSignalSpy fired(&tracklist::timer(*m, u"searchDebounce"_s), &QTimer::timeout);
        QVERIFY(fired.wait(5000));
        QVERIFY(m->searching());
        QTRY_COMPARE(titlesOf(*m), (QStringList{u"r 0"_s, u"r 1"_s}));
        QVERIFY(!m->searching());
        QCOMPARE(searchTargets(*_server), QStringList{sent(u"abc"_s)});
        // 65 seconds are one minute and five seconds, with the seconds padded to two digits.
        QCOMPARE(m->data(m->index(0), PlayerSearchModel::DurationRole).toString(), u"1:05"_s);
    }

    // The first query's answer arrives after the second's and must not cover it.
    void aSupersededAnswerIsDropped()
    {
        auto m = model();
        _server->script("/api/search", results(u"old"_s, 3, 600));
        m->setText(u"a"_s);
        m->searchNow();
        // The server must have taken the first request before its script is replaced, or the first
        // query would get the "new" answer.
        QTRY_COMPARE(_server->requestCount("/api/search"), 1);
        _server->script("/api/search", results(u"new"_s, 1, 0));
        m->setText(u"ab"_s);
        m->searchNow();
        QTRY_COMPARE(titlesOf(*m), QStringList{u"new 0"_s});
        // Attached once "new 0" is shown, so from here on a late "old" answer would count as an
        // extra reset.
        QSignalSpy reset(m.get(), &QAbstractItemModel::modelReset);
        // The old answer is sent after the new one; a third search proves it has been read.
        _server->script("/api/search", results(u"third"_s, 2, 900));
        m->setText(u"abc"_s);
        m->searchNow();
        QTRY_COMPARE_WITH_TIMEOUT(titlesOf(*m), (QStringList{u"third 0"_s, u"third 1"_s}), 10000);
        // The one reset is the third answer's. "old" was due 600 ms after its request and "third"
        // comes 900 ms after a later one, so "old" had its chance before this point.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(searchTargets(*_server), (QStringList{sent(u"a"_s), sent(u"ab"_s), sent(u"abc"_s)}));
    }

    void blankTextClearsWithoutARequest()
    {
        _server->script("/api/search", results(u"r"_s, 2));
        auto m = model();
        m->setText(u"x"_s);
        m->searchNow();
        QTRY_COMPARE(m->rowCount(), 2);
        // Text of spaces alone counts as blank: the rows go at once, within the call, and no
        // debounce is left running.
        m->setText(u"   "_s);
        QCOMPARE(m->rowCount(), 0);
        QVERIFY(!tracklist::timer(*m, u"searchDebounce"_s).isActive());
        // Asking directly does not get round the blank check; the count stays at the one request
        // sent for "x".
        m->searchNow();
        QCOMPARE(_server->requestCount("/api/search"), 1);
    }

    void aFailedSearchShowsNoResultsAndStops()
    {
        // An error status with a body that is not JSON, so there is nothing to read rows from.
        _server->script("/api/search", HttpFixture::Answer{502, {}, "<html>"});
        auto m = model();
        m->setText(u"x"_s);
        m->searchNow();
        QVERIFY(m->searching());
        QTRY_VERIFY(!m->searching());
        QCOMPARE(m->rowCount(), 0);
    }

    void aTappedResultReplacesTheQueue()
    {
        QList<Track> thirty;
        for (int i = 0; i < 30; ++i)
            thirty << Track(u"q%1"_s.arg(i), u"q"_s, u"A"_s, std::nullopt, u"/a.mp3"_s, std::nullopt, 60);
        _player->playList(thirty, 3);
        _server->script("/api/search", results(u"r"_s, 3));
        auto m = model();
        m->setText(u"x"_s);
        m->searchNow();
        QTRY_COMPARE(m->rowCount(), 3);
        // The queue of thirty is replaced by the tapped track alone, not by all three results;
        // appending would have left 31 entries.
        m->play(1);
        QCOMPARE(_player->queue().size(), 1);
        QCOMPARE(_player->current().id(), u"r1"_s);
        m->play(7); // outside the rows: nothing
        QCOMPARE(_player->current().id(), u"r1"_s);
    }
};

QTEST_GUILESS_MAIN(TestPlayerSearchModel)
#include "tst_playersearchmodel.moc"
