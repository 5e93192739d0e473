#include "FakeAudioPlayer.h"
#include "WavFile.h"
#include "playback/MpvAudioPlayer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

#include <memory>

using namespace Qt::StringLiterals;
using State = AudioPlayer::ProcessingState;
using Loop = AudioPlayer::LoopMode;

// What every AudioPlayer does, run against the real player and the scriptable fake alike, so that a
// player test written on the fake means what it says: loading, the play order, items that end, items
// that cannot be played, seeking, pausing.
namespace {
constexpr int itemMs = 600;
constexpr int waitMs = 8000;
constexpr int itemCount = 5;

// One kind of player with sources it can and cannot play, and a way to let the current item end.
class Rig
{
public:
    virtual ~Rig() = default;
    virtual AudioPlayer& player() = 0;
    virtual AudioSource playable(int item) const = 0;
    virtual AudioSource unplayable() const = 0;
    // The current item plays to its end: the real player gets there by itself, the fake is told.
    virtual void letTheItemEnd() = 0;

    QList<AudioSource> playables(int count) const
    {
        QList<AudioSource> list;
        for (int i = 0; i < count; ++i)
            list.append(playable(i));
        return list;
    }
};

class MpvRig : public Rig
{
public:
    explicit MpvRig(const QTemporaryDir& dir) : _dir(dir) {}
    AudioPlayer& player() override { return _player; }
    AudioSource playable(int item) const override { return file(u"tone-%1.wav"_s.arg(item), item); }
    AudioSource unplayable() const override { return file(u"nowhere.wav"_s, -1); }
    void letTheItemEnd() override {}

    static bool writeTones(const QTemporaryDir& dir)
    {
        for (int i = 0; i < itemCount; ++i)
            if (!writeSineWav(dir.filePath(u"tone-%1.wav"_s.arg(i)), itemMs, 300 + 100 * i))
                return false;
        return true;
    }

private:
    AudioSource file(const QString& name, int item) const
    {
        return AudioSource{AudioSource::Kind::File, _dir.filePath(name), {QString::number(item), {}, {}, {}}};
    }

    const QTemporaryDir& _dir;
    MpvAudioPlayer _player;
};

class FakeRig : public Rig
{
public:
    FakeRig() { _player.unplayable.insert(unplayable().location); }
    AudioPlayer& player() override { return _player; }
    AudioSource playable(int item) const override
    {
        return AudioSource{
            AudioSource::Kind::File, u"/music/tone-%1.wav"_s.arg(item), {QString::number(item), {}, {}, {}}};
    }
    AudioSource unplayable() const override
    {
        return AudioSource{AudioSource::Kind::File, u"/music/nowhere.wav"_s, {u"-1"_s, {}, {}, {}}};
    }
    void letTheItemEnd() override { _player.endItem(); }

private:
    FakeAudioPlayer _player;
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

QList<int> indexes(const QSignalSpy& spy)
{
    QList<int> list;
    for (const auto& args : spy)
        list.append(args.at(0).toInt());
    return list;
}

bool lastState(const QSignalSpy& states, bool playing, State state)
{
    return !states.isEmpty() && states.last().at(0).toBool() == playing &&
           states.last().at(1).value<State>() == state;
}
// At the end of the list, paused on its last item.
bool completed(const QSignalSpy& states)
{
    return lastState(states, false, State::Completed);
}
// Stopped on an item that failed.
bool halted(const QSignalSpy& states)
{
    return lastState(states, false, State::Idle);
}
bool reportedFrom(const QSignalSpy& positions, qint64 atLeastMs)
{
    return !positions.isEmpty() && positions.last().at(0).toLongLong() >= atLeastMs;
}
} // namespace

class TestAudioPlayerContract : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;

