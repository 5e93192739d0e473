/*
 * Runs an inline QML object against a PlayerProvider created in C++ and checks that its bindings
 * show the player's values, follow later changes and can call back into it. The test sets the two
 * singleton pointers first, then loads the QML, then changes the player from both sides. Audio is
 * a fake whose position reports the test sends itself.
 */
#include "FakeAudioPlayer.h"
#include "SharedState.h"
#include "core/KeyValueStore.h"
#include "playback/PlayerProvider.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <qcorotask.h>

#include <memory>

// The modules are linked in as static plugins; without these imports the QML engine could not
// resolve the two Sonvira imports below.
Q_IMPORT_QML_PLUGIN(Sonvira_CorePlugin)
Q_IMPORT_QML_PLUGIN(Sonvira_PlaybackPlugin)

using namespace Qt::StringLiterals;

// What the screens rely on: the root's player as the QML singleton, bindings that follow its
// values, and transport calls with the player's own track values.
class TestPlayerQml : public QObject
{
    Q_OBJECT

private slots:
    void screensBindToTheRootsPlayer()
    {
        QTemporaryDir dir;
        KeyValueStore store(dir.filePath(u"store.sqlite"_s));
        QVERIFY(QCoro::waitFor(store.ready()));
        auto* audio = new FakeAudioPlayer;
        SharedState shared([] { return u"http://base.test"_s; });
        PlayerProvider player(shared.forPlayer(&store), audio);
        // Both pointers are set before any QML runs, since the component reads the singletons as
        // soon as it is created. They point at locals declared before the engine, which therefore
        // outlive it.
        QmlRootInstance<PlayerProvider>::instance = &player;
        QmlRootInstance<ServiceAddresses>::instance = &shared.addresses;
        player.playList({Track(u"a"_s, u"A"_s, {}, u"/c/a.jpg"_s, u"/s/a"_s, {}, 1),
                         Track(u"b"_s, u"B"_s, {}, {}, u"/s/b"_s, {}, 1)},
                        0);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Sonvira.Core
            import Sonvira.Playback
            QtObject {
                property real volume: PlayerProvider.volume
                property string title: PlayerProvider.current.title
                property string cover: ServiceAddresses.coverUrl(PlayerProvider.current)
                property int length: PlayerProvider.queueLength
                property real position: PlayerProvider.positionNotifier.position
                function restartAtSecond() { PlayerProvider.jumpToQueueIndex(1) }
            })",
                          QUrl());
        // create() returns null when the QML fails to load, and the next check then prints the
        // component's errors.
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(view->property("title").toString(), u"A"_s);
        QCOMPARE(view->property("cover").toString(), u"http://base.test/c/a.jpg"_s);
        QCOMPARE(view->property("length").toInt(), 2);

        player.setVolume(0.25);
        QCOMPARE(view->property("volume").toDouble(), 0.25);
        QMetaObject::invokeMethod(view.get(), "restartAtSecond");
        QCOMPARE(player.currentIndex(), 1);
        QCOMPARE(view->property("title").toString(), u"B"_s);
        audio->reportPosition(1500);
        QTRY_COMPARE(view->property("position").toDouble(), 1500.0); // announced at the notifier's pace
    }
};

QTEST_GUILESS_MAIN(TestPlayerQml)
#include "tst_playerqml.moc"
