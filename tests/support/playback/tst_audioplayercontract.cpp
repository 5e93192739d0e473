/*
 * Drives an AudioPlayer through its public calls and compares what it reports, by signal and by
 * getter, with the expected order, index and state. Each test gets a fresh Rig from rig(), loads a
 * list made of the rig's sources, attaches signal spies and then plays, seeks or edits. Where an
 * item has to end or advance, the test calls the rig and then polls the spies, so the same steps
 * fit a player that runs in real time and one that is told what happens. Items carry their number
 * as the tag's id, which lets the edit tests tell an item from its index.
 */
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
// Short, because the real player has to play these items to their end in most of the order tests.
constexpr int itemMs = 600;
// The limit of each polled wait, not a delay: a wait returns as soon as its condition holds. It
// leaves room for starting the audio and for an item or two to play out.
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
    // Item 1, lasting long enough to be heard going on through an edit.
    virtual AudioSource lasting() const = 0;
    // The current item plays to its end: the real player gets there by itself, the fake is told.
    virtual void letTheItemEnd() = 0;
    // The current item has played to `ms`: the real player says so by itself, the fake is told.
    virtual void reportPlaying(qint64 ms) = 0;

    // Item n lands at index n, so until a list is edited an index and an item number mean the
    // same.
    QList<AudioSource> playables(int count) const
    {
        QList<AudioSource> list;
        for (int i = 0; i < count; ++i)
            list.append(playable(i));
        return list;
    }
};

// Plays real files through MpvAudioPlayer. The files are short, so ends and positions come about
// with time, and the two hooks that tell the fake about them have nothing to do here.
class MpvRig : public Rig
{
public:
    explicit MpvRig(const QTemporaryDir& dir) : _dir(dir) {}
    AudioPlayer& player() override { return _player; }
    AudioSource playable(int item) const override { return file(u"tone-%1.wav"_s.arg(item), item); }
    // writeTones() creates no file of this name, so opening it fails.
    AudioSource unplayable() const override { return file(u"nowhere.wav"_s, -1); }
    // At 2500 ms against 600 for the others, it is still playing when a test has waited for 250 ms
    // of it and then edits the list. It carries the id 1 because it stands in the list in place of
    // item 1.
    AudioSource lasting() const override { return file(u"tone-lasting.wav"_s, 1); }
    void letTheItemEnd() override {}
    void reportPlaying(qint64) override {}

    // Has to run before a rig plays anything, since playable() just names the files. Each tone has
    // its own pitch, from 300 Hz for item 0 to 900 Hz for item 6.
    static bool writeTones(const QTemporaryDir& dir)
    {
        // Two more for the items an edit puts in.
        for (int i = 0; i < itemCount + 2; ++i)
            if (!writeSineWav(dir.filePath(u"tone-%1.wav"_s.arg(i)), itemMs, 300 + 100 * i))
                return false;
        return writeSineWav(dir.filePath(u"tone-lasting.wav"_s), 2500, 350);
    }

private:
    AudioSource file(const QString& name, int item) const
    {
        return AudioSource{AudioSource::Kind::File, _dir.filePath(name), {QString::number(item), {}, {}, {}}};
    }

    // Held by reference, so the directory must outlive the rig; the test class keeps it as a
    // member while each rig is local to one test.
    const QTemporaryDir& _dir;
    MpvAudioPlayer _player;
};

// Uses paths that need not exist: the player is told when an item ends and how far it has played,
// and which location it has to fail on.
class FakeRig : public Rig
{
public:
    // The call to unplayable() inside the constructor resolves to this class's own override, which
    // needs no state beyond what is already built.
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
    // Length does not matter here, as the item lasts until letTheItemEnd() is called.
    AudioSource lasting() const override { return playable(1); }
    void letTheItemEnd() override { _player.endItem(); }
    void reportPlaying(qint64 ms) override { _player.reportPosition(ms); }

private:
    FakeAudioPlayer _player;
};

