/*
 * Checks track rows, their shared menu and the information dialog in a small host window. One
 * SonviraApp lives for the whole run and holds the likes and the player the QML shows, while
 * init() makes a new engine and window for each test. Tests set a track on a row or call its QML
 * methods by name, then read labels and visibility back from items found by object name. What a
 * test leaves in the app's user state is cleared in cleanup(), after the window and engine are
 * gone.
 */
#include "FakeCredentialStore.h"
#include "app/QmlPlugins.h"
#include "app/SonviraApp.h"
#include "core/Track.h"
#include "library/LikeService.h"
#include "playback/PlayerProvider.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Builds a track whose fixed values come back in the dialog test: 185 seconds reads as 3:05 and
// the source as hitmo. The title is "Title " and the id; without a play count the track carries
// none, which is not the same as zero.
Track track(const QString& id, const QString& artist, std::optional<qint64> plays = std::nullopt)
{
    return Track(id, u"Title "_s + id, artist, std::nullopt, u"/api/stream/"_s + id, std::nullopt, 185,
                 u"hitmo"_s, plays);
}

// A window holding one track row and one information dialog, as the screens use them, and the
// rows' shared menus as the program's window gives them.
const QByteArray host = R"(
import QtQuick
import "../widgets"
Window {
    width: 390; height: 844; visible: true
    property alias tile: tile
    property alias info: info
    property alias row: row
    function trackMenus() { return menus }
    TrackTile { id: tile; objectName: "tile"; width: parent.width; index: 4 }
    TrackRow { id: row; y: 300; width: parent.width; height: 56; index: 7; title: "Берег"; hasMenu: true }
    TrackInfoDialog { id: info }
    TrackMenus { id: menus }
}
)";

// Collects the visible items of that name below the given one, which is not tested itself, a
// parent before its children. isVisible() is also false under a hidden parent, so a hidden branch
// adds nothing.
QList<QQuickItem*> itemsNamed(QQuickItem* under, const QString& name)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name && child->isVisible())
            found << child;
        found << itemsNamed(child, name);
    }
    return found;
}

// The first visible match or null; an item that exists but is hidden also gives null.
QQuickItem* itemNamed(QQuickItem* under, const QString& name)
{
    const auto found = itemsNamed(under, name);
    return found.isEmpty() ? nullptr : found.first();
}
} // namespace

// Track rows, the track menu and the information dialog over the app's shared objects.
class TestTrackRows : public QObject
{
    Q_OBJECT

    QTemporaryDir _data;
    std::unique_ptr<SonviraApp> _app;
    std::unique_ptr<QQmlEngine> _engine;
    // Owns the window the engine's component created, so it has to be released before the engine.
    std::unique_ptr<QQuickWindow> _window;

    QQuickItem* tile() const { return _window->property("tile").value<QQuickItem*>(); }
    QQuickItem* row() const { return _window->property("row").value<QQuickItem*>(); }

private slots:
    void initTestCase()
    {
        // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
        QQuickStyle::setStyle(u"Basic"_s);
        // Set before the app is built, so that the app finds it when it starts.
        qputenv("SONVIRA_BASE_URL", "http://127.0.0.1:9"); // nothing answers there
        _app = std::make_unique<SonviraApp>(SonviraApp::Options{
            _data.filePath(u"store.sqlite"_s), std::nullopt, std::make_unique<FakeCredentialStore>()});
    }
    void init()
    {
        _engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(_engine.get());
        // No file of this name is needed: the URL is the base for relative imports, so
        // "../widgets" in the host leads to qrc:/Sonvira/widgets.
        component.setData(host, QUrl(u"qrc:/Sonvira/screens/TrackRowsHost.qml"_s));
        QObject* made = component.create();
        QVERIFY2(made, qPrintable(component.errorString()));
        _window.reset(qobject_cast<QQuickWindow*>(made));
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }
    void cleanup()
    {
        _window.reset();
        _engine.reset();
        // The app outlives the test, so tracks played here would otherwise still be current in the
        // next one.
        _app->player()->session()->clearUserState();
    }
    void cleanupTestCase() { _app.reset(); }

