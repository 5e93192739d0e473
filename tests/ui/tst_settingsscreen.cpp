/*
 * Runs the settings screen inside a StackView and works it as a user does, with clicks and keys on
 * items found by object name. For each test init() builds a new client, player and services on the
 * fixture's server and store, points the QmlRootInstance slots at them and only then loads the
 * QML. cleanup() takes it all down again, the view first. The log is the exception: AppLogger is
 * one object for the whole process, so its entries are not reset between tests.
 */
#include "ClientHarness.h"
#include "FakeAudioPlayer.h"
#include "FixtureTestCase.h"
#include "app/QmlPlugins.h"
#include "appearance/ThemeProvider.h"
#include "core/AppLogger.h"
#include "library/DownloadsProvider.h"
#include "library/LikeService.h"
#include "service/AppUpdater.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Answers each open with a text and launches nothing, so the updater can be built without a real
// installer.
class NoInstaller : public PackageInstaller
{
public:
    std::optional<QString> open(const QString&) override { return u"not here"_s; }
};

// Depth-first search that tests the root itself, then its children in order, and returns the first
// match or null. It follows childItems(), the visual tree, which can differ from the QObject tree
// that findChild() walks. Hidden items are found too, so the tests check visibility separately.
QQuickItem* find(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = find(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

// The settings screen in the tab's page stack, on a player with a fake audio back-end: the
// playback rows, the log card and the import page it opens.
class TestSettingsScreen : public FixtureTestCase
{
    Q_OBJECT

    std::unique_ptr<ClientHarness> _client;
    std::unique_ptr<PlayerProvider> _player;
    std::unique_ptr<DownloadsProvider> _downloads;
    std::unique_ptr<LikeService> _likes;
    std::unique_ptr<ThemeProvider> _theme;
    std::unique_ptr<AppUpdater> _updater;
    std::unique_ptr<QQuickView> _view;

    // Searches afresh on each call, so no pointer is kept to an item the screen may have destroyed
    // since. Null means the item is not in the window now.
    QQuickItem* item(const QString& name) { return find(_view->contentItem(), name); }
    // The item has to exist: the result of the search is used unchecked.
    QString text(const QString& name) { return item(name)->property("text").toString(); }
    // The search starts at the repeat row, so an item of the same name elsewhere on the screen is
    // not picked up.
    QQuickItem* slash() { return find(item(u"repeatRow"_s), u"slash"_s); }
    void click(const QString& name)
    {
        QQuickItem* target = item(name);
        QVERIFY2(target, qPrintable(name));
        // The mouse event needs window coordinates, so the item's centre is mapped from its own
        // coordinates to the scene.
        QTest::mouseClick(_view.get(), Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

private slots:
    void init()
    {
        setUp();
        _client = std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(),
                                                  ClientHarness::Setup{});
        // The objects below take the client's store and API, so they are built only after the
        // client is ready.
        _client->waitReady();
        _player = std::make_unique<PlayerProvider>(_client->shared.forPlayer(_client->store.get()), new FakeAudioPlayer);
        // Waits for the player's restoring to finish, so that it cannot change the state in the
        // middle of a test.
        QCoro::waitFor(_player->restored());
        _theme = std::make_unique<ThemeProvider>(_client->store.get());
        _updater = std::make_unique<AppUpdater>(_client->api.get(), &_client->shared.addresses,
                                                _client->store.get(), std::make_unique<NoInstaller>(),
                                                AppUpdater::Options{1, _dir->filePath(u"updates"_s)});
        _downloads = std::make_unique<DownloadsProvider>(_client->store.get(), &_client->shared.addresses);
        // Takes the downloads provider by pointer, so that one is built before it and released
        // after it.
        _likes = std::make_unique<LikeService>(LikeService::Shared{_client->store.get(), &_client->shared.session,
                                                                   &_client->shared.likes, _client->api.get(),
                                                                   _downloads.get()});
        // These objects are new in each test, so the pointers are set again each time, before the
        // QML that uses them is created.
        QmlRootInstance<ThemeProvider>::instance = _theme.get();
        QmlRootInstance<SessionState>::instance = &_client->shared.session;
        QmlRootInstance<LikeService>::instance = _likes.get();
        QmlRootInstance<PlayerProvider>::instance = _player.get();
        QmlRootInstance<ApiService>::instance = _client->api.get();
        QmlRootInstance<AppUpdater>::instance = _updater.get();
        QmlRootInstance<ServiceAddresses>::instance = &_client->shared.addresses;

        // The settings tab as the shell holds it: the screen at the bottom of a page stack.
        _view = std::make_unique<QQuickView>();
        _view->setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(_view->engine());
        component.setData("import QtQuick.Controls\nimport \"qrc:/Sonvira/screens/settings\"\nStackView { "
                          "initialItem: SettingsScreen {} }",
                          QUrl(u"qrc:/tests/SettingsTab.qml"_s));
        QObject* root = component.create();
        QVERIFY2(root, qPrintable(component.errorString()));
        _view->setContent(component.url(), &component, root);
        // click() aims at scene positions, so its targets have to lie within this 390 by 1400
        // window.
        _view->resize(390, 1400);
        _view->show();
        QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
    }
    void cleanup()
    {
        // The view goes first because its QML uses the objects below. The likes go before the
        // downloads they point to, and the client last, since it owns the store, API and shared
        // state the others were given.
        _view.reset();
        _updater.reset();
        _theme.reset();
        _likes.reset();
        _downloads.reset();
        _player.reset();
        _client.reset();
        tearDown();
    }

    // The badge follows the mode off → all → one → off, with the slash only while off.
    void theRepeatRowCyclesTheMode()
    {
        QCOMPARE(text(u"repeatBadgeText"_s), u"Выкл"_s);
        QVERIFY(slash()->isVisible());
        const QStringList expected{u"Все"_s, u"Один"_s, u"Выкл"_s};
        for (const QString& badge : expected) {
            click(u"repeatRow"_s);
            QTRY_COMPARE(text(u"repeatBadgeText"_s), badge);
            QCOMPARE(slash()->isVisible(), badge == u"Выкл"_s);
        }
    }

    void theVolumeReadsInPercent()
    {
        // 99.6 percent has to be rounded to 100; cutting off the fraction would show 99.
        _player->setVolume(0.996);
        QTRY_COMPARE(text(u"volumePercent"_s), u"100%"_s);
        _player->setVolume(0.8);
        QTRY_COMPARE(text(u"volumePercent"_s), u"80%"_s);
    }

    // Tab reaches the sleep timer's dial as a slider: the arrows move it a minute, Page Up and Page
    // Down a quarter of an hour, within 0 to 180 minutes.
    void theDialTurnsFromTheKeyboard()
    {
        // Key events and active focus need an active window, and an exposed one is not necessarily
        // active.
        _view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(_view.get()));
        click(u"sleepTimerHeader"_s);
        QTRY_VERIFY(item(u"dialArea"_s) && item(u"dialArea"_s)->isVisible());
        // The focus belongs to the parent of the area found by name, so that item is the one to
        // receive the keys.
        QQuickItem* dial = item(u"dialArea"_s)->parentItem();
        dial->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(dial->hasActiveFocus());
        // Each number is the reading after that key, counted on from the one before. The dial
        // starts at 15: up gives 16, right 17, a page down 2, then 1 and 0; one more down stays at
        // 0, and a page up gives 15.
        const QList<std::pair<Qt::Key, int>> steps{
            {Qt::Key_Up, 16},   {Qt::Key_Right, 17},   {Qt::Key_PageDown, 2}, {Qt::Key_Down, 1},
            {Qt::Key_Left, 0},  {Qt::Key_Down, 0},     {Qt::Key_PageUp, 15}};
        for (const auto& [key, minutes] : steps) {
            QTest::keyClick(_view.get(), key);
            QCOMPARE(text(u"dialMinutes"_s), QString::number(minutes));
        }
        // From 15, eleven presses of 15 minutes reach 180; the twelfth checks that the dial stays
        // there.
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(_view.get(), Qt::Key_PageUp);
        QCOMPARE(text(u"dialMinutes"_s), u"180"_s);
    }

    void anEmptyLogAndAClearedOne()
    {
        // Holds only while nothing has been logged in this process, as init() does not empty the
        // shared log.
        QCOMPARE(text(u"logCount"_s), u"0"_s);
        QVERIFY(!item(u"clearLog"_s)->isVisible());
        click(u"logsHeader"_s);
        QTRY_VERIFY(item(u"logEmpty"_s)->isVisible());

        AppLogger::instance().add(LogEntry::Level::Warning, u"api"_s, u"getPopular error: timeout"_s);
        click(u"logsHeader"_s); // closed and read again
        click(u"logsHeader"_s);
        QTRY_COMPARE(text(u"logCount"_s), u"1"_s);
        QVERIFY(item(u"clearLog"_s)->isVisible());
        QVERIFY(!item(u"logEmpty"_s)->isVisible());
        // Calls the model's clear by name instead of clicking the button. The checks below cover
        // both ends: the count on the card and the shared log itself.
        QMetaObject::invokeMethod(
            find(_view->contentItem(), u"logsCard"_s)->findChild<QObject*>(u"logModel"_s), "clear");
        QTRY_COMPARE(text(u"logCount"_s), u"0"_s);
        QVERIFY(AppLogger::instance().logs().isEmpty());
        QVERIFY(item(u"logEmpty"_s)->isVisible());
    }

    // The import card pushes the page on the tab's stack; a guest is told to sign in; back pops it.
    void theImportPageOpensAndCloses()
    {
        click(u"importCard"_s);
        QTRY_VERIFY(item(u"importPage"_s) && item(u"importPage"_s)->isVisible());
        QTRY_VERIFY(!_view->rootObject()->property("busy").toBool()); // the push transition is over
        QVERIFY(!item(u"importStatus"_s)->isVisible());
        // With a token filled in, the message below can only be about the missing sign-in, not
        // about an empty field.
        item(u"importToken"_s)->setProperty("text", u"secret"_s);
        click(u"importByToken"_s);
        QTRY_VERIFY(item(u"importStatus"_s)->isVisible());
        QCOMPARE(text(u"importMessage"_s), u"Сначала войдите в аккаунт sonvira"_s);
        click(u"importBack"_s);
        QTRY_VERIFY(!_view->rootObject()->property("busy").toBool());
        // Popping has to remove the page from the window's item tree, not just hide it: the search
        // also finds hidden items.
        QTRY_VERIFY(!item(u"importPage"_s));
        QVERIFY(item(u"settingsScreen"_s)->isVisible());
    }
};

QTEST_MAIN(TestSettingsScreen)
#include "tst_settingsscreen.moc"