// The reason a load failed, or an empty text when it succeeded.
QCoro::Task<QString> loadError(AudioPlayer& player, QList<AudioSource> sources, int index)
{
    // load() reports failure by an exception that surfaces at co_await. Turning it into a text
    // lets a test wait for the result and compare it like a value. Other exception types pass
    // through to the waiting caller.
    try {
        co_await player.load(std::move(sources), index);
    } catch (const AudioPlayer::LoadError& error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

// Takes the first argument of each recorded signal, in the order of emission, so comparing the
// list checks both the order and that no extra signal came.
QList<int> indexes(const QSignalSpy& spy)
{
    QList<int> list;
    for (const auto& args : spy)
        list.append(args.at(0).toInt());
    return list;
}

// Both values are read from the same, latest emission. With no emission yet it is false, so it can
// be polled from the moment the spy is attached.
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
// Looks at the latest position rather than the highest, so a player that has jumped back does not
// pass on an older report.
bool reportedFrom(const QSignalSpy& positions, qint64 atLeastMs)
{
    return !positions.isEmpty() && positions.last().at(0).toLongLong() >= atLeastMs;
}

// Applies edits written as "remove 0", "move 2 4", "next 5 @2", "insert 5 @0" or "keep", separated by
// ";", to a player whose item n is r.playable(n).
void edit(AudioPlayer& player, const Rig& r, const QString& script)
{
    // Steps run one after another, and each index refers to the list as the step before left it.
    // For "next 5 @2;next 6 @3" item 5 goes in at index 2 and item 6 right behind it, at index 3
    // of the grown list.
    for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
        const QStringList words = step.split(u' ', Qt::SkipEmptyParts);
        const QString& verb = words.at(0);
        if (verb == u"remove") {
            player.remove(words.at(1).toInt());
        } else if (verb == u"move") {
            player.move(words.at(1).toInt(), words.at(2).toInt());
        } else if (verb == u"keep") {
            player.keepOnlyCurrent();
        } else {
            // Both "next" and "insert" end up here. They take the same arguments and differ in the
            // placement passed on, which matters for the order of play when the list is shuffled.
            const auto placement = verb == u"next" ? AudioPlayer::Placement::Next : AudioPlayer::Placement::Anywhere;
            // In "next 5 @2" the second word is the item and the third the index; mid(1) takes the
            // "@" off.
            player.insert(words.at(2).mid(1).toInt(), {r.playable(words.at(1).toInt())}, placement);
        }
    }
}
} // namespace

class TestAudioPlayerContract : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;

    // Reads the global data row, so a test that calls this runs for both players without naming
    // either. A new rig per call means no loop mode, shuffle or list is carried from one test to
    // the next.
    std::unique_ptr<Rig> rig() const
    {
        QFETCH_GLOBAL(QString, player);
        if (player == u"mpv")
            return std::make_unique<MpvRig>(_dir);
        return std::make_unique<FakeRig>();
    }

