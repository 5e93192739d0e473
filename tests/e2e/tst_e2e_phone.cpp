#include "playback/PlayerProvider.h"
#include "app/QmlPlugins.h"
#include "SignedInAppTest.h"

#include <QQuickItem>
#include <QTest>

#include <qcorotask.h>

using namespace Qt::StringLiterals;

// On a phone-sized window a signed-in listener with a playing track sees the mini-player; a tap
// opens the full player over the tabs, the back key closes it, and a tab request while it is open
// switches the tab and closes it.
class TestE2ePhone : public SignedInAppTest
{
    Q_OBJECT

    double morph() { return object(u"playerMorph"_s)->property("value").toDouble(); }

    // A tap on the docked mini-player's title, away from its buttons.
    void tapMiniPlayer()
    {
        QQuickItem* frame = item(u"miniPlayer"_s);
        QTest::mouseClick(_app->window(), Qt::LeftButton, {},
                          frame->mapToScene(QPointF(100, frame->height() / 2)).toPoint());
    }

private slots:
    void initTestCase()
    {
        startSignedIn(u"vera"_s, QSize(390, 844));
        if (QTest::currentTestFailed())
            return;

        const QList<Track> popular = QCoro::waitFor(_app->api()->getPopular());
        QVERIFY(!popular.isEmpty());
        _app->player()->playList(popular, 0);
        QTRY_VERIFY(item(u"miniPlayer"_s) && item(u"miniPlayer"_s)->isVisible());
    }
    void cleanupTestCase() { _app.reset(); }

    void aTapOpensAndBackCloses()
    {
        tapMiniPlayer();
        QTRY_COMPARE(morph(), 1.0);
        QTRY_VERIFY(!item(u"phoneContent"_s)->isVisible()); // kept, not shown under the player
        QVERIFY(item(u"fullPlayer"_s)->isVisible());
        QVERIFY(!item(u"miniContent"_s)->isVisible());

        QTest::keyClick(_app->window(), Qt::Key_Escape);
        QTRY_COMPARE(morph(), 0.0);
        QVERIFY(item(u"phoneContent"_s)->isVisible());
        QVERIFY(item(u"miniContent"_s)->isVisible());
        QVERIFY(object(u"shell"_s)); // the back key never removes the shell
    }

    void aTabRequestWhileOpenSwitchesAndCloses()
    {
        tapMiniPlayer();
        QTRY_COMPARE(morph(), 1.0);
        _app->setTabRequest(3);
        QCOMPARE(object(u"shell"_s)->property("tab").toInt(), 3);
        QCOMPARE(_app->tabRequest(), -1);
        QTRY_COMPARE(morph(), 0.0);
    }

    void theHeroCardsListenButtonPlaysAndOpensThePlayer()
    {
        _app->setTabRequest(0);
        QQuickItem* listen = item(u"listenButton"_s);
        QTRY_VERIFY(listen && listen->isVisible());
        _app->player()->jumpToQueueIndex(3);
        QCOMPARE(_app->player()->currentIndex(), 3);
        QTest::mouseClick(_app->window(), Qt::LeftButton, {},
                          listen->mapToScene(QPointF(listen->width() / 2, listen->height() / 2)).toPoint());
        QTRY_COMPARE(morph(), 1.0);
        QCOMPARE(_app->player()->currentIndex(), 0);
        QTest::keyClick(_app->window(), Qt::Key_Escape);
        QTRY_COMPARE(morph(), 0.0);
    }
};

QTEST_MAIN(TestE2ePhone)
#include "tst_e2e_phone.moc"
