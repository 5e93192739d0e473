#include "WavFile.h"
#include "WavHttpServer.h"
#include "playback/MpvAudioPlayer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

using namespace Qt::StringLiterals;
using State = AudioPlayer::ProcessingState;
using Loop = AudioPlayer::LoopMode;

namespace {
constexpr int itemMs = 600;
constexpr int waitMs = 8000;
constexpr int longItem = 5; // a 3 s tone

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

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        for (int i = 0; i < 5; ++i)
            QVERIFY(writeSineWav(file(i).location, itemMs, 300 + 100 * i));
        QVERIFY(writeSineWav(file(longItem).location, 3000));
    }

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

    void aMissingFileLaterInTheListIsAPlaybackError()
    {
        MpvAudioPlayer player;
        QList<AudioSource> sources = files(3);
        sources[1].location = _dir.filePath(u"nowhere.wav"_s);
        QCoro::waitFor(player.load(sources, 0));
        QSignalSpy errors(&player, &AudioPlayer::playbackError);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(completed(states), waitMs);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(player.currentIndex(), 2);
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
        QFile wav(file(0).location);
        QVERIFY(wav.open(QIODevice::ReadOnly));
        WavHttpServer server(wav.readAll());
        MpvAudioPlayer player;

        QVERIFY(!QCoro::waitFor(loadError(player, {stream(server.url("/missing"))}, 0)).isEmpty());

        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        QSignalSpy errors(&player, &AudioPlayer::playbackError);
        QCoro::waitFor(player.load({stream(server.url("/ok.wav"))}, 0));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(completed(states), waitMs);
        QVERIFY(errors.isEmpty());
    }

    void aConnectionDroppedMidStreamIsAPlaybackError_data()
    {
        QTest::addColumn<bool>("last");
        QTest::newRow("another item follows") << false;
        QTest::newRow("the last item") << true;
    }
    void aConnectionDroppedMidStreamIsAPlaybackError()
    {
        QFETCH(bool, last);
        QFile wav(file(longItem).location);
        QVERIFY(wav.open(QIODevice::ReadOnly));
        WavHttpServer server(wav.readAll());
        MpvAudioPlayer player;
        QSignalSpy errors(&player, &AudioPlayer::playbackError);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        QList<AudioSource> sources{stream(server.url("/drop.wav"))};
        if (!last)
            sources.append(file(1));
        QCoro::waitFor(player.load(sources, 0));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(completed(states), waitMs);
        QCOMPARE(errors.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMpvAudioPlayer)
#include "tst_mpvaudioplayer.moc"
