/*
 * Shows two QML controls, the seek bar and the play button, each in a window of its own and checks
 * them against one player. The store, theme and player are built once and handed to QML through
 * QmlRootInstance before the first view loads. A test then pushes a position or an audio state in
 * from the C++ side and reads the item back, or sends mouse events and reads the requests the fake
 * back-end recorded. The player outlives the single test, so a test sets the position or state it
 * depends on itself.
 */
#include "FakeAudioPlayer.h"
#include "SharedState.h"
#include "app/QmlPlugins.h"
#include "appearance/ThemeProvider.h"
#include "core/KeyValueStore.h"
#include "playback/PlayerProvider.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

#include <memory>

using namespace Qt::StringLiterals;

// The desktop's seek bar and play button against a player on a fake audio back-end.
class TestDesktopControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    SharedState _shared{[] { return u"http://b.test"_s; }};
    std::unique_ptr<KeyValueStore> _store;
    std::unique_ptr<ThemeProvider> _theme;
    FakeAudioPlayer* _audio = nullptr;
    std::unique_ptr<PlayerProvider> _player;

    std::unique_ptr<QQuickView> show(const QString& file, QSize size)
    {
        auto view = std::make_unique<QQuickView>();
        // The root item takes the window's size, so a view 200 wide gives a bar 200 wide, which
        // the expected widths and seek targets rely on.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setSource(QUrl(u"qrc:/Sonvira/widgets/"_s + file));
        if (!view->rootObject())
            qWarning() << view->errors();
        view->resize(size);
        view->show();
        // A window that is not exposed in time gives null, which the callers check before they
        // touch the view.
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }
    // A point on the strip at half of its 10 pixel height; a fraction of x is cut off.
    QPoint at(qreal x) const { return QPoint(int(x), 5); }

private slots:
    void initTestCase()
    {
        _dir = std::make_unique<QTemporaryDir>();
        _store = std::make_unique<KeyValueStore>(_dir->filePath(u"store.sqlite"_s));
        // The theme and the player are built on this store, so it has to be ready first.
        QVERIFY(QCoro::waitFor(_store->ready()));
        _theme = std::make_unique<ThemeProvider>(_store.get());
        _audio = new FakeAudioPlayer;
        _player = std::make_unique<PlayerProvider>(_shared.forPlayer(_store.get()), _audio);
        _shared.session.setLoggedIn(true); // a guest would be stopped at 10 s by the seeks below
        QmlRootInstance<ThemeProvider>::instance = _theme.get();
        QmlRootInstance<PlayerProvider>::instance = _player.get();
        _player->playList({Track(u"a"_s, u"A"_s, u"B"_s, {}, u"/s/a"_s, {}, 200)}, 0);
    }
    void cleanupTestCase()
    {
        // The player and the theme were given a pointer to the store, so they go before it.
        _player.reset();
        _theme.reset();
        _store.reset();
    }

    void thePlayedPartFollowsThePosition_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qreal>("played");
        // 50 s of 200 s is a quarter, and a quarter of the 200 pixel bar is 50.
        QTest::newRow("a quarter") << 50'000LL << 200'000LL << 50.0;
        QTest::newRow("unknown duration: empty") << 50'000LL << 0LL << 0.0;
        // The plain ratio would be 1.3, or 260 pixels; the bar has to stop at its own 200.
        QTest::newRow("past the end: full") << 260'000LL << 200'000LL << 200.0;
    }
    void thePlayedPartFollowsThePosition()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(qreal, played);
        auto view = show(u"SeekBar.qml"_s, QSize(200, 10));
        QVERIFY(view);
        _player->positionNotifier()->update(position, duration);
        // The width is compared right below without waiting, so the notification is forced here.
        _player->positionNotifier()->forceNotify();
        auto* bar = view->rootObject()->findChild<QQuickItem*>(u"seekPlayed"_s);
        QVERIFY(bar);
        QCOMPARE(bar->width(), played);
    }

    void pressAndDragSeekWithinTheStrip()
    {
        auto view = show(u"SeekBar.qml"_s, QSize(200, 10));
        QVERIFY(view);
        // 200 000 ms over 200 pixels makes one pixel worth 1000 ms, so x = 50 means a seek to
        // 50000.
        _player->positionNotifier()->update(0, 200'000);
        // Starting the track and earlier tests may have left requests here, and the comparison
        // below is on the whole list.
        _audio->requests.clear();

        QTest::mousePress(view.get(), Qt::LeftButton, {}, at(0));
        QTest::mouseMove(view.get(), at(50));
        QTest::mouseMove(view.get(), at(260)); // beyond the right edge
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, at(260));
        // The press seeks at once and each move seeks again; 260 is held to the track's end at
        // 200000. The release adds no fourth request.
        QCOMPARE(_audio->requests, (QStringList{u"seek 0"_s, u"seek 50000"_s, u"seek 200000"_s}));
    }

    void thePlayButtonShowsTheRingWhileBuffering()
    {
        auto view = show(u"PlayCircle.qml"_s, QSize(36, 36));
        QVERIFY(view);
        auto* ring = view->rootObject()->findChild<QQuickItem*>(u"bufferingRing"_s);
        QVERIFY(ring);
        _audio->reportState(true, AudioPlayer::ProcessingState::Loading);
        QVERIFY(_player->playing() && _player->buffering());
        QVERIFY(ring->isVisible());
        _audio->reportState(true, AudioPlayer::ProcessingState::Ready);
        QVERIFY(!ring->isVisible());
    }
};

QTEST_MAIN(TestDesktopControls)
#include "tst_desktopcontrols.moc"