    // A tap, Enter, Space and a screen reader's press take the one path: the row's own index, which the
    // view plays from its list. A right click or a long press asks for the menu and plays nothing.
    void everyWayOfPressingARowActivatesItsIndex_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("activates");
        QTest::newRow("tap") << u"tap"_s << true;
        QTest::newRow("Enter") << u"enter"_s << true;
        QTest::newRow("Space") << u"space"_s << true;
        QTest::newRow("screen reader") << u"reader"_s << true;
        QTest::newRow("right click") << u"right"_s << false;
        QTest::newRow("long press") << u"hold"_s << false;
    }
    void everyWayOfPressingARowActivatesItsIndex()
    {
        QFETCH(QString, way);
        QFETCH(bool, activates);
        // The item inside the row that takes the keyboard focus and carries the accessible role
        // and name.
        QQuickItem* target = itemNamed(row(), u"trackRowTarget"_s);
        QVERIFY(target);
        // The signals are declared in QML and have no C++ member to point to, hence the string
        // form.
        QSignalSpy activated(row(), SIGNAL(activated(int)));
        QSignalSpy menu(row(), SIGNAL(menuRequested()));
        const QPoint centre = row()->mapToScene(QPointF(row()->width() / 2, row()->height() / 2)).toPoint();
        if (way == "tap"_L1) {
            QTest::mouseClick(_window.get(), Qt::LeftButton, {}, centre);
        } else if (way == "right"_L1) {
            QTest::mouseClick(_window.get(), Qt::RightButton, {}, centre);
        } else if (way == "hold"_L1) {
            QTest::mousePress(_window.get(), Qt::LeftButton, {}, centre);
            // The button stays down until the menu is asked for, which makes it a long press. The
            // release comes after, so the count below also proves that letting go does not
            // activate the row.
            QTRY_COMPARE(menu.size(), 1);
            QTest::mouseRelease(_window.get(), Qt::LeftButton, {}, centre);
        } else if (way == "reader"_L1) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(target);
            QVERIFY(node && node->actionInterface());
            QCOMPARE(node->text(QAccessible::Name), u"Берег — Неизвестный"_s);
            QCOMPARE(node->role(), QAccessible::ListItem);
            node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            // Only "enter" and "space" get here; both need the focus on the target, as key events
            // go to the focused item.
            target->forceActiveFocus(Qt::TabFocusReason);
            QVERIFY(target->hasActiveFocus());
            QTest::keyClick(_window.get(), way == "enter"_L1 ? Qt::Key_Return : Qt::Key_Space);
        }
        // Exactly one activation, not merely some: a press handled twice would play twice. The
        // value 7 is the index the host gives the row.
        QCOMPARE(activated.size(), activates ? 1 : 0);
        if (activates)
            QCOMPARE(activated.first().first().toInt(), 7);
        else
            QCOMPARE(menu.size(), 1);
    }

    void anEmptyArtistReadsUnknownInTheRowAndTheMenu()
    {
        tile()->setProperty("track", QVariant::fromValue(track(u"a"_s, QString())));
        QCOMPARE(itemNamed(tile(), u"trackArtist"_s)->property("text").toString(), u"Неизвестный"_s);

        QMetaObject::invokeMethod(tile(), "openMenu");
        // The menu belongs to the window and not to the row, so it is looked up from the window.
        QObject* menu = _window->findChild<QObject*>(u"trackMenu"_s);
        QVERIFY(menu);
        // A popup reports opened only once its opening transition is over, so this may take a
        // moment.
        QTRY_VERIFY(menu->property("opened").toBool());
        // A popup's content is not below the row in the item tree, so the search for its labels
        // starts at its content item.
        QQuickItem* sheet = qvariant_cast<QQuickItem*>(menu->property("contentItem"));
        QCOMPARE(itemNamed(sheet, u"menuArtist"_s)->property("text").toString(), u"Неизвестный"_s);
        QCOMPARE(itemNamed(sheet, u"menuDownload"_s)->property("label").toString(), u"Скачать"_s);
        QCOMPARE(itemNamed(sheet, u"menuLike"_s)->property("label").toString(), u"В избранное"_s);
    }

    // The menu reads the program's own likes (not a copy QML made for itself).
    void theMenuShowsTheLikeTheProgramHolds()
    {
        const Track liked = track(u"l"_s, u"Artist"_s);
        // The like is put into the app's own service before the menu opens; the label can only
        // change if the menu reads that same object.
        _app->likes()->syncFavorites({liked});
        tile()->setProperty("track", QVariant::fromValue(liked));
        QMetaObject::invokeMethod(tile(), "openMenu");
        QObject* menu = _window->findChild<QObject*>(u"trackMenu"_s);
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem* sheet = qvariant_cast<QQuickItem*>(menu->property("contentItem"));
        QCOMPARE(itemNamed(sheet, u"menuLike"_s)->property("label").toString(), u"Убрать из избранного"_s);
    }

    void theNumberShowsOnlyOnRowsThatAreNotCurrent()
    {
        const Track shown = track(u"n"_s, u"Artist"_s);
        tile()->setProperty("track", QVariant::fromValue(shown));
        tile()->setProperty("showNumber", true);
        QQuickItem* number = itemNamed(tile(), u"trackNumber"_s);
        QVERIFY(number);
        // The host gives this row index 4, and the number counts from one.
        QCOMPARE(number->property("text").toString(), u"5"_s);

        // Starts at index 1, the row's own track, which makes the row current.
        _app->player()->playList({track(u"other"_s, u"X"_s), shown}, 1);
        QTRY_VERIFY(tile()->property("isCurrent").toBool());
        QVERIFY(!number->isVisible());
        // Either mark will do, as the test does not settle which of the two the player's state
        // brings up.
        QVERIFY(itemNamed(tile(), u"equaliser"_s) || itemNamed(tile(), u"pausedMark"_s));

        // The new list lacks the row's track, so the row stops being current and the same number
        // item must show again.
        _app->player()->playList({track(u"other"_s, u"X"_s)}, 0);
        QTRY_VERIFY(!tile()->property("isCurrent").toBool());
        QVERIFY(number->isVisible());
    }

    void theInformationDialogListsPlaysOnlyWhenKnown_data()
    {
        QTest::addColumn<std::optional<qint64>>("plays");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("no count") << std::optional<qint64>()
                                  << QStringList{u"Title i"_s, u"—"_s, u"hitmo"_s, u"3:05"_s};
        // Zero is a known count and gets its row; only a missing count leaves the row out, so this
        // case has five values and the one above four.
        QTest::newRow("zero plays") << std::optional<qint64>(0)
                                    << QStringList{u"Title i"_s, u"—"_s, u"hitmo"_s, u"3:05"_s, u"0"_s};
    }
    void theInformationDialogListsPlaysOnlyWhenKnown()
    {
        QFETCH(std::optional<qint64>, plays);
        QObject* info = _window->property("info").value<QObject*>();
        // The empty artist gives the dash expected as the second value.
        QMetaObject::invokeMethod(info, "openFor",
                                  Q_ARG(QVariant, QVariant::fromValue(track(u"i"_s, {}, plays))));
        QTRY_VERIFY(info->property("opened").toBool());
        QQuickItem* panel = qvariant_cast<QQuickItem*>(info->property("contentItem"));
        QStringList values;
        // Only visible rows are gathered, in the order of the item tree, so a hidden plays row
        // counts as absent and a changed order fails.
        for (QQuickItem* row : itemsNamed(panel, u"infoRow"_s))
            values << itemNamed(row, u"infoValue"_s)->property("text").toString();
        // Compares with the "values" column of the current data row, so that column needs no fetch
        // above.
        QTEST(values, "values");
    }
};

QTEST_MAIN(TestTrackRows)
#include "tst_trackrows.moc"
