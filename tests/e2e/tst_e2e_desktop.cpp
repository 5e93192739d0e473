#include "ApiService.h"
#include "DevServiceProcess.h"
#include "FakeCredentialStore.h"
#include "KeyValueStore.h"
#include "PlayerProvider.h"
#include "QmlPlugins.h"
#include "SceneSearch.h"
#include "ServiceClient.h"
#include "SonviraApp.h"

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

using namespace Qt::StringLiterals;

// A signed-in listener on a wide window: the queue panel beside the page, the player view in the
// main panel, and the frame's keys.
class TestE2eDesktop : public QObject
{
    Q_OBJECT

    DevServiceProcess _service;
    QTemporaryDir _data;
    std::unique_ptr<SonviraApp> _app;

    QObject* object(const QString& name) { return findInScene(_app->window()->contentItem(), name); }
    QQuickItem* item(const QString& name) { return qobject_cast<QQuickItem*>(object(name)); }
    QObject* shellState() { return object(u"desktopShellState"_s); }
    void click(QQuickItem* target)
    {
        QTest::mouseClick(_app->window(), Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(_app->window(), key, modifiers);
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(u"Basic"_s);
        QVERIFY2(_service.start(), qPrintable(_service.error()));
        QVERIFY(ServiceClient(_service.baseUrl()).signUp(u"anya"_s, u"pass1"_s));
        qputenv("SONVIRA_BASE_URL", _service.baseUrl().toUtf8());
        _app = std::make_unique<SonviraApp>(SonviraApp::Options{
            _data.filePath(u"store.sqlite"_s), std::nullopt, std::make_unique<FakeCredentialStore>()});
        QVERIFY(_app->show());
        _app->window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(_app->window()));
        QTRY_VERIFY_WITH_TIMEOUT(_app->splashDone(), 8000);
        const QJsonObject answer = QCoro::waitFor(_app->api()->login(u"anya"_s, u"pass1"_s));
        QVERIFY2(!answer.contains(u"error"_s), qPrintable(answer.value(u"error"_s).toString()));
        QTRY_VERIFY_WITH_TIMEOUT(_app->loggedIn(), 5000);
        QTRY_VERIFY(item(u"sidebar"_s) && item(u"sidebar"_s)->isVisible());
    }
    void cleanupTestCase() { _app.reset(); }

    void theQueuePanelListsTheQueueUntilEscape()
    {
        auto* home = qobject_cast<QAbstractItemModel*>(object(u"homeModel"_s));
        QTRY_VERIFY_WITH_TIMEOUT(home && home->rowCount() > 2, 8000);
        QVERIFY(QMetaObject::invokeMethod(home, "play", Q_ARG(int, 2)));
        QTRY_VERIFY(_app->player()->currentIndex() == 2);

        auto* queue = qobject_cast<QAbstractItemModel*>(object(u"queueModel"_s));
        QVERIFY(queue);
        QTRY_COMPARE(queue->rowCount(), _app->player()->queue().size());
        const int title = queue->roleNames().key("title");
        QCOMPARE(queue->data(queue->index(2, 0), title).toString(), _app->player()->current().title());
        QVERIFY(item(u"queueList"_s)->isVisible());

        key(Qt::Key_Escape);
        QVERIFY(!shellState()->property("queueOpen").toBool());
        QTRY_VERIFY(!item(u"queueList"_s)->isVisible());
        click(item(u"barQueue"_s));
        QTRY_VERIFY(item(u"queueList"_s)->isVisible());
    }

    void theOpenControlShowsThePlayerViewUntilASectionIsChosen()
    {
        click(item(u"barOpen"_s));
        QVERIFY(shellState()->property("playerOpen").toBool());
        QTRY_COMPARE(item(u"playerBar"_s)->height(), 0.0);
        QTRY_VERIFY(!item(u"pageLayer"_s)->isVisible());
        QVERIFY(item(u"playerLayer"_s)->isVisible());
        QVERIFY(!item(u"queueList"_s)->isVisible());

        key(Qt::Key_3, Qt::ControlModifier);
        QVERIFY(!shellState()->property("playerOpen").toBool());
        QCOMPARE(object(u"shell"_s)->property("tab").toInt(), 2);
        QCOMPARE(item(u"topBar"_s)->property("text").toString(), u"Профиль"_s);
        QTRY_COMPARE(item(u"playerBar"_s)->height(), 92.0);
        QTRY_VERIFY(!item(u"playerLayer"_s)->isVisible());
        QVERIFY(item(u"queueList"_s)->isVisible()); // the queue was open: it is back
    }

    void lKeyTogglesLyricsAndTheStoreKeepsIt()
    {
        const bool shown = shellState()->property("showLyrics").toBool();
        QVERIFY(shown); // nothing stored yet
        key(Qt::Key_L);
        QCOMPARE(shellState()->property("showLyrics").toBool(), false);
        QCOMPARE(_app->store()->getBool(u"desktopLyrics"_s), std::optional<bool>(false));
        key(Qt::Key_L);
        QCOMPARE(_app->store()->getBool(u"desktopLyrics"_s), std::optional<bool>(true));
    }
};

QTEST_MAIN(TestE2eDesktop)
#include "tst_e2e_desktop.moc"
