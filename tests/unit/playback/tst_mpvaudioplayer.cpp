#include "WavFile.h"
#include "WavHttpServer.h"
#include "playback/MpvAudioPlayer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

#include <mpv/client.h>

using namespace Qt::StringLiterals;
using State = AudioPlayer::ProcessingState;
using Loop = AudioPlayer::LoopMode;
using namespace std::chrono_literals;

namespace {
constexpr int itemMs = 600;
constexpr int waitMs = 8000;
constexpr int healingWaitMs = 30000; // a broken stream waits for mpv's own reconnect first
constexpr int longItem = 5;          // a 3 s tone

// The player as the program makes it, with short waits between the tries of a broken stream.
MpvAudioPlayer::Settings quickTries(QList<std::pair<QByteArray, QByteArray>> options = {})
{
    MpvAudioPlayer::Settings settings = MpvAudioPlayer::Settings::fromEnvironment();
    settings.options += options;
    settings.retryDelays = {50ms, 50ms, 50ms};
    return settings;
}

// The player with mpv's events held back on request, as a program busy with something else would
// leave them: mpv goes on meanwhile, except where it waits on a hook until its event is handled.
class BusyPlayer : public MpvAudioPlayer
{
public:
    using MpvAudioPlayer::MpvAudioPlayer;

    void hold() { _holding = true; }
    // Handles the events held back, in their order, and those to come as they come.
    void release()
    {
        _holding = false;
        for (const Event& event : std::exchange(_held, {}))
            MpvAudioPlayer::handleEvent(event);
    }
    // Among the events held back: an item that failed, and mpv waiting on a hook after it.
    bool holdsAWaitAfterAFailure() const
    {
        const auto failed = std::find_if(_held.cbegin(), _held.cend(), [](const Event& e) {
            return e.id == MPV_EVENT_END_FILE && e.endReason == MPV_END_FILE_REASON_ERROR;
        });
        return std::any_of(failed, _held.cend(), [](const Event& e) { return e.id == MPV_EVENT_HOOK; });
    }
    bool holdsAPositionReport() const
    {
        return std::any_of(_held.cbegin(), _held.cend(),
                           [](const Event& e) { return e.property == Observed::TimePos; });
    }

protected:
    void handleEvent(const Event& event) override
    {
        if (_holding)
            _held.append(event);
        else
            MpvAudioPlayer::handleEvent(event);
    }

private:
    bool _holding = false;
    QList<Event> _held;
};

// The reason a load failed, or an empty text when it succeeded.
QCoro::Task<QString> loadError(AudioPlayer& player, QList<AudioSource> sources, int index)
{
    try {
        co_await player.load(std::move(sources), index);
    } catch (const AudioPlayer::LoadError& error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}
} // namespace

class TestMpvAudioPlayer : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;

    AudioSource file(int i) const
    {
        return AudioSource{AudioSource::Kind::File,
                           _dir.filePath(u"tone-%1.wav"_s.arg(i)),
                           {QString::number(i), {}, {}, {}}};
    }
    QList<AudioSource> files(int count) const
    {
        QList<AudioSource> list;
        for (int i = 0; i < count; ++i)
            list.append(file(i));
        return list;
    }
    static AudioSource stream(const QString& url) { return AudioSource{AudioSource::Kind::Stream, url, {}}; }

    static QList<qint64> positions(const QSignalSpy& spy)
    {
        QList<qint64> list;
        for (const auto& args : spy)
            list.append(args.at(0).toLongLong());
        return list;
    }
    static QList<int> indexes(const QSignalSpy& spy)
    {
        QList<int> list;
        for (const auto& args : spy)
            list.append(args.at(0).toInt());
        return list;
    }
    // At the end of the list, paused on its last item.
    static bool completed(const QSignalSpy& states)
    {
        return !states.isEmpty() && !states.last().at(0).toBool() &&
               states.last().at(1).value<State>() == State::Completed;
    }
    // Stopped on a failed item.
    static bool halted(const QSignalSpy& states)
    {
        return !states.isEmpty() && !states.last().at(0).toBool() &&
               states.last().at(1).value<State>() == State::Idle;
    }
    QByteArray wavBytes(int item) const
    {
        QFile wav(file(item).location);
        return wav.open(QIODevice::ReadOnly) ? wav.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        for (int i = 0; i < 5; ++i)
            QVERIFY(writeSineWav(file(i).location, itemMs, 300 + 100 * i));
        QVERIFY(writeSineWav(file(longItem).location, 3000));
    }

