#include "SignedInAppTest.h"
#include "TaggedFiles.h"
#include "app/QmlPlugins.h"
#include "core/QmlRootInstance.h"
#include "library/DownloadsProvider.h"
#include "library/LikeService.h"
#include "platform/DeepLink.h"
#include "playback/PlayerProvider.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <qcorotask.h>

using namespace Qt::StringLiterals;

// The library tab as a listener uses it: the likes made on the home screen, a download that plays
// with the service gone, a song of the music folder, and files given to the program.
class TestE2eLibrary : public SignedInAppTest
{
    Q_OBJECT

    std::unique_ptr<QSignalSpy> _playerViewShown;

    QString music() const { return _data.filePath(u"Music"_s); }
    DownloadsProvider* downloads() { return QmlRootInstance<DownloadsProvider>::get(); }
    QAbstractItemModel* model(const QString& name) { return qobject_cast<QAbstractItemModel*>(object(name)); }
    void showSegment(int segment)
    {
        _app->setTabRequest(1);
        QTRY_VERIFY(item(u"libraryScreen"_s) && item(u"libraryScreen"_s)->isVisible());
        click(item(u"librarySegment%1"_s.arg(segment)));
        QTRY_COMPARE(item(u"libraryScreen"_s)->property("segment").toInt(), segment);
    }
    QQuickItem* rowOf(const QString& listName, const QString& rowName, int index)
    {
        auto* list = item(listName);
        if (!list)
            return nullptr;
        const auto* content = list->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* child : content->childItems()) {
            if (child->objectName() == rowName && child->property("index").toInt() == index)
                return child;
        }
        return nullptr;
    }
    void expectPlaying()
    {
        const PlayerPositionNotifier* position = _app->player()->positionNotifier();
        QTRY_VERIFY_WITH_TIMEOUT(_app->player()->playing(), 8000);
        const qint64 started = position->position();
        QTRY_VERIFY_WITH_TIMEOUT(position->position() >= started + 300, 8000);
    }

private slots:
    void initTestCase()
    {
        // The app's data, its music folder and the index live in the test's folder.
        QVERIFY(TaggedFiles::useFolderForDataAndMusic(QDir(_data.path())));
        QVERIFY(TaggedFiles::writeWav(music() + u"/album/Морская.wav"_s, 20'000, u"Морская"_s, u"Мумий"_s,
                                      TaggedFiles::png(Qt::darkCyan)));
        startSignedIn(u"lena"_s, QSize(1280, 800));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(object(u"playerLayer"_s));
        _playerViewShown = std::make_unique<QSignalSpy>(object(u"playerLayer"_s), SIGNAL(visibleChanged()));
    }
    void cleanupTestCase() { _app.reset(); }

    void likesFromHomeShowInTheFavourites()
    {
        _app->setTabRequest(0);
        QAbstractItemModel* home = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((home = model(u"homeModel"_s)) && home->rowCount() >= 2, 8000);
        for (int row : {0, 1}) {
            const Track track =
                home->data(home->index(row, 0), home->roleNames().key("track")).value<Track>();
            _app->likes()->toggleFavorite(track.id(), track);
            QVERIFY(QCoro::waitFor(_app->api()->toggleFavorite(track)).value_or(false));
        }

        showSegment(0);
        QTRY_COMPARE(item(u"favoritesList"_s)->property("count").toInt(), 2);
        QTRY_VERIFY(item(u"favoritesBadge"_s)->isVisible());
        // The refresh replaces the likes by the service's: the same two.
        _app->likes()->refresh(nullptr);
        QTRY_VERIFY(!_app->likes()->syncing());
        QCOMPARE(_app->player()->likes()->tracks().size(), 2);
    }

    void aDeviceSongPlaysFromTheMusicFolder()
    {
        showSegment(2);
        QQuickItem* row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = rowOf(u"deviceList"_s, u"deviceRow"_s, 0)), 8000);
        // The closed player view has not shown itself over the page since the shell appeared.
        QCOMPARE(_playerViewShown->size(), 0);

        // The listener looks at the player view and leaves it: as soon as the page shows again under
        // the fading view, one tap on the song plays it.
        QObject* shellState = object(u"desktopShellState"_s);
        shellState->setProperty("playerOpen", true);
        QTRY_COMPARE(object(u"playerLayer"_s)->property("opacity").toDouble(), 1.0);
        QTRY_VERIFY(!item(u"pageLayer"_s)->isVisible());
        key(Qt::Key_Escape);
        QVERIFY(!shellState->property("playerOpen").toBool());
        QTRY_VERIFY(item(u"pageLayer"_s)->isVisible());
        click(row);
        QTRY_COMPARE(_app->player()->current().title(), u"Морская"_s);
        QVERIFY(_app->player()->current().id().startsWith("dev"_L1));
        expectPlaying();
    }

    void aFileGivenToTheProgramPlays()
    {
        const QString path = music() + u"/loose/Один.wav"_s;
        QVERIFY(TaggedFiles::writeWav(path, 20'000, u"Один"_s));
        QSignalSpy notices(_app.get(), &SonviraApp::notice);

        _app->receiveLink(DeepLink::filesMessage(DeepLink::launchFiles({u"sonvira"_s, path})));
        QTRY_COMPARE(_app->player()->current().url(), u"device:"_s + path);
        expectPlaying();

        // A file that is not there: one notice, and the queue stays.
        _app->receiveLink(
            DeepLink::filesMessage(DeepLink::launchFiles({u"sonvira"_s, music() + u"/none.mp3"_s})));
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(_app->player()->current().url(), u"device:"_s + path);
    }

    void aDownloadPlaysWithTheServiceStopped()
    {
        _app->setTabRequest(0);
        QAbstractItemModel* home = model(u"homeModel"_s);
        QVERIFY(home);
        const Track track = home->data(home->index(2, 0), home->roleNames().key("track")).value<Track>();
        showSegment(1);
        downloads()->startDownload(track, _app->api());
        QQuickItem* row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = rowOf(u"downloadsList"_s, u"downloadRow"_s, 0)), 20'000);
        QTRY_VERIFY(!downloads()->isDownloading(track.id()));

        _service.kill();
        click(row);
        QTRY_COMPARE(_app->player()->current().id(), track.id());
        expectPlaying();
    }
};

QTEST_MAIN(TestE2eLibrary)
#include "tst_e2e_library.moc"
