/*
 * Runs the lyrics models against a scripted HTTP server and the harness's player, API and
 * downloads. A test usually starts the harness, scripts the answer for /api/lyrics, plays a track
 * and builds a model, then waits for loading() to end and compares the lines and the number of
 * requests. Records are shared between models through LyricsCache, which lives as long as the
 * process and is therefore emptied before each test.
 */
#include "LibraryHarness.h"
#include "playback/PlayerPositionNotifier.h"
#include "ui/lyrics/DesktopLyricsModel.h"
#include "ui/lyrics/LyricsCache.h"
#include "ui/lyrics/LyricsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Only the id and the title vary, and the id also names the audio file. The title matters where a
// test looks for it in the request.
Track track(const QString& id, const QString& title = u"Песня"_s)
{
    return Track(id, title, u"Артист"_s, std::nullopt, u"/audio/"_s + id + u".mp3"_s, u"3:00"_s, 180);
}

// A delay holds the answer back, which lets a test act while the request is still on its way.
HttpFixture::Answer lyricsAnswer(const QByteArray& json, int delayMs = 0)
{
    HttpFixture::Answer answer = HttpFixture::Answer::json(json);
    answer.delayMs = delayMs;
    return answer;
}

// Times are in seconds, so 5.2 is reached at position 5200 ms. The blanks around "first" are
// deliberate: the phone's model trims them and the desktop's keeps them.
const QByteArray synced = R"({"found":true,"synced":true,"lines":[
    {"time":0,"text":"intro"},{"time":5.2,"text":" first "},{"time":9.8,"text":"second"}]})";

QStringList textsOf(const LyricLinesModel& lines)
{
    QStringList texts;
    for (int row = 0; row < lines.rowCount(); ++row)
        texts << lines.data(lines.index(row), LyricLinesModel::TextRole).toString();
    return texts;
}
} // namespace

class TestLyricsModel : public LibraryTestCase
{
    Q_OBJECT

