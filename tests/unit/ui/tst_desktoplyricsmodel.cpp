/*
 * Drives the desktop lyrics model from a played track through the lyrics request, the parsed rows
 * and the shared cache to the current line and countdown. A fixture server supplies the answers, a
 * player on a fake audio backend supplies tracks and positions, and the tests read the model's
 * state and count requests. The cache outlives a single test, so it is emptied before the client
 * and player are built. Answers arrive asynchronously, hence the waiting checks after a request
 * and the plain ones where the result must already be there.
 */
#include "ClientHarness.h"
#include "FakeAudioPlayer.h"
#include "FixtureTestCase.h"
#include "playback/PlayerPositionNotifier.h"
#include "ui/lyrics/DesktopLyricsModel.h"
#include "ui/lyrics/LyricsCache.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Takes the artist before the title, while the Track constructor takes the title first. The 180
// seconds agree with the 180000 ms that at() reports as the duration.
Track track(const QString& id, const QString& artist, const QString& title)
{
    return Track(id, title, artist, std::nullopt, u"/audio/"_s + id + u".mp3"_s, u"3:00"_s, 180);
}

// The gap before 5 s leaves room for a countdown, and the spaces around b show whether texts are
// trimmed.
const QByteArray synced =
    R"({"found":true,"synced":true,"lines":[{"time":5,"text":"a"},{"time":9,"text":" b "}]})";

Lyrics lyricsWith(const QString& text)
{
    Lyrics lyrics;
    lyrics.found = true;
    lyrics.lines = {LyricLine{0, text}};
    return lyrics;
}
} // namespace

class TestDesktopLyricsModel : public FixtureTestCase
{
    Q_OBJECT

    std::unique_ptr<ClientHarness> _client;
    std::unique_ptr<PlayerProvider> _player;

    // Visibility is set before the player and the client, so a model built hidden never has a
    // shown moment in which it could send a request. With a track already playing, the request
    // starts before this returns.
    std::unique_ptr<DesktopLyricsModel> model(bool shown = true)
    {
        auto m = std::make_unique<DesktopLyricsModel>();
        // Checks the row model's signals and indexes for as long as the model lives, and turns a
        // violation into a test failure. The model is its parent and deletes it.
        new QAbstractItemModelTester(m->lines(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m.get());
        m->setShown(shown);
        m->setPlayer(_player.get());
        m->setApi(_client->api.get());
        return m;
    }
    void play(const Track& t) { _player->playList({t}, 0); }
    // The tests read the line and countdown straight after this call, so the notification is
    // forced instead of waiting for the notifier's own moment.
    void at(qint64 positionMs)
    {
        _player->positionNotifier()->update(positionMs, 180000);
        _player->positionNotifier()->forceNotify();
    }

private slots:
    void init()
    {
        setUp();
        // A record left for A and B by an earlier test would answer without a request, and the
        // checks on loading, request counts and cache size would fail.
        LyricsCache::shared().clear();
        _client = std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(),
                                                  ClientHarness::Setup{});
        _client->waitReady();
        _player = std::make_unique<PlayerProvider>(_client->shared.forPlayer(_client->store.get()), new FakeAudioPlayer);
        QCoro::waitFor(_player->restored());
    }
    void cleanup()
    {
        // The player was built from the client's shared state and store, so it goes before the
        // client does.
        _player.reset();
        _client.reset();
        tearDown();
    }