    // An option the engine does not know is left out with a warning, and its effect is lost.
    void init() { QTest::failOnWarning(QRegularExpression(u"mpv option"_s)); }

    void playsTheListInOrderAndCompletes()
    {
        MpvAudioPlayer player;
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        QSignalSpy durations(&player, &AudioPlayer::durationChanged);
        QCoro::waitFor(player.load(files(3), 0));
        QCOMPARE(player.sourceCount(), 3);
        QVERIFY(!player.isPlaying());
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(completed(states), waitMs);
        QCOMPARE(indexes(moved), (QList<int>{1, 2}));
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.currentIndex(), 2);
        const auto known = std::find_if(durations.cbegin(), durations.cend(), [](const auto& args) {
            return args.at(0).template value<std::optional<qint64>>();
        });
        QVERIFY(known != durations.cend());
        QVERIFY(qAbs(*known->at(0).value<std::optional<qint64>>() - itemMs) < 50);

        // Play at the end of the list plays the last item again.
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(states.last().at(1).value<State>() == State::Ready && player.isPlaying(),
                                 waitMs);
    }

    void shuffledPlayReportsSourceIndexesInTheAnnouncedOrder()
    {
        MpvAudioPlayer player;
        player.setShuffle(true);
        QCoro::waitFor(player.load(files(5), 2));
        QCOMPARE(player.currentIndex(), 2);
        QList<int> predicted{*player.nextIndex()};
        QList<int> reported;
        connect(&player, &AudioPlayer::currentIndexChanged, this, [&](int index) {
            reported.append(index);
            if (const auto next = player.nextIndex())
                predicted.append(*next);
        });
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(completed(states), waitMs);
        QCOMPARE(reported, predicted);
        QList<int> sorted = reported;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, (QList<int>{0, 1, 3, 4}));
    }

    void appendingWhileShuffledPlaysTheNewItemToo()
    {
        MpvAudioPlayer player;
        player.setShuffle(true);
        QCoro::waitFor(player.load(files(3), 0));
        player.append(file(3));
        player.append(file(4));
        QCOMPARE(player.sourceCount(), 5);
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(completed(states), waitMs);
        QList<int> sorted = indexes(moved);
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, (QList<int>{1, 2, 3, 4}));
    }

    void turningShuffleOffKeepsTheCurrentItem()
    {
        MpvAudioPlayer player;
        QCoro::waitFor(player.load(files(5), 3));
        player.setShuffle(true);
        player.setShuffle(false);
        QCOMPARE(player.currentIndex(), 3);
        QCOMPARE(player.nextIndex(), 4);
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(completed(states), waitMs);
        QCOMPARE(indexes(moved), QList<int>{4});
    }

    void theWholeListLoops()
    {
        MpvAudioPlayer player;
        player.setLoopMode(Loop::All);
        QCoro::waitFor(player.load(files(2), 1));
        QCOMPARE(player.nextIndex(), 0);
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(indexes(moved).size() >= 2, waitMs);
        QCOMPARE(indexes(moved).mid(0, 2), (QList<int>{0, 1}));
        QVERIFY(!completed(states));

        player.setLoopMode(Loop::Off);
        QTRY_VERIFY_WITH_TIMEOUT(completed(states), waitMs);
    }

    void theCurrentItemLoops()
    {
        MpvAudioPlayer player;
        player.setLoopMode(Loop::One);
        QCoro::waitFor(player.load({file(longItem), file(0)}, 0));
        QCOMPARE(player.nextIndex(), 0);
        QCOMPARE(player.previousIndex(), 0);
        qint64 latest = 0;
        bool wrapped = false;
        connect(&player, &AudioPlayer::positionChanged, this, [&](qint64 ms) {
            wrapped = wrapped || (latest >= 2000 && ms < 1000);
            latest = ms;
        });
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(wrapped, waitMs);
        QVERIFY(moved.isEmpty());
    }

    void seeksWithinAnItemAndToAnother()
    {
        MpvAudioPlayer player;
        QCoro::waitFor(player.load(files(3), 0));
        QSignalSpy positions(&player, &AudioPlayer::positionChanged);
        player.seek(300);
        QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty() && positions.last().at(0).toLongLong() >= 290, waitMs);

        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        player.seek(400, 2);
        QTRY_COMPARE_WITH_TIMEOUT(indexes(moved), QList<int>{2}, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(positions.last().at(0).toLongLong() >= 390, waitMs);
        QCOMPARE(player.currentIndex(), 2);
        QVERIFY(!player.isPlaying()); // going to another item leaves the playing state alone
    }

    void aMissingFileFailsTheLoadAndStaysOnIt()
    {
        MpvAudioPlayer player;
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        QList<AudioSource> sources = files(3);
        sources[0].location = _dir.filePath(u"nowhere.wav"_s);
        QVERIFY(!QCoro::waitFor(loadError(player, sources, 0)).isEmpty());
        QVERIFY(moved.isEmpty());
        QCOMPARE(player.currentIndex(), 0);
        QVERIFY(!player.isPlaying());

        // The rest of the list still plays. mpv must not move on to the next item by itself: it
        // would have started that item before it takes this command, so the only move is to 2.
        player.seek(0, 2);
        QTRY_COMPARE_WITH_TIMEOUT(indexes(moved), QList<int>{2}, waitMs);
    }

    void aMissingFileLaterInTheListStopsThereWithOneError()
    {
        MpvAudioPlayer player;
        QList<AudioSource> sources = files(3);
        sources[1].location = _dir.filePath(u"nowhere.wav"_s);
        QCoro::waitFor(player.load(sources, 0));
        QSignalSpy errors(&player, &AudioPlayer::playbackError);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, waitMs);
        QVERIFY(halted(states));
        QCOMPARE(player.currentIndex(), 1);
        QVERIFY(!player.isPlaying());

        // Play tries it again: one more error, and it is still the current item.
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 2, waitMs);
        QVERIFY(halted(states));
        QCOMPARE(player.currentIndex(), 1);

        // The only moves are the one into the missing file and the one asked for.
        player.seek(0, 2);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(completed(states), waitMs);
        QCOMPARE(indexes(moved), (QList<int>{1, 2}));
        QCOMPARE(errors.size(), 2);
    }

    void aBusyProgramFindsMpvStillOnTheItemThatFailed()
    {
        WavHttpServer server(wavBytes(0));
        BusyPlayer player(quickTries());
        QList<AudioSource> sources;
        for (int i = 0; i < 20; ++i)
            sources.append(stream(server.url(("/missing/" + QByteArray::number(i)).constData())));
        // The program is busy while the first item fails: mpv must wait for it, not open the rest.
        player.hold();
        auto loading = loadError(player, sources, 0);
        QTRY_VERIFY_WITH_TIMEOUT(player.holdsAWaitAfterAFailure() || server.paths().size() > 1, waitMs);
        player.release();
        QVERIFY(!QCoro::waitFor(std::move(loading)).isEmpty());
        const QByteArrayList paths = server.paths();
        QCOMPARE(paths.count("/missing/0"), 4); // the first and its three tries
        QCOMPARE(paths.size(), 4);
    }

    void aNewerLoadReplacesOneThatIsStillOpening()
    {
        MpvAudioPlayer player;
        auto first = loadError(player, files(2), 0);
        QCoro::waitFor(player.load(files(3), 2));
        QVERIFY(!QCoro::waitFor(std::move(first)).isEmpty());
        QCOMPARE(player.sourceCount(), 3);
        QCOMPARE(player.currentIndex(), 2);
    }

    void streams()
    {
        WavHttpServer server(wavBytes(0));
        MpvAudioPlayer player(quickTries());

        // Not there: tried again a few times, then the load fails.
        QVERIFY(!QCoro::waitFor(loadError(player, {stream(server.url("/missing"))}, 0)).isEmpty());

        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        QSignalSpy errors(&player, &AudioPlayer::playbackError);
        QCoro::waitFor(player.load({stream(server.url("/ok.wav"))}, 0));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(completed(states), waitMs);
        QVERIFY(errors.isEmpty());
    }

    void aSeekBeforeTheItemHasOpenedStartsItThere_data()
    {
        QTest::addColumn<bool>("mpvStarted");
        QTest::newRow("while mpv starts") << false;
        QTest::newRow("while the item opens") << true;
    }
    void aSeekBeforeTheItemHasOpenedStartsItThere()
    {
        QFETCH(bool, mpvStarted);
        WavHttpServer server(wavBytes(longItem));
        BusyPlayer player(quickTries());
        if (mpvStarted) {
            // Another item plays, and mpv has reports of it waiting when the new list comes.
            QCoro::waitFor(player.load({file(longItem)}, 0));
            QSignalSpy playing(&player, &AudioPlayer::positionChanged);
            player.play();
            QTRY_VERIFY_WITH_TIMEOUT(!playing.isEmpty() && playing.last().at(0).toLongLong() >= 200, waitMs);
            player.hold();
            QTRY_VERIFY_WITH_TIMEOUT(player.holdsAPositionReport(), waitMs);
        }
        QSignalSpy positions(&player, &AudioPlayer::positionChanged);
        auto loading = loadError(player, {stream(server.url("/ok.wav"))}, 0);
        // mpv's start is taken over, and the server answers, only once this thread runs its events:
        // mpv cannot have the item open.
        player.seek(1500);
        player.release();
        QCOMPARE(QCoro::waitFor(std::move(loading)), QString());
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty() && positions.last().at(0).toLongLong() >= 2000, waitMs);
        const QList<qint64> heard = this->positions(positions);
        QStringList shown;
        for (const qint64 ms : heard)
            shown.append(QString::number(ms));
        QVERIFY2(std::all_of(heard.cbegin(), heard.cend(), [](qint64 ms) { return ms >= 1400; }),
                 qPrintable(shown.join(u' ')));
    }

    void aStreamCutInTheMiddleGoesOnFromItsPosition_data()
    {
        QTest::addColumn<int>("refused");
        QTest::newRow("the next connection works") << 0;
    }
    void aStreamCutInTheMiddleGoesOnFromItsPosition()
    {
        QFETCH(int, refused);
        WavHttpServer server(wavBytes(longItem));
        server.cutNextAnswer(refused);
        MpvAudioPlayer player(quickTries());
        QSignalSpy errors(&player, &AudioPlayer::playbackError);
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        QList<qint64> heard; // of the stream
        connect(&player, &AudioPlayer::positionChanged, this, [&](qint64 ms) {
            if (moved.isEmpty())
                heard.append(ms);
        });
        QCoro::waitFor(player.load({stream(server.url("/ok.wav")), file(1)}, 0));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(!moved.isEmpty(), healingWaitMs);
        QVERIFY(errors.isEmpty());
        QCOMPARE(indexes(moved), QList<int>{1});
        QVERIFY(server.answers() >= 2);
        // Heard through: once it has played a second it never starts over.
        const auto played = std::find_if(heard.cbegin(), heard.cend(), [](qint64 ms) { return ms >= 1000; });
        QVERIFY(std::all_of(played, heard.cend(), [](qint64 ms) { return ms >= 500; }));
        // And it went on past the cut at half of its 3 s. mpv leaves an item once its last audio is handed
        // to the output, some 0.6 s before its end with the null output, and the position is asked for four
        // times a second: the last one heard is 1.8-2.4 s when it plays through, about 0.9 s when it ends
        // at the cut.
        QVERIFY2(heard.last() > 1500, qPrintable(QString::number(heard.last())));
    }

    void aStreamThatStaysBrokenStopsOnItsPositionAndPlayTriesAgain()
    {
        WavHttpServer server(wavBytes(longItem));
        server.cutNextAnswer(-1);
        MpvAudioPlayer player(quickTries());
        QSignalSpy errors(&player, &AudioPlayer::playbackError);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        QSignalSpy reported(&player, &AudioPlayer::positionChanged);
        QCoro::waitFor(player.load({stream(server.url("/ok.wav")), file(1)}, 0));
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, healingWaitMs);
        QVERIFY(halted(states));
        QCOMPARE(player.currentIndex(), 0);
        QVERIFY(!player.isPlaying());
        const qint64 kept = reported.last().at(0).toLongLong();
        // The cut is at half of the 3 s; mpv ends an item when its last audio is handed to the output.
        QVERIFY2(kept >= 500, qPrintable(QString::number(kept)));

        // The service is back: play goes on from there, and then the list moves on as usual.
        server.heal();
        reported.clear();
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(!moved.isEmpty(), healingWaitMs);
        QCOMPARE(indexes(moved), QList<int>{1});
        QCOMPARE(errors.size(), 1);
        QVERIFY(positions(reported).first() >= kept - 50);
    }

    void anAudioOutputThatCannotOpenStopsOnTheItemUntilItIsBack()
    {
        // The output writes into a folder that is not there yet, as a sound card that is missing.
        QTemporaryDir outputDir;
        const QString device = outputDir.filePath(u"device"_s);
        MpvAudioPlayer player(
            quickTries({{"ao", "pcm"}, {"ao-pcm-file", QDir(device).filePath(u"out.wav"_s).toUtf8()}}));
        QSignalSpy errors(&player, &AudioPlayer::playbackError);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);

        const bool loadFailed = !QCoro::waitFor(loadError(player, files(3), 0)).isEmpty();
        if (!loadFailed)
            player.play();
        QTRY_VERIFY_WITH_TIMEOUT(halted(states), waitMs);
        QCOMPARE(errors.size() + int(loadFailed), 1);
        QCOMPARE(player.currentIndex(), 0);

        // Back: play works without a new player, from the item that failed.
        QVERIFY(QDir().mkpath(device));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(completed(states), waitMs);
        QCOMPARE(indexes(moved), (QList<int>{1, 2}));
        QCOMPARE(errors.size() + int(loadFailed), 1);
    }

    void aPlayerWhoseEngineCannotStartFailsEveryLoad_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("reason");
        // An output file of no known format stops libmpv in its start.
        QTest::newRow("mpv does not start") << u"mpv"_s << _dir.filePath(u"out.unknown-format"_s).toUtf8()
                                            << u"libmpv could not be initialised"_s;
        QTest::newRow("no libmpv") << u"sonvira-no-such-mpv"_s << QByteArray()
                                   << u"libmpv could not be loaded"_s;
    }
    void aPlayerWhoseEngineCannotStartFailsEveryLoad()
    {
        QFETCH(QString, library);
        QFETCH(QByteArray, output);
        QFETCH(QString, reason);
        MpvAudioPlayer::Settings settings = quickTries();
        settings.library = library;
        if (!output.isEmpty())
            settings.options.append({"o", output});
        MpvAudioPlayer player(settings);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        const QString error = QCoro::waitFor(loadError(player, files(2), 0));
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        player.play();
        player.seek(100, 1);
        player.setVolume(0.5);
        player.setShuffle(true);
        player.append(file(2));
        QCOMPARE(player.sourceCount(), 0);
        QVERIFY(!player.isPlaying());
        QVERIFY(!player.currentIndex());
        QVERIFY(!QCoro::waitFor(loadError(player, files(1), 0)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMpvAudioPlayer)
#include "tst_mpvaudioplayer.moc"