    // The lyrics model of a screen that shows them, following the harness's shared objects.
    std::unique_ptr<LyricsModel> model()
    {
        auto m = std::make_unique<LyricsModel>();
        // The tester is owned by the model and goes with it, so the bare new needs no delete.
        new QAbstractItemModelTester(m->lines(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m.get());
        // The model is marked as shown before it gets the player and the API. With a track already
        // playing, the request is therefore under way when this function returns, and tests check
        // loading() right after it.
        m->setShown(true);
        m->setPlayer(_app->player.get());
        m->setApi(_app->api.get());
        m->setDownloads(_app->downloads.get());
        return m;
    }
    // A list of one track started at index 0 makes that track the current one.
    void play(const Track& t) { _app->player->playList({t}, 0); }

private slots:
    void init()
    {
        setUp();
        // Without this, the record of track "a" from an earlier test would be served from the
        // cache, and tests that expect one request would count none.
        LyricsCache::shared().clear();
    }
    void cleanup() { tearDown(); }

    void answersEndInTheirStates_data()
    {
        QTest::addColumn<HttpFixture::Answer>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<QString>("message");
        // The text " first " is expected without its blanks here.
        QTest::newRow("synced found")
            << lyricsAnswer(synced) << QStringList{u"intro"_s, u"first"_s, u"second"_s} << true << QString();
        QTest::newRow("plain found")
            << lyricsAnswer(R"({"found":true,"synced":false,"lines":[{"text":"a"},{"text":"b"}]})")
            << QStringList{u"a"_s, u"b"_s} << false << QString();
        QTest::newRow("found, only blank lines: no message, the views say not found")
            << lyricsAnswer(R"({"found":true,"lines":[{"time":1,"text":"  "}]})") << QStringList{} << false
            << QString();
        QTest::newRow("not found") << lyricsAnswer(R"({"found":false})") << QStringList{} << false
                                   << LyricsModel::notFound;
        // Only the JSON boolean true counts as found; the string "true" is treated like a track
        // without lyrics.
        QTest::newRow("found as text") << lyricsAnswer(R"({"found":"true","lines":[{"text":"a"}]})")
                                       << QStringList{} << false << LyricsModel::notFound;
        // A time given as a string spoils the whole answer and ends in loadFailed. The 502 in the
        // next row ends in notFound instead, so the two failures show different messages.
        QTest::newRow("malformed lines")
            << lyricsAnswer(R"({"found":true,"lines":[{"time":"1","text":"a"}]})") << QStringList{} << false
            << LyricsModel::loadFailed;
        QTest::newRow("service failure")
            << HttpFixture::Answer{502, {}, "<html>"} << QStringList{} << false << LyricsModel::notFound;
    }
    void answersEndInTheirStates()
    {
        QFETCH(HttpFixture::Answer, answer);
        start();
        // The answer is scripted before the track plays, so it is in place whenever the request
        // arrives.
        _server->script("/api/lyrics", answer);
        play(track(u"a"_s));
        auto m = model();
        // Loading has begun by the time model() returns; the QTRY check below runs the event loop
        // until the answer is handled.
        QVERIFY(m->loading());
        QCOMPARE(m->trackId(), u"a"_s);
        QTRY_VERIFY(!m->loading());
        QTEST(textsOf(*m->lines()), "texts");
        QTEST(m->timed(), "timed");
        QTEST(m->message(), "message");
        // One request for each row, the failing ones included: a failure is not followed by a
        // second attempt.
        QCOMPARE(_server->requestCount("/api/lyrics"), 1);
    }

    void aNotFoundTrackIsNotAskedAgainWhileCurrent()
    {
        start();
        _server->script("/api/lyrics", lyricsAnswer(R"({"found":false})"));
        play(track(u"a"_s));
        auto m = model();
        QTRY_COMPARE(m->message(), LyricsModel::notFound);
        play(track(u"a"_s)); // the same track again
        // A longer queue leaves the current track as it is, so it must not start a load either.
        _app->player->addToQueue(track(u"b"_s));
        QCOMPARE(_server->requestCount("/api/lyrics"), 1);
        // A new load would show here at once, even before its request reached the server.
        QVERIFY(!m->loading());
    }

    // The phone's player is hidden while it is closed and in the desktop layout: it asks for nothing
    // then, lets the old track's lines go when the track changes, and loads once shown.
    void aHiddenPlayerAsksNothingUntilShown()
    {
        start();
        _server->script("/api/lyrics", lyricsAnswer(synced));
        play(track(u"a"_s));
        auto m = model();
        QTRY_COMPARE(m->lines()->rowCount(), 3);
        m->setShown(false);
        // Two changes while hidden: neither may send a request, and the lines of "a" must be gone,
        // or they would appear under the wrong track when the player is shown again.
        play(track(u"b"_s, u"Другая"_s));
        play(track(u"c"_s, u"Третья"_s));
        QCOMPARE(m->lines()->rowCount(), 0);
        QVERIFY(!m->loading());
        QCOMPARE(_server->requestCount("/api/lyrics"), 1);

        m->setShown(true);
        QVERIFY(m->loading());
        QTRY_COMPARE(m->lines()->rowCount(), 3);
        // The requests are one for "a" and one for "c". Track "b" came and went while the player
        // was hidden and is never asked for.
        QCOMPARE(_server->requestCount("/api/lyrics"), 2);
        // %D0%A2 is the percent-encoded UTF-8 of "Т", the first letter of "Третья". The title of
        // "b" begins with "Д", which is %D0%94, so the check tells the two tracks apart.
        QVERIFY(QString::fromUtf8(_server->requests().last().target).contains(u"track=%D0%A2"_s));
        m->setShown(false);
        m->setShown(true); // the same track: held
        QCOMPARE(_server->requestCount("/api/lyrics"), 2);
    }

    // Both layouts' views of a track's lyrics share the request on its way and the record it brings.
    void thePhoneAndDesktopViewsShareOneRequest()
    {
        start();
        // The delay of 300 ms keeps the first model's request open while the desktop model is
        // created and joins it.
        _server->script("/api/lyrics", lyricsAnswer(synced, 300));
        play(track(u"a"_s));
        auto phone = model();
        DesktopLyricsModel desktop;
        desktop.setPlayer(_app->player.get());
        desktop.setApi(_app->api.get());
        QVERIFY(phone->loading() && desktop.loading());
        QTRY_VERIFY(!phone->loading() && !desktop.loading());
        QCOMPARE(textsOf(*phone->lines()), (QStringList{u"intro"_s, u"first"_s, u"second"_s}));
        // One answer gives trimmed text on the phone and untouched text on the desktop, so the
        // shared record has to keep the blanks and the trimming belongs to the phone's side.
        QCOMPARE(textsOf(*desktop.lines()), (QStringList{u"intro"_s, u" first "_s, u"second"_s}));
        QCOMPARE(_server->requestCount("/api/lyrics"), 1);

        auto another = model(); // a view made later reads the held record
        // The record is read during construction, so loading() is false without the event loop
        // having run.
        QVERIFY(!another->loading());
        QCOMPARE(another->lines()->rowCount(), 3);
        QCOMPARE(_server->requestCount("/api/lyrics"), 1);
    }

    void onlyTheLastOfTwoQuickSwitchesLands()
    {
        start();
        auto m = model();
        QStringList shown; // every set of lines the views were given
        // Each reset notes the lines as they stand, so a brief appearance of the middle track's
        // text is caught even if the last track's text replaces it.
        connect(m->lines(), &QAbstractItemModel::modelReset, m.get(),
                [&] { shown << textsOf(*m->lines()).join(u'/'); });
        // The middle track's answer comes after the switch, but before the last track's (both within
        // the harness's one-second request limit).
        _server->script("/api/lyrics", lyricsAnswer(R"({"found":true,"lines":[{"text":"middle"}]})", 300));
        play(track(u"a"_s, u"middle"_s));
        // The first request has to reach the server before the path is scripted anew, or it could
        // get the answer meant for the second track.
        QTRY_COMPARE(_server->requestCount("/api/lyrics"), 1);
        _server->script("/api/lyrics", lyricsAnswer(R"({"found":true,"lines":[{"text":"last"}]})", 700));
        play(track(u"b"_s, u"last"_s));
        QCOMPARE(m->trackId(), u"b"_s);
        QVERIFY(m->loading());
        // Waiting for the last text alone would not prove the order; the check of the noted resets
        // below does that.
        QTRY_COMPARE_WITH_TIMEOUT(textsOf(*m->lines()), QStringList{u"last"_s}, 10000);
        QVERIFY2(!shown.contains(u"middle"_s), qPrintable(shown.join(u',')));
        QVERIFY(!m->loading());
    }

    void aDownloadedTrackUsesItsStoredLyricsWithoutARequest()
    {
        LibraryHarness& app = start();
        const Track t(u"d:1"_s, u"Песня"_s, u"Артист"_s, std::nullopt, u"/audio/d.mp3"_s, u"3:00"_s, 180);
        HttpFixture::Answer audio;
        audio.body = QByteArray(1000, 'a');
        // Both the audio and the lyrics are scripted before the download, which stores the two
        // together.
        _server->script("/audio/d.mp3", audio);
        _server->script("/api/lyrics", lyricsAnswer(R"({"found":true,"lines":[{"text":"stored"}]})"));
        app.download(t);
        // A precondition: unless the lyrics were stored with the download, the rest of the test
        // would show nothing.
        QVERIFY(app.downloads->lyricsFor(t.id()));
        // From here on a request for lyrics would fail and be counted, so the text "stored" can no
        // longer come from the network.
        _server->script("/api/lyrics", HttpFixture::Answer{502, {}, "<html>"});
        _server->clearRequests();

        play(t);
        auto m = model();
        // Stored lyrics are there as soon as the model is built, with no loading state in between.
        QVERIFY(!m->loading());
        QCOMPARE(textsOf(*m->lines()), QStringList{u"stored"_s});
        QCOMPARE(_server->requestCount("/api/lyrics"), 0);
    }

    // The current line moves with the position and is announced only when its index changes.
    void theCurrentLineIsAnnouncedOnlyWhenItMoves()
    {
        start();
        _server->script("/api/lyrics", lyricsAnswer(synced));
        play(track(u"a"_s));
        auto m = model();
        QTRY_COMPARE(m->lines()->rowCount(), 3);
        QSignalSpy moved(m.get(), &LyricsModel::currentLineChanged);
        QSignalSpy reset(m->lines(), &QAbstractItemModel::modelReset);
        PlayerPositionNotifier* notifier = _app->player->positionNotifier();
        const QList<QPair<qint64, int>> steps{{1000, 0}, {5199, 0},   {5200, 1}, {7000, 1},
                                              {9800, 2}, {100000, 2}, {0, 0}};
        for (const auto& [position, line] : steps) {
            notifier->update(position, 180000);
            // Forced after each update so that the model has heard of the position before its line
            // is compared.
            notifier->forceNotify();
            QCOMPARE(m->currentLine(), line);
        }
        QCOMPARE(moved.size(), 3); // 0 → 1 → 2 → 0
        // A moving line must leave the list alone: a reset would make the views rebuild their
        // rows.
        QCOMPARE(reset.size(), 0);
    }

    void previewTextsAndListOffsets_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("previewRows");
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("offset");
        QTest::newRow("three lines at the last") << 3 << 2 << 1 << 448 << 0;
        QTest::newRow("ten lines at line 8") << 10 << 8 << 2 << 448 << 112;
        QTest::newRow("ten lines at line 8, taller view") << 10 << 8 << 2 << 600 << 0;
        QTest::newRow("twenty at the first") << 20 << 0 << 6 << 448 << 0;
        QTest::newRow("twenty at line 10") << 20 << 10 << 6 << 448 << 448;
        QTest::newRow("twenty at the last") << 20 << 19 << 1 << 448 << 672;
        QTest::newRow("twenty at the last, taller view") << 20 << 19 << 1 << 600 << 520;
        QTest::newRow("five lines never scroll") << 5 << 4 << 1 << 448 << 0;
        QTest::newRow("no lines") << 0 << 0 << 0 << 448 << 0;
    }
    void previewTextsAndListOffsets()
    {
        QFETCH(int, count);
        QFETCH(int, line);
        QStringList items;
        // Both %1 markers take the same number, counted from 1, so the line at index 0 has the
        // text "l1". That is why the first preview text is compared with line + 1.
        for (int i = 0; i < count; ++i)
            items << u"{\"time\":%1,\"text\":\"l%1\"}"_s.arg(i + 1);
        start();
        _server->script(
            "/api/lyrics",
            lyricsAnswer((u"{\"found\":true,\"lines\":["_s + items.join(u',') + u"]}"_s).toUtf8()));
        play(track(u"a"_s));
        auto m = model();
        QTRY_VERIFY(!m->loading());
        const QStringList texts = m->textsFrom(line);
        QTEST(int(texts.size()), "previewRows");
        // With no lines the preview is empty, and first() must not be called on an empty list.
        if (count > 0)
            QCOMPARE(texts.first(), u"l%1"_s.arg(line + 1));
        QFETCH(int, view);
        // The offset is worked out from the three numbers alone, without the model built above.
        QTEST(LyricsModel::offsetForLine(line, count, view), "offset");
    }
};

QTEST_GUILESS_MAIN(TestLyricsModel)
#include "tst_lyricsmodel.moc"