    // Only answers with found lyrics reach the cache. A body that is not JSON ends as not found,
    // while found lyrics whose lines are not an array end as a failed load. An entry without text
    // still makes a row, so the blank case counts two.
    void answersEndInTheirStates_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("cached");
        QTest::newRow("synced, texts as given") << synced << 2 << true << QString() << 1;
        QTest::newRow("times without synced")
            << QByteArray(R"({"found":true,"synced":false,"lines":[{"time":5,"text":"a"}]})") << 1 << false
            << QString() << 1;
        QTest::newRow("blank lines stay")
            << QByteArray(R"({"found":true,"lines":[{"text":"  "},{}]})") << 2 << false << QString() << 1;
        QTest::newRow("not found") << QByteArray(R"({"found":false})") << 0 << false
                                   << DesktopLyricsModel::notFound << 0;
        QTest::newRow("not JSON") << QByteArray("<html>") << 0 << false << DesktopLyricsModel::notFound << 0;
        QTest::newRow("unreadable lines")
            << QByteArray(R"({"found":true,"lines":7})") << 0 << false << DesktopLyricsModel::loadFailed << 0;
    }
    void answersEndInTheirStates()
    {
        QFETCH(QByteArray, json);
        _server->script("/api/lyrics", HttpFixture::Answer::json(json));
        play(track(u"t1"_s, u"A"_s, u"B"_s));
        auto m = model();
        // Checked before the event loop runs again: loading has to be set when the request is
        // sent, not when the answer comes.
        QVERIFY(m->loading());
        QTRY_VERIFY(!m->loading());
        QTEST(m->lines()->rowCount(), "lines");
        QTEST(m->synced(), "synced");
        QTEST(m->message(), "message");
        QTEST(LyricsCache::shared().size(), "cached");
        if (m->synced())
            QCOMPARE(m->lines()->data(m->lines()->index(1), LyricLinesModel::TextRole).toString(), u" b "_s);
    }

    // Countdown and current line at the positions of a song whose lines start at 5 s and 9 s.
    void theCurrentLineAndCountdownFollowThePosition()
    {
        _server->script("/api/lyrics", HttpFixture::Answer::json(synced));
        play(track(u"t1"_s, u"A"_s, u"B"_s));
        auto m = model();
        QTRY_COMPARE(m->lines()->rowCount(), 2);
        QSignalSpy lineMoves(m.get(), &DesktopLyricsModel::currentLineChanged);
        QSignalSpy reset(m->lines(), &QAbstractItemModel::modelReset);
        // Position, current line, countdown. The countdown is the time left before the first line,
        // rounded up to whole seconds, and shows only from 3 s down: at 1500 ms 3.5 s remain,
        // giving 0, and at 2500 ms 2.5 s remain, giving 3. At 7000 ms the next line is 2 s away,
        // yet it stays 0 because singing has begun.
        const QList<std::tuple<qint64, int, int>> steps{{1500, -1, 0}, {2000, -1, 3}, {2500, -1, 3},
                                                        {3000, -1, 2}, {4500, -1, 1}, {5000, 0, 0},
                                                        {7000, 0, 0},  {9000, 1, 0}};
        for (const auto& [position, line, countdown] : steps) {
            at(position);
            QCOMPARE(m->currentLine(), line);
            QCOMPARE(m->countdown(), countdown);
        }
        // The moves are -1 to 0 at 5000 ms and 0 to 1 at 9000 ms; steps that keep the line emit
        // nothing, and moving never resets the rows.
        QCOMPARE(lineMoves.size(), 2);
        QCOMPARE(reset.size(), 0);
    }

    // The line carries a time, but without the synced flag it is ignored even at 60 s.
    void unsyncedLyricsHaveNoCurrentLine()
    {
        _server->script("/api/lyrics",
                        HttpFixture::Answer::json(R"({"found":true,"lines":[{"time":1,"text":"a"}]})"));
        play(track(u"t1"_s, u"A"_s, u"B"_s));
        auto m = model();
        QTRY_COMPARE(m->lines()->rowCount(), 1);
        at(60000);
        QCOMPARE(m->currentLine(), -1);
        QCOMPARE(m->countdown(), 0);
    }

    void tracksWithTheSameArtistAndTitleShareOneRecord()
    {
        _server->script("/api/lyrics", HttpFixture::Answer::json(synced));
        auto m = model();
        play(track(u"t1"_s, u"A"_s, u"B"_s));
        QTRY_COMPARE(m->lines()->rowCount(), 2);
        play(track(u"t2"_s, u"C"_s, u"D"_s));
        QTRY_COMPARE(_server->requestCount("/api/lyrics"), 2);
        // The second answer must be in before the third track plays, or its loading state could
        // not be told from a new request.
        QTRY_VERIFY(!m->loading());
        play(track(u"t3"_s, u"A"_s, u"B"_s)); // another id, same record
        QVERIFY(!m->loading());
        QCOMPARE(m->lines()->rowCount(), 2);
        auto second = model(); // another view starts from the same cache
        QCOMPARE(second->lines()->rowCount(), 2);
        QCOMPARE(_server->requestCount("/api/lyrics"), 2);
    }

    void aHiddenColumnAsksNothingUntilShown()
    {
        _server->script("/api/lyrics", HttpFixture::Answer::json(synced));
        play(track(u"t1"_s, u"A"_s, u"B"_s));
        auto m = model(false);
        play(track(u"t2"_s, u"C"_s, u"D"_s));
        QCOMPARE(_server->requestCount("/api/lyrics"), 0);
        QVERIFY(!m->loading());
        m->setShown(true);
        QVERIFY(m->loading());
        QTRY_COMPARE(m->lines()->rowCount(), 2);
        QCOMPARE(_server->requestCount("/api/lyrics"), 1);
        // The first request on record is for C and D, so A and B, replaced while hidden, were
        // never asked for.
        QVERIFY(QString::fromUtf8(_server->requests().first().target).contains(u"artist=C&track=D"_s));
        // Hidden and shown again for the same track: held, no request.
        m->setShown(false);
        m->setShown(true);
        QCOMPARE(m->lines()->rowCount(), 2);
        QCOMPARE(_server->requestCount("/api/lyrics"), 1);
    }

    void aHiddenColumnKeepsItsLineUntilShown()
    {
        _server->script("/api/lyrics", HttpFixture::Answer::json(synced));
        play(track(u"t1"_s, u"A"_s, u"B"_s));
        auto m = model();
        QTRY_COMPARE(m->lines()->rowCount(), 2);
        at(6000);
        QCOMPARE(m->currentLine(), 0);
        m->setShown(false);
        QSignalSpy moved(m.get(), &DesktopLyricsModel::currentLineChanged);
        at(10000);
        at(3000);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(m->currentLine(), 0);
        m->setShown(true); // straight to where playback is
        QCOMPARE(m->currentLine(), -1);
        QCOMPARE(m->countdown(), 2);
    }

    void anAnswerForAnEarlierTrackIsCachedButNotShown()
    {
        HttpFixture::Answer slow = HttpFixture::Answer::json(synced);
        slow.delayMs = 300;
        _server->script("/api/lyrics", slow);
        auto m = model();
        play(track(u"t1"_s, u"A"_s, u"B"_s));
        // The first request has to arrive before the path is scripted again, so that the slow
        // answer belongs to A and B.
        QTRY_COMPARE(_server->requestCount("/api/lyrics"), 1);
        _server->script("/api/lyrics", HttpFixture::Answer::json(R"({"found":false})"));
        play(track(u"t2"_s, u"C"_s, u"D"_s));
        // A not-found answer is never cached, so a size of 1 proves that the late lyrics for A and
        // B came in, while the rows and message still belong to C and D.
        QTRY_COMPARE_WITH_TIMEOUT(LyricsCache::shared().size(), 1, 10000);
        QTRY_VERIFY(!m->loading());
        QCOMPARE(m->lines()->rowCount(), 0);
        QCOMPARE(m->message(), DesktopLyricsModel::notFound);
    }

    // With room for two, looking up a leaves b as the oldest, so inserting c drops b.
    void theCacheKeepsTheMostRecentlyUsedRecords()
    {
        LyricsCache cache(2);
        cache.insert(u"a|1"_s, lyricsWith(u"one"_s));
        cache.insert(u"b|2"_s, lyricsWith(u"two"_s));
        QVERIFY(cache.find(u"a|1"_s)); // a is now the most recently used
        cache.insert(u"c|3"_s, lyricsWith(u"three"_s));
        QCOMPARE(cache.size(), 2);
        QVERIFY(!cache.find(u"b|2"_s));
        QCOMPARE(cache.find(u"a|1"_s)->lines.first().text, u"one"_s);
        cache.insert(u"c|3"_s, lyricsWith(u"again"_s)); // replacing does not grow it
        QCOMPARE(cache.size(), 2);
        QCOMPARE(cache.find(u"c|3"_s)->lines.first().text, u"again"_s);
        // The key joins artist and title with a bar and leaves both as they are, including a bar
        // inside the title.
        QCOMPARE(LyricsCache::keyOf(u"A & B"_s, u"x|y"_s), u"A & B|x|y"_s);
    }
};

QTEST_GUILESS_MAIN(TestDesktopLyricsModel)
#include "tst_desktoplyricsmodel.moc"