    std::unique_ptr<Rig> rig() const
    {
        QFETCH_GLOBAL(QString, player);
        if (player == u"mpv")
            return std::make_unique<MpvRig>(_dir);
        return std::make_unique<FakeRig>();
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("player");
        QTest::newRow("mpv") << u"mpv"_s;
        QTest::newRow("fake") << u"fake"_s;
    }
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QVERIFY(MpvRig::writeTones(_dir));
    }

    void aLoadOpensTheInitialItemPaused()
    {
        const auto r = rig();
        AudioPlayer& player = r->player();
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        QCoro::waitFor(player.load(r->playables(3), 1));
        QCOMPARE(player.sourceCount(), 3);
        QCOMPARE(player.currentIndex(), 1);
        QCOMPARE(player.nextIndex(), 2);
        QCOMPARE(player.previousIndex(), 0);
        QVERIFY(!player.isPlaying());
        QVERIFY(moved.isEmpty());
    }

    void playAndPauseReportThePlayingState()
    {
        const auto r = rig();
        AudioPlayer& player = r->player();
        QCoro::waitFor(player.load({r->playable(0)}, 0));
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(lastState(states, true, State::Ready), waitMs);
        QVERIFY(player.isPlaying());
        player.pause();
        QTRY_VERIFY_WITH_TIMEOUT(!states.last().at(0).toBool(), waitMs);
        QVERIFY(!player.isPlaying());
    }

    void itemsEndInOrderAndTheListCompletes()
    {
        const auto r = rig();
        AudioPlayer& player = r->player();
        QCoro::waitFor(player.load(r->playables(3), 0));
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        player.play();
        for (int ended = 1; ended <= 2; ++ended) {
            r->letTheItemEnd();
            QTRY_VERIFY_WITH_TIMEOUT(moved.size() >= ended, waitMs);
        }
        r->letTheItemEnd();
        QTRY_VERIFY_WITH_TIMEOUT(completed(states), waitMs);
        QCOMPARE(indexes(moved), (QList<int>{1, 2}));
        QCOMPARE(player.currentIndex(), 2);
        QVERIFY(!player.isPlaying());

        // Play at the end of the list plays the last item again.
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(lastState(states, true, State::Ready), waitMs);
        QCOMPARE(player.currentIndex(), 2);
    }

    void theOrderFollowsTheLoopMode_data()
    {
        QTest::addColumn<Loop>("loop");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next"); // -1: none
        QTest::addColumn<int>("previous");
        QTest::newRow("off, first") << Loop::Off << 0 << 1 << -1;
        QTest::newRow("off, last") << Loop::Off << 2 << -1 << 1;
        QTest::newRow("all, first") << Loop::All << 0 << 1 << 2;
        QTest::newRow("all, last") << Loop::All << 2 << 0 << 1;
        QTest::newRow("one") << Loop::One << 1 << 1 << 1;
    }
    void theOrderFollowsTheLoopMode()
    {
        QFETCH(Loop, loop);
        QFETCH(int, current);
        QFETCH(int, next);
        QFETCH(int, previous);
        const auto r = rig();
        AudioPlayer& player = r->player();
        player.setLoopMode(loop);
        QCoro::waitFor(player.load(r->playables(3), current));
        QCOMPARE(player.nextIndex().value_or(-1), next);
        QCOMPARE(player.previousIndex().value_or(-1), previous);
    }

    void theWholeListLoops()
    {
        const auto r = rig();
        AudioPlayer& player = r->player();
        player.setLoopMode(Loop::All);
        QCoro::waitFor(player.load(r->playables(2), 1));
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        player.play();
        r->letTheItemEnd();
        QTRY_VERIFY_WITH_TIMEOUT(!moved.isEmpty(), waitMs);
        QCOMPARE(moved.first().at(0).toInt(), 0);
        QVERIFY(!completed(states));
    }

    void aShuffledListIsPlayedInTheOrderItAnnounces()
    {
        const auto r = rig();
        AudioPlayer& player = r->player();
        player.setShuffle(true);
        QCoro::waitFor(player.load(r->playables(itemCount), 2));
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
        for (int ended = 1; ended < itemCount; ++ended) {
            r->letTheItemEnd();
            QTRY_VERIFY_WITH_TIMEOUT(reported.size() >= ended, waitMs);
        }
        r->letTheItemEnd();
        QTRY_VERIFY_WITH_TIMEOUT(completed(states), waitMs);
        QCOMPARE(reported, predicted);
        QList<int> sorted = reported;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, (QList<int>{0, 1, 3, 4}));

        // Shuffle off keeps the current item and goes on in list order from it.
        QCoro::waitFor(player.load(r->playables(itemCount), 3));
        player.setShuffle(false);
        QCOMPARE(player.currentIndex(), 3);
        QCOMPARE(player.nextIndex(), 4);
    }

    void appendedItemsFollowInTheOrder()
    {
        const auto r = rig();
        AudioPlayer& player = r->player();
        QCoro::waitFor(player.load(r->playables(2), 1));
        player.append(r->playable(2));
        QCOMPARE(player.sourceCount(), 3);
        QCOMPARE(player.nextIndex(), 2);
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        player.play();
        r->letTheItemEnd();
        QTRY_COMPARE_WITH_TIMEOUT(indexes(moved), QList<int>{2}, waitMs);
    }

    void seeksWithinAnItemAndToAnother()
    {
        const auto r = rig();
        AudioPlayer& player = r->player();
        QCoro::waitFor(player.load(r->playables(3), 0));
        QSignalSpy positions(&player, &AudioPlayer::positionChanged);
        player.seek(300);
        QTRY_VERIFY_WITH_TIMEOUT(reportedFrom(positions, 290), waitMs);

        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        player.seek(400, 2);
        QTRY_COMPARE_WITH_TIMEOUT(indexes(moved), QList<int>{2}, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(reportedFrom(positions, 390), waitMs);
        QCOMPARE(player.currentIndex(), 2);
        QVERIFY(!player.isPlaying()); // going to another item leaves the playing state alone
    }

    void anUnplayableFirstItemFailsTheLoadAndStaysOnIt()
    {
        const auto r = rig();
        AudioPlayer& player = r->player();
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        QList<AudioSource> sources = r->playables(3);
        sources[0] = r->unplayable();
        QVERIFY(!QCoro::waitFor(loadError(player, sources, 0)).isEmpty());
        QVERIFY(moved.isEmpty());
        QCOMPARE(player.currentIndex(), 0);
        QVERIFY(!player.isPlaying());

        // The rest of the list still plays.
        player.seek(0, 2);
        QTRY_COMPARE_WITH_TIMEOUT(indexes(moved), QList<int>{2}, waitMs);
    }

    void anUnplayableItemLaterInTheListStopsThereWithOneError()
    {
        const auto r = rig();
        AudioPlayer& player = r->player();
        QList<AudioSource> sources = r->playables(3);
        sources[1] = r->unplayable();
        QCoro::waitFor(player.load(sources, 0));
        QSignalSpy errors(&player, &AudioPlayer::playbackError);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        player.play();
        r->letTheItemEnd();
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, waitMs);
        QVERIFY(halted(states));
        QCOMPARE(player.currentIndex(), 1);
        QVERIFY(!player.isPlaying());

        // Play tries it again: one more error, and it is still the current item.
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 2, waitMs);
        QVERIFY(halted(states));
        QCOMPARE(player.currentIndex(), 1);
        QCOMPARE(indexes(moved), QList<int>{1});
    }

    void stopDropsTheList()
    {
        const auto r = rig();
        AudioPlayer& player = r->player();
        QCoro::waitFor(player.load(r->playables(2), 0));
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), waitMs);
        player.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), waitMs);
        QCOMPARE(player.sourceCount(), 0);
        QVERIFY(!player.currentIndex());
        QVERIFY(!player.nextIndex());
    }
};

QTEST_GUILESS_MAIN(TestAudioPlayerContract)
#include "tst_audioplayercontract.moc"
