/*
 * Exercises DesktopShellState on a real KeyValueStore in a temporary directory and a
 * PlayerProvider that drives a FakeAudioPlayer. Seek and volume steps go from the state through
 * the player, and the tests read the result from the fake's request log or the player's volume.
 * The lyrics switch goes to the store, which reopenStore() closes and opens again to show what is
 * kept. init() builds a new directory, store and player for each row, and a state must be gone
 * before the store it points to is replaced.
 */
#include "FakeAudioPlayer.h"
#include "SharedState.h"
#include "core/KeyValueStore.h"
#include "playback/PlayerProvider.h"
#include "ui/DesktopShellState.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString lyricsKey = u"desktopLyrics"_s;
}

class TestDesktopShellState : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    // QtTest runs all slots on one object, so this shared state lives through the whole run, while
    // init() rebuilds the other members.
    SharedState _shared{[] { return u"http://base.test"_s; }};
    // Declared before _player, which is built on this pointer, so the player is also destroyed
    // first.
    std::unique_ptr<KeyValueStore> _store;
    // Points to the fake given to the current _player. reopenStore() replaces both together, so a
    // pointer kept from before that call must not be used.
    FakeAudioPlayer* _audio = nullptr;
    std::unique_ptr<PlayerProvider> _player;

    QString storePath() const { return _dir->filePath(u"store.sqlite"_s); }
    // Acts like a restart of the program on the same file. The player goes first because it points
    // to the old store. The flush finishes pending writes before the second store opens the file,
    // since the new object is built before the assignment destroys the old one. It returns without
    // waiting for the new store to be ready.
    void reopenStore()
    {
        _player.reset();
        QCoro::waitFor(_store->flush());
        _store = std::make_unique<KeyValueStore>(storePath());
        _audio = new FakeAudioPlayer;
        _player = std::make_unique<PlayerProvider>(_shared.forPlayer(_store.get()), _audio);
    }
    // A state that has read the store.
    std::unique_ptr<DesktopShellState> readyState()
    {
        auto state = std::make_unique<DesktopShellState>(_store.get(), _player.get());
        // The store being ready does not yet mean that the state has taken over the value;
        // processEvents() lets what was queued by then run.
        QCoro::waitFor(_store->ready());
        QCoreApplication::processEvents();
        return state;
    }