private slots:
    // Global data: Qt Test runs each test function once per row here, multiplied by the function's
    // own rows.
    void initTestCase_data()
    {
        QTest::addColumn<QString>("player");
        QTest::newRow("mpv") << u"mpv"_s;
        QTest::newRow("fake") << u"fake"_s;
    }
    // Runs once before the tests, so the tone files are written a single time and shared by all
    // the mpv rigs.
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QVERIFY(MpvRig::writeTones(_dir));
    }

    // The spy is attached before the load, which shows that opening at index 1 is not announced as
    // a change of index.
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
        // Calling last() needs a recorded state, which the wait for the playing state above has
        // ensured.
        QTRY_VERIFY_WITH_TIMEOUT(!states.last().at(0).toBool(), waitMs);
        QVERIFY(!player.isPlaying());
    }

    // Three items give two moves and then a completion: the end of the last item changes the state
    // but adds no index.
    void itemsEndInOrderAndTheListCompletes()
    {
        const auto r = rig();
        AudioPlayer& player = r->player();
        QCoro::waitFor(player.load(r->playables(3), 0));
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        player.play();
        // Each end is awaited before the next is asked for, so the fake's call applies to the item
        // meant. The comparison is "at least", because the real player runs on and may already
        // have moved further when the spy is looked at.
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
        // Completed has to give way to Ready here, so the earlier completion cannot satisfy this
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(lastState(states, true, State::Ready), waitMs);
        QCOMPARE(player.currentIndex(), 2);
    }

    // The rows cover both ends of a three-item list, where the modes differ: with looping off
    // there is nothing beyond them, and with the whole list looping index 2 is followed by 0 and
    // index 0 preceded by 2.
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
        // Looping one item makes it its own neighbour in both directions.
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
        // An absent index becomes -1, which no real index can be, so that the table can express
        // "none".
        QCOMPARE(player.nextIndex().value_or(-1), next);
        QCOMPARE(player.previousIndex().value_or(-1), previous);
    }

    void theWholeListLoops()
    {
        const auto r = rig();
        AudioPlayer& player = r->player();
        player.setLoopMode(Loop::All);
        // Starting on the last of two items makes the very first end the one that wraps.
        QCoro::waitFor(player.load(r->playables(2), 1));
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        player.play();
        r->letTheItemEnd();
        QTRY_VERIFY_WITH_TIMEOUT(!moved.isEmpty(), waitMs);
        // Looks at the first move alone, since the real player goes on looping and may have
        // recorded more.
        QCOMPARE(moved.first().at(0).toInt(), 0);
        QVERIFY(!completed(states));
    }

    // Compares two lists built along the way: what nextIndex() promised before each move, and
    // where the player then went. The shuffled order itself is not assumed, so the test holds for
    // any permutation.
    void aShuffledListIsPlayedInTheOrderItAnnounces()
    {
        const auto r = rig();
        AudioPlayer& player = r->player();
        player.setShuffle(true);
        QCoro::waitFor(player.load(r->playables(itemCount), 2));
        QCOMPARE(player.currentIndex(), 2);
        // The first prediction is made before playing, as the signal handler below adds one after
        // a move. Dereferencing needs a next item, which a fresh shuffle of five items starting at
        // the chosen one has.
        QList<int> predicted{*player.nextIndex()};
        QList<int> reported;
        connect(&player, &AudioPlayer::currentIndexChanged, this, [&](int index) {
            reported.append(index);
            // On the last item there is no next index, so both lists finish with four entries.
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
        // Each index but 2, where the list was started, comes up exactly once: nothing is skipped
        // or repeated.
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
        // Starts on the last item, so that there is no next one until the append supplies it.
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
        // No play() comes before this: a paused player must report the position it was sent to as
        // well.
        player.seek(300);
        // The 10 ms of slack allows for a player that lands slightly before the time asked for.
        QTRY_VERIFY_WITH_TIMEOUT(reportedFrom(positions, 290), waitMs);

        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);
        // Position comes first, then the index. The exact comparison below also shows that going
        // to the item is announced once, even though the position within it changes too.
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
        // loadError() gives a text only when the load threw, so a non-empty one means the failure
        // reached the caller.
        QVERIFY(!QCoro::waitFor(loadError(player, sources, 0)).isEmpty());
        // A failed load neither skips to the next item nor announces a move, and the index stays
        // on the item that failed.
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
        // The state and index checks that follow do not wait, so the player must already have
        // reported Idle by the time the error is seen.
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, waitMs);
        QVERIFY(halted(states));
        QCOMPARE(player.currentIndex(), 1);
        QVERIFY(!player.isPlaying());

        // Play tries it again: one more error, and it is still the current item.
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 2, waitMs);
        QVERIFY(halted(states));
        QCOMPARE(player.currentIndex(), 1);
        // Still one move after two attempts: the retry does not announce the item again, and
        // nothing went past it to item 2.
        QCOMPARE(indexes(moved), QList<int>{1});
    }

    // An edit of the list leaves the item that plays alone (no new start, its position goes on), and
    // the item mpv gets ready after it is the one the edited order names.
    void anEditKeepsTheItemThatPlaysAndPlaysTheRightNext_data()
    {
        // In the table an item number is the original index, with 5 and 6 for items put in. Moving
        // item 1 from 1 to 3 gives 0,2,3,1,4, so its index becomes 3 and just item 4 is left to be
        // heard.
        QTest::addColumn<bool>("shuffle");
        QTest::addColumn<QString>("edits");
        QTest::addColumn<QString>("list");    // the items after the edits
        QTest::addColumn<int>("current");     // the index of item 1 then
        QTest::addColumn<QString>("heard");   // the items that play after it, in order
        // Five items, item 1 plays.
        QTest::newRow("remove one before") << false << u"remove 0"_s << u"1,2,3,4"_s << 0 << u"2,3,4"_s;
        QTest::newRow("remove the next") << false << u"remove 2"_s << u"0,1,3,4"_s << 1 << u"3,4"_s;
        QTest::newRow("move the next away") << false << u"move 2 4"_s << u"0,1,3,4,2"_s << 1 << u"3,4,2"_s;
        QTest::newRow("move the last up next") << false << u"move 4 2"_s << u"0,1,4,2,3"_s << 1 << u"4,2,3"_s;
        QTest::newRow("move the current") << false << u"move 1 3"_s << u"0,2,3,1,4"_s << 3 << u"4"_s;
        QTest::newRow("move the current first") << false << u"move 1 0"_s << u"1,0,2,3,4"_s << 0 << u"0,2,3,4"_s;
        QTest::newRow("play two next") << false << u"next 5 @2;next 6 @3"_s << u"0,1,5,6,2,3,4"_s << 1
                                       << u"5,6,2,3,4"_s;
        // Put in before the current item, item 5 shifts it to index 2 but is not heard, as play
        // goes forward from there.
        QTest::newRow("put back before") << false << u"insert 5 @0"_s << u"5,0,1,2,3,4"_s << 2 << u"2,3,4"_s;
        QTest::newRow("keep only the current") << false << u"keep"_s << u"1"_s << 0 << QString();
        // The two items go in well behind the current one in the list, at 4 and 5, yet must be
        // heard straight after it: under shuffle the "next" placement decides the order of play,
        // not the index.
        QTest::newRow("shuffled, play two next") << true << u"next 5 @4;next 6 @5"_s << u"0,1,2,3,5,6,4"_s << 1
                                                 << u"5,6"_s;
        QTest::newRow("shuffled, remove and play next") << true << u"remove 0;next 5 @1"_s << u"1,5,2,3,4"_s << 0
                                                        << u"5"_s;
        QTest::newRow("shuffled, keep only the current") << true << u"keep"_s << u"1"_s << 0 << QString();
    }
    // Edits in the middle of item 1, checks the list at once, then lets the rest play and compares
    // what is heard by item rather than by index.
    void anEditKeepsTheItemThatPlaysAndPlaysTheRightNext()
    {
        QFETCH(bool, shuffle);
        QFETCH(QString, edits);
        QFETCH(QString, list);
        QFETCH(int, current);
        QFETCH(QString, heard);
        const auto r = rig();
        AudioPlayer& player = r->player();
        player.setShuffle(shuffle);
        QList<AudioSource> sources = r->playables(itemCount);
        // Replaced so that the real player is still inside this item once the edits are done.
        sources[1] = r->lasting();
        QCoro::waitFor(player.load(sources, 1));
        QSignalSpy positions(&player, &AudioPlayer::positionChanged);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), waitMs);
        // The fake is put at 300 ms; the real player needs to get there. Waiting for 250 accepts
        // either.
        r->reportPlaying(300);
        QTRY_VERIFY_WITH_TIMEOUT(reportedFrom(positions, 250), waitMs);
        // The position to measure against: an item that started again would report something well
        // below it.
        const qint64 editedAt = positions.last().at(0).toLongLong();
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);

        edit(player, *r, edits);
        const QStringList items = list.split(u',');
        QCOMPARE(player.sourceCount(), items.size());
        QCOMPARE(player.currentIndex(), current);
        QVERIFY(player.isPlaying());
        // The index of the current item may differ now, as after "remove 0", where it goes from 1
        // to 0, but the same item plays on, so no change is signalled.
        QVERIFY(moved.isEmpty());

        // The item goes on from where it was, then the edited order plays.
        QStringList played;
        bool startedAgain = false;
        connect(&player, &AudioPlayer::positionChanged, this, [&](qint64 ms) {
            // Counts a drop of more than 50 ms as a restart, and just while no other item has
            // begun, since the next item rightly starts near 0.
            startedAgain = startedAgain || (played.isEmpty() && ms < editedAt - 50);
        });
        connect(&player, &AudioPlayer::currentIndexChanged, this, [&](int index) {
            // Translates the index through the expected list, so a wrong order in the player shows
            // up as a wrong item.
            played.append(items.value(index));
        });
        // Skipping empty parts turns an empty text into no items; otherwise it would be one item
        // with an empty name.
        const QStringList expected = heard.split(u',', Qt::SkipEmptyParts);
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        for (int ended = 1; ended <= expected.size(); ++ended) {
            r->letTheItemEnd();
            QTRY_VERIFY_WITH_TIMEOUT(played.size() >= ended, waitMs);
        }
        QVERIFY(!startedAgain);
        // A shuffled list is checked for its known beginning alone. For "keep" that beginning is
        // empty, and what was tested is that the item was not restarted.
        if (shuffle) {
            // What plays after them is the shuffle's.
            QCOMPARE(played.first(expected.size()), expected);
            return;
        }
        // Ends the last item of the edited order, after which the list must complete without
        // playing anything more.
        r->letTheItemEnd();
        QTRY_VERIFY_WITH_TIMEOUT(completed(states), waitMs);
        QCOMPARE(played, expected);
    }

    // Taking out the current item goes on with the item after it as next would, playing on; at the
    // end of the list it has ended, paused on the item before it; the last item leaves nothing.
    void removingTheCurrentItemGoesOn_data()
    {
        // The "last" rows set the modes apart: removing index 2 of 3 wraps to 0 and plays on when
        // the list loops, but ends paused on index 1 when looping is off or covers one item.
        QTest::addColumn<Loop>("loop");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("after");  // the current index after it; -1: nothing loaded
        QTest::addColumn<QString>("item"); // the item it is
        QTest::addColumn<bool>("playing");
        QTest::newRow("middle") << Loop::Off << 3 << 1 << 1 << u"2"_s << true;
        QTest::newRow("first, the item loops") << Loop::One << 3 << 0 << 0 << u"1"_s << true;
        QTest::newRow("last") << Loop::Off << 3 << 2 << 1 << u"1"_s << false;
        QTest::newRow("last, the item loops") << Loop::One << 3 << 2 << 1 << u"1"_s << false;
        QTest::newRow("last, the list loops") << Loop::All << 3 << 2 << 0 << u"0"_s << true;
        QTest::newRow("the only one") << Loop::Off << 1 << 0 << -1 << QString() << false;
    }
    void removingTheCurrentItemGoesOn()
    {
        QFETCH(Loop, loop);
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, after);
        QFETCH(QString, item);
        QFETCH(bool, playing);
        const auto r = rig();
        AudioPlayer& player = r->player();
        player.setLoopMode(loop);
        QList<AudioSource> sources = r->playables(count);
        QCoro::waitFor(player.load(sources, current));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), waitMs);
        QSignalSpy moved(&player, &AudioPlayer::currentIndexChanged);

        player.remove(current);
        QCOMPARE(player.sourceCount(), count - 1);
        QCOMPARE(player.currentIndex().value_or(-1), after);
        // With an empty list there is nothing more to compare, and the remainder by count - 1
        // below would divide by zero.
        if (after < 0)
            return;
        // One move is expected even where the number stays the same: removing index 1 of 3 leaves
        // index 1 current, but it is now item 2.
        QCOMPARE(indexes(moved), QList<int>{after});
        QTRY_COMPARE_WITH_TIMEOUT(player.isPlaying(), playing, waitMs);
        // It is the item named: what follows it is the one after it in the list, or none.
        const int next = (after + 1 < count - 1 || loop == Loop::All) ? (after + 1) % (count - 1) : -1;
        // For "middle" two items are left and the current one is at 1, so nothing follows; for
        // "last, the list loops" it is at 0, so 1 follows. When one item loops, it follows itself.
        QCOMPARE(player.nextIndex().value_or(-1), loop == Loop::One ? after : next);
        // Repeats the removal on the test's own list to confirm that the index in the row belongs
        // to the item it names.
        sources.removeAt(current);
        QCOMPARE(sources.at(after).tag.id, item);
    }

    void editsWithNothingLoadedDoNothing()
    {
        const auto r = rig();
        AudioPlayer& player = r->player();
        // Goes through each verb of edit() once. The indexes are out of range for an empty list,
        // and the player has to ignore them.
        edit(player, *r, u"insert 0 @0;next 1 @0;remove 0;move 0 1;keep"_s);
        QCOMPARE(player.sourceCount(), 0);
        QVERIFY(!player.currentIndex());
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
        // Stopping differs from pausing: the items are gone as well, so there is neither a current
        // nor a next index.
        QCOMPARE(player.sourceCount(), 0);
        QVERIFY(!player.currentIndex());
        QVERIFY(!player.nextIndex());
    }
};

// Runs on a core application without a GUI, which still provides the event loop for signals and
// coroutines. The moc output is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestAudioPlayerContract)
#include "tst_audioplayercontract.moc"
