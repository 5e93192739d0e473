#include "SignedInAppTest.h"
#include "core/Likes.h"
#include "core/QmlRootInstance.h"
#include "library/DownloadsProvider.h"
#include "library/LikeService.h"
#include "playback/PlayerProvider.h"
#include "service/ServiceConnection.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// A signed-in listener whose service goes away: the program started again without it comes up in
// the shell with what it kept (the popular list, the profile, the friends, the name in the greeting)
// and one calm offline line instead of a notice per request; downloads play and likes wait; when the
// service is back the line goes, the lists come again and the waiting like reaches the service once.
class TestE2eOffline : public SignedInAppTest
{
    Q_OBJECT

    const QString _username = u"mila"_s;
    Track _downloaded;
    QStringList _popularIds;
    qsizetype _logBeforeReturn = 0;
    std::unique_ptr<QSignalSpy> _notices;
    std::unique_ptr<QSignalSpy> _playerNotices;

    DownloadsProvider* downloads() { return QmlRootInstance<DownloadsProvider>::get(); }
    QAbstractItemModel* home() { return qobject_cast<QAbstractItemModel*>(object(u"homeModel"_s)); }
    QStringList homeIds()
    {
        QStringList ids;
        QAbstractItemModel* m = home();
        for (int row = 0; m && row < m->rowCount(); ++row)
            ids << m->data(m->index(row, 0), m->roleNames().key("id")).toString();
        return ids;
    }
    bool shown(const QString& name)
    {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    void showTab(int tab, const QString& screen)
    {
        _app->setTabRequest(tab);
        QTRY_VERIFY(shown(screen));
    }
    // The lines of the service's log naming a like sent since `from`.
    int likesSentSince(qsizetype from)
    {
        return int(_service.log().mid(from).count("POST /api/favorites/toggle "));
    }

private slots:
    void initTestCase()
    {
        // Downloads and covers under the test's folder.
        qputenv("XDG_DATA_HOME", _data.filePath(u"data"_s).toUtf8());
        qputenv("XDG_CACHE_HOME", _data.filePath(u"cache"_s).toUtf8());
        startSignedIn(_username, QSize(1280, 800));
    }
    void cleanupTestCase() { _app.reset(); }

    void aListenerStartedWithoutTheServiceGetsTheShellWithWhatWasKept()
    {
        // Online first: the home list, the profile and the friends are received (and kept), and a
        // track is downloaded.
        QTRY_VERIFY_WITH_TIMEOUT(home() && home()->rowCount() >= 3, 8000);
        _popularIds = homeIds();
        _downloaded = home()->data(home()->index(1, 0), home()->roleNames().key("track")).value<Track>();
        downloads()->startDownload(_downloaded, _app->api());
        showTab(2, u"profileScreen"_s);
        showTab(3, u"friendsScreen"_s);
        QTRY_VERIFY_WITH_TIMEOUT(downloads()->isDownloaded(_downloaded.id()), 20'000);
        QVERIFY(!shown(u"offlineLine"_s));

        _service.kill();
        QElapsedTimer started;
        started.start();
        restart(QSize(1280, 800));
        qInfo() << "started without the service, past the splash after" << started.elapsed() << "ms";
        _notices = std::make_unique<QSignalSpy>(_app.get(), &SonviraApp::notice);
        _playerNotices = std::make_unique<QSignalSpy>(_app.get(), &SonviraApp::playerErrorNotice);

        QVERIFY(_app->loggedIn());
        QTRY_VERIFY(shown(u"shell"_s));
        QTRY_VERIFY(shown(u"offlineLine"_s));
        QCOMPARE(item(u"offlineText"_s)->property("text").toString(),
                 u"Нет связи с сервисом — играет то, что сохранено"_s);
        QTRY_COMPARE(homeIds(), _popularIds);
        QVERIFY(
            object(u"homeModel"_s)->property("savedNote").toString().startsWith(u"сохранено сегодня в "_s));
        QCOMPARE(item(u"greetingName"_s)->property("text").toString(), _username);

        // Browsing asks the service again and again: one offline state, no notice.
        showTab(2, u"profileScreen"_s);
        QTRY_VERIFY(shown(u"profileOfflineReason"_s));
        QCOMPARE(object(u"profileModel"_s)->property("handle").toString(), u"@mila"_s);
        QVERIFY(!item(u"editProfileButton"_s)->isEnabled());
        showTab(3, u"friendsScreen"_s);
        QTRY_VERIFY(shown(u"friendsOfflineReason"_s));
        QVERIFY(!item(u"friendsAddButton"_s)->isEnabled());
        showTab(0, u"trackList"_s);

        // The phone's layout shows the same line; the pull hint belongs to it alone.
        _app->window()->resize(390, 844);
        QTRY_VERIFY(shown(u"offlineLine"_s));
        _app->window()->resize(1280, 800);
        QTRY_VERIFY(shown(u"offlineLine"_s));

        // The download plays, and a like of it waits for the service.
        _app->player()->playList({_downloaded}, 0);
        QTRY_VERIFY_WITH_TIMEOUT(_app->player()->playing(), 8000);
        _app->likes()->toggle(_downloaded, LikeService::Control::PlayerDetails);
        QTRY_COMPARE(_app->likes()->pendingLikesCount(), 1);
        QVERIFY(_app->player()->likes()->contains(_downloaded.id()));

        QVERIFY(QmlRootInstance<ServiceConnection>::get()->offline());
        QCOMPARE(_notices->count(), 0);
        QCOMPARE(_playerNotices->count(), 0);
    }

    void theServiceBackEndsTheLineRefreshesTheListsAndSendsTheLikeOnce()
    {
        _logBeforeReturn = _service.log().size();
        QVERIFY2(_service.restart(), qPrintable(_service.error()));
        QTRY_VERIFY_WITH_TIMEOUT(!shown(u"offlineLine"_s), 15'000);
        QTRY_COMPARE(object(u"homeModel"_s)->property("savedNote").toString(), QString());
        QCOMPARE(homeIds(), _popularIds);

        QTRY_COMPARE(_app->likes()->pendingLikesCount(), 0);
        QTRY_VERIFY(!_app->likes()->syncing());
        QVERIFY(_app->player()->likes()->contains(_downloaded.id()));
        QCOMPARE(likesSentSince(_logBeforeReturn), 1);
        QVERIFY(_app->loggedIn());
        QCOMPARE(_notices->count(), 0);
        QCOMPARE(_playerNotices->count(), 0);
    }
};

QTEST_MAIN(TestE2eOffline)
#include "tst_e2e_offline.moc"
