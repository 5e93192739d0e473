#include "SonviraApp.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Sonvira_CorePlugin)
Q_IMPORT_QML_PLUGIN(Sonvira_AppearancePlugin)
Q_IMPORT_QML_PLUGIN(Sonvira_AppPlugin)
Q_IMPORT_QML_PLUGIN(SonviraPlugin)

using namespace Qt::StringLiterals;

class TestSonviraApp : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;

    SonviraApp::Options options(std::optional<QString> link = std::nullopt)
    {
        return {_dir.filePath(u"store.sqlite"_s), std::move(link)};
    }

private slots:
    void initTestCase() { QQuickStyle::setStyle(u"Basic"_s); }

    void theWindowLoadsAndTheSplashHandsOver()
    {
        SonviraApp app(options());
        QVERIFY(app.show());
        QSignalSpy done(&app, &SonviraApp::splashDoneChanged);
        // The splash calls back by itself after its 1800 ms animation and 400 ms pause.
        QVERIFY(done.wait(5000));
        QVERIFY(app.splashDone());
        QVERIFY(!app.loggedIn());
    }

    void linksAreHandledOnlyFromTheEndOfTheSplash()
    {
        SonviraApp app(options(u"sonvira://t/2"_s));
        QSignalSpy opened(&app, &SonviraApp::trackLinkOpened);
        app.receiveLink(u"https://example.org/t/3"_s);
        app.receiveLink(u"sonvira://t/4/x"_s); // not a track link
        QCOMPARE(opened.count(), 0);

        app.onSplashDone();
        QCOMPARE(opened.count(), 2);
        QCOMPARE(opened[0][0].toString(), u"2"_s);
        QCOMPARE(opened[1][0].toString(), u"3"_s);

        app.receiveLink(u"sonvira://anything/42"_s);
        QCOMPARE(opened.count(), 3);
        QCOMPARE(opened[2][0].toString(), u"42"_s);

        app.onSplashDone(); // the launch link is consumed once
        QCOMPARE(opened.count(), 3);
    }

    void oneGuestLimitDialogAtATime()
    {
        SonviraApp app(options());
        QVERIFY(app.show());
        QSignalSpy requests(&app, &SonviraApp::guestLimitDialogRequested);
        app.showGuestLimitDialog();
        app.showGuestLimitDialog();
        app.showGuestLimitDialog();
        QTRY_COMPARE(requests.count(), 1);
        QTest::qWait(20);
        QCOMPARE(requests.count(), 1);

        app.guestLimitDialogClosed();
        app.showGuestLimitDialog();
        QTRY_COMPARE(requests.count(), 2);
    }

    void withoutAWindowTheDialogRequestIsDroppedAndMayComeAgain()
    {
        SonviraApp app(options());
        QSignalSpy requests(&app, &SonviraApp::guestLimitDialogRequested);
        app.showGuestLimitDialog();
        QTest::qWait(10);
        QCOMPARE(requests.count(), 0);
        QVERIFY(app.show());
        app.showGuestLimitDialog(); // the guard was cleared
        QTRY_COMPARE(requests.count(), 1);
    }

    void theSignedInFlagSwapsTheScreens()
    {
        SonviraApp app(options());
        QSignalSpy changes(&app, &SonviraApp::loggedInChanged);
        app.onAuthChanged(false); // no change
        QCOMPARE(changes.count(), 0);
        app.onAuthChanged(true);
        app.onAuthChanged(true);
        QCOMPARE(changes.count(), 1);
        QVERIFY(app.loggedIn());
    }
};

QTEST_MAIN(TestSonviraApp)
#include "tst_sonviraapp.moc"