private slots:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        _store = std::make_unique<KeyValueStore>(storePath());
        reopenStore();
    }
    void cleanup()
    {
        _player.reset();
        _store.reset();
        _dir.reset();
    }

    // The target is position plus seconds times 1000, held within the track: 177000 + 5000 =
    // 182000 becomes 180000, and 2000 - 5000 = -3000 becomes 0. A duration of 0 means unknown and
    // sets no upper limit.
    void seekByStaysWithinTheTrack_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("request");
        QTest::newRow("forward") << 10'000LL << 180'000LL << 5.0 << u"seek 15000"_s;
        QTest::newRow("3 s before the end: the end exactly")
            << 177'000LL << 180'000LL << 5.0 << u"seek 180000"_s;
        QTest::newRow("unknown duration: no upper limit") << 400'000LL << 0LL << 5.0 << u"seek 405000"_s;
        QTest::newRow("back at 2 s: the start") << 2'000LL << 180'000LL << -5.0 << u"seek 0"_s;
        QTest::newRow("back") << 60'000LL << 180'000LL << -5.0 << u"seek 55000"_s;
    }
    void seekByStaysWithinTheTrack()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(double, seconds);
        QFETCH(QString, request);
        auto state = readyState();
        _player->positionNotifier()->update(position, duration);
        // The whole log is compared below, so requests made during setup must not be in it.
        _audio->requests.clear();
        state->seekBy(seconds);
        QCOMPARE(_audio->requests, QStringList{request});
    }

    void volumeByStaysWithinZeroAndOne_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("expected");
        QTest::newRow("up") << 0.5 << 0.05 << 0.55;
        QTest::newRow("up past full") << 0.98 << 0.05 << 1.0;
        QTest::newRow("down past silence") << 0.03 << -0.05 << 0.0;
    }
    void volumeByStaysWithinZeroAndOne()
    {
        QFETCH(double, volume);
        QFETCH(double, delta);
        QFETCH(double, expected);
        auto state = readyState();
        _player->setVolume(volume);
        state->volumeBy(delta);
        // The tolerance of qFuzzyCompare is relative and shrinks to nothing at zero, so 0.03 -
        // 0.05 has to end at exactly 0.0.
        QVERIFY2(qFuzzyCompare(_player->volume(), expected), qPrintable(QString::number(_player->volume())));
    }

    void escapeClosesThePlayerViewThenTheQueue()
    {
        auto state = readyState();
        state->setPlayerOpen(true);
        QVERIFY(state->queueOpen());

        state->escape();
        QVERIFY(!state->playerOpen());
        QVERIFY(state->queueOpen());
        state->escape();
        QVERIFY(!state->queueOpen());
        // The spies start once both are closed, so they count only what the third escape() emits.
        QSignalSpy player(state.get(), &DesktopShellState::playerOpenChanged);
        QSignalSpy queue(state.get(), &DesktopShellState::queueOpenChanged);
        state->escape();
        QVERIFY(!state->playerOpen() && !state->queueOpen());
        QCOMPARE(player.size() + queue.size(), 0);
    }

    void openSectionClosesThePlayerViewAndAsks()
    {
        auto state = readyState();
        state->setPlayerOpen(true);
        QSignalSpy asked(state.get(), &DesktopShellState::sectionRequested);
        state->openSection(2);
        QVERIFY(!state->playerOpen());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toInt(), 2);
    }

    void lyricsFollowTheStore_data()
    {
        // QtTest calls the data function before init(), when there is no store yet, so each row
        // carries a function that writes later.
        QTest::addColumn<std::function<void(KeyValueStore&)>>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("missing") << std::function<void(KeyValueStore&)>([](KeyValueStore&) {}) << true;
        QTest::newRow("false") << std::function<void(KeyValueStore&)>([](KeyValueStore& s) {
            s.setBool(lyricsKey, false);
        }) << false;
        QTest::newRow("true") << std::function<void(KeyValueStore&)>([](KeyValueStore& s) {
            s.setBool(lyricsKey, true);
        }) << true;
        QTest::newRow("wrong type") << std::function<void(KeyValueStore&)>([](KeyValueStore& s) {
            s.setString(lyricsKey, u"no"_s);
        }) << true;
    }
    void lyricsFollowTheStore()
    {
        QFETCH(std::function<void(KeyValueStore&)>, stored);
        QFETCH(bool, shown);
        QCoro::waitFor(_store->ready());
        stored(*_store);
        reopenStore(); // the state reads a store that is still opening

        DesktopShellState state(_store.get(), _player.get());
        QVERIFY(state.showLyrics());
        // The rows that expect true pass here at once, so the events are processed and the value
        // compared again to catch a late change.
        QTRY_COMPARE(state.showLyrics(), shown);
        QCoreApplication::processEvents();
        QCOMPARE(state.showLyrics(), shown);
    }

    void setLyricsTakesEffectAtOnceAndIsKept()
    {
        auto state = readyState();
        QVERIFY(state->showLyrics());
        QSignalSpy changed(state.get(), &DesktopShellState::showLyricsChanged);
        state->setLyrics(false);
        QVERIFY(!state->showLyrics());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(_store->getBool(lyricsKey), std::optional<bool>(false));

        // The state points to the store that reopenStore() destroys, so it goes first.
        state.reset();
        reopenStore();
        DesktopShellState again(_store.get(), _player.get());
        QTRY_VERIFY(!again.showLyrics());
    }

    void aChoiceBeforeTheStoreIsReadWins()
    {
        QCoro::waitFor(_store->ready());
        _store->setBool(lyricsKey, false);
        reopenStore();
        DesktopShellState state(_store.get(), _player.get());
        // Lyrics are shown by default, so this changes nothing visible, yet it must count as a
        // choice: otherwise the stored false would hide them once it is read.
        state.setLyrics(true);
        QCoro::waitFor(_store->ready());
        QCoreApplication::processEvents();
        QVERIFY(state.showLyrics());
    }

    void withoutAStoreLyricsStayShown()
    {
        // Without a store the switch still works, but the choice lives only in this state.
        DesktopShellState state(nullptr, _player.get());
        QVERIFY(state.showLyrics());
        state.setLyrics(false); // nowhere to write: ignored
        QVERIFY(!state.showLyrics());
    }
};

QTEST_MAIN(TestDesktopShellState)
#include "tst_desktopshellstate.moc"
