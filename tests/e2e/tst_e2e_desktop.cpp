#include "SignedInAppTest.h"
#include "app/QmlPlugins.h"
#include "core/KeyValueStore.h"
#include "playback/PlayerPositionNotifier.h"
#include "playback/PlayerProvider.h"
#include "ui/lyrics/LyricsCache.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <qcorotask.h>

#include <functional>

using namespace Qt::StringLiterals;

// A signed-in listener on a wide window: the queue panel beside the page, the player view in the
// main panel, and the frame's keys.
class TestE2eDesktop : public SignedInAppTest
{
    Q_OBJECT

    QObject* shellState() { return object(u"desktopShellState"_s); }

    // Whether the item lies inside every item around it that clips what it draws.
    static bool wholeInSight(QQuickItem* item)
    {
        const QRectF area = item->mapRectToScene(item->boundingRect());
        for (QQuickItem* around = item->parentItem(); around; around = around->parentItem()) {
            if (around->clip() && !around->mapRectToScene(around->boundingRect()).contains(area))
                return false;
        }
        return true;
    }
    // The texts the tab shown draws, its pushed pages included.
    QStringList shownPageTexts()
    {
        QStringList texts;
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
            if (!at->isVisible() || at->opacity() == 0)
                return;
            if (at->inherits("QQuickText"))
                texts << at->property("text").toString();
            for (QQuickItem* child : at->childItems())
                collect(child);
        };
        collect(item(u"pages"_s));
        return texts;
    }
    bool settled(int tab)
    {
        QObject* stack = object(u"tabStack%1"_s.arg(tab));
        return stack && !stack->property("busy").toBool();
    }

private slots:
    void initTestCase()
    {
        startSignedIn(u"anya"_s, QSize(1280, 800));
        if (QTest::currentTestFailed())
            return;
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

    // The bar's heart shows the program's own likes, and a click goes through the like flow.
    void theBarHeartFollowsTheLikes()
    {
        auto* home = qobject_cast<QAbstractItemModel*>(object(u"homeModel"_s));
        QTRY_VERIFY_WITH_TIMEOUT(home && home->rowCount() > 1, 8000);
        QVERIFY(QMetaObject::invokeMethod(home, "play", Q_ARG(int, 1)));
        QTRY_VERIFY(_app->player()->currentIndex() == 1);
        const QString id = _app->player()->currentId();
        QQuickItem* heart = item(u"barLike"_s);
        QCOMPARE(heart->property("active").toBool(), _app->player()->likes()->contains(id));

        const bool before = _app->player()->likes()->contains(id);
        click(heart);
        QTRY_COMPARE(_app->player()->likes()->contains(id), !before);
        QTRY_COMPARE(heart->property("active").toBool(), !before);
        click(heart);
        QTRY_COMPARE(heart->property("active").toBool(), before);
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

    void theBackActionsLeaveThePlayerView()
    {
        const QPoint middle(640, 400);
        click(item(u"barOpen"_s));
        QVERIFY(shellState()->property("playerOpen").toBool());
        key(Qt::Key_Left, Qt::AltModifier);
        QVERIFY(!shellState()->property("playerOpen").toBool());

        QTRY_COMPARE(item(u"playerBar"_s)->height(), 92.0);
        click(item(u"barOpen"_s));
        QVERIFY(shellState()->property("playerOpen").toBool());
        QTest::mouseClick(_app->window(), Qt::BackButton, {}, middle);
        QVERIFY(!shellState()->property("playerOpen").toBool());
        QTest::mouseClick(_app->window(), Qt::BackButton, {}, middle); // closed: nothing more happens
        QVERIFY(shellState()->property("queueOpen").toBool());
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

    // With the player paused the position moves only by seeks: the column's current line follows it
    // and is brought into view, and a tap on a timed line seeks to that line's time.
    void theSyncedLyricsFollowThePositionAndATapSeeks()
    {
        const QList<Track> popular = QCoro::waitFor(_app->api()->getPopular());
        int synced = -1;
        qsizetype lineCount = 0;
        for (int row = 0; row < popular.size() && synced < 0; ++row) {
            const auto record =
                QCoro::waitFor(_app->api()->getLyrics(popular[row].artist(), popular[row].title()));
            if (record && record->value(u"synced"_s) == QJsonValue(true)) {
                synced = row;
                lineCount = record->value(u"lines"_s).toArray().size();
            }
        }
        QVERIFY(synced >= 0);
        _app->player()->playList(popular, synced);
        // Paused once the audio runs, so that later seeks land on a loaded track.
        QTRY_VERIFY_WITH_TIMEOUT(_app->player()->positionNotifier()->position() > 0, 8000);
        _app->player()->togglePlay();
        QTRY_VERIFY(!_app->player()->playing());

        click(item(u"barOpen"_s));
        QVERIFY(shellState()->property("showLyrics").toBool());
        // The column kept the lines of the track it showed last until it is shown again.
        QTRY_VERIFY(item(u"desktopLyricsColumn"_s)->isVisible());
        QObject* lyrics = object(u"desktopLyrics"_s);
        auto* lines = lyrics->property("lines").value<QAbstractItemModel*>();
        QVERIFY(lines);
        QTRY_VERIFY_WITH_TIMEOUT(!lyrics->property("loading").toBool() && lines->rowCount() == lineCount,
                                 8000);
        QVERIFY(lyrics->property("synced").toBool());
        QVERIFY(lineCount > 6);
        QQuickItem* list = item(u"desktopLyricsList"_s);
        const int timeRole = lines->roleNames().key("timeMs");
        const auto timeOf = [&](int row) { return lines->data(lines->index(row, 0), timeRole).toLongLong(); };
        // The row is inside the list's visible height once the follow has settled.
        const auto shown = [&](int row) {
            QQuickItem* line = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, line), Q_ARG(int, row));
            if (!line)
                return false;
            const qreal top = line->mapToItem(list, QPointF(0, 0)).y();
            return top >= 0 && top + line->height() <= list->height();
        };

        for (const int row : {lines->rowCount() - 2, 2}) {
            _app->player()->seek(timeOf(row) + 200);
            QTRY_COMPARE(lyrics->property("currentLine").toInt(), row);
            QTRY_VERIFY(list->isVisible() && shown(row));
        }

        // The listener taps one line after another once the list has followed the last tap: each tap
        // seeks to its line, near the end too, where the rows around the current line change height
        // as it moves and the list's bounds move with them.
        QObject* follow = object(u"desktopLyricsFollow"_s);
        QTRY_VERIFY(!follow->property("running").toBool());
        for (int row = 1; row < lines->rowCount(); ++row) {
            QQuickItem* line = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, line), Q_ARG(int, row));
            QVERIFY(line && shown(row));
            QSignalSpy seeks(_app->player(), &PlayerProvider::seeked);
            QSignalSpy followed(follow, SIGNAL(finished()));
            click(line);
            QVERIFY2(seeks.size() == 1, qPrintable(u"the tap on line %1 did not seek"_s.arg(row)));
            QCOMPARE(seeks.first().first().toLongLong(), timeOf(row));
            QTRY_COMPARE(lyrics->property("currentLine").toInt(), row);
            QTRY_VERIFY(!followed.isEmpty());
        }

        key(Qt::Key_Escape);
        QVERIFY(!shellState()->property("playerOpen").toBool());
    }

    // Hidden lyrics stay hidden when the program starts again on the same store.
    void theLyricsToggleSurvivesARestart()
    {
        shellState()->setProperty("showLyrics", false);
        QCOMPARE(_app->store()->getBool(u"desktopLyrics"_s), std::optional<bool>(false));
        restart(QSize(1280, 800));
        QTRY_VERIFY_WITH_TIMEOUT(shellState(), 8000);
        QTRY_COMPARE(shellState()->property("showLyrics").toBool(), false);
        shellState()->setProperty("showLyrics", true);
    }

    // Tab reaches the sidebar, whose ring shows whole on the collapsed bar; a click of the mouse then
    // hands the keys back to the window: the ring goes, and Space plays and pauses rather than press
    // the entry Tab had reached. A click outside the search field does the same for the field.
    void aClickGivesSpaceBackToPlayAndPause()
    {
        PlayerProvider* player = _app->player();
        QQuickWindow* window = _app->window();
        auto* home = qobject_cast<QAbstractItemModel*>(object(u"homeModel"_s));
        QTRY_VERIFY_WITH_TIMEOUT(home && home->rowCount() > 0, 8000);
        QVERIFY(QMetaObject::invokeMethod(home, "play", Q_ARG(int, 0)));
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 8000);
        QObject* shell = object(u"shell"_s);
        window->requestActivate(); // the window the restart opened takes the keys
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::mouseMove(window, item(u"topBar"_s)->mapToScene(QPointF(300, 30)).toPoint());
        QTRY_COMPARE(item(u"sidebar"_s)->width(), 72.0);
        // The current row's highlight keeps the collapsed sidebar's margin on both sides.
        QQuickItem* current = item(u"navRow%1"_s.arg(shell->property("tab").toInt()));
        const QRectF bar = item(u"sidebar"_s)->mapRectToScene(item(u"sidebar"_s)->boundingRect());
        const QRectF highlight = current->mapRectToScene(current->boundingRect());
        QCOMPARE(highlight.left(), bar.left() + 10);
        QCOMPARE(highlight.right(), bar.right() - 10);

        key(Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        QCOMPARE(focused->property("name").toString(), u"Главная"_s);
        auto* ring = focused->findChild<QQuickItem*>(u"focusRing"_s);
        QVERIFY(ring && ring->isVisible());
        QVERIFY2(wholeInSight(ring), "the ring is cut off");

        // Where the collapsed bar shows the row's icon.
        clickAt(item(u"navRow3"_s), QPointF(30, 22));
        QCOMPARE(shell->property("tab").toInt(), 3);
        QVERIFY(!ring->isVisible());
        key(Qt::Key_Space);
        QTRY_VERIFY(!player->playing());
        QCOMPARE(shell->property("tab").toInt(), 3);

        clickAt(item(u"navRow0"_s), QPointF(30, 22));
        QTest::mouseMove(window,
                         item(u"topBar"_s)->mapToScene(QPointF(300, 30)).toPoint()); // off the sidebar
        QQuickItem* field = item(u"searchField"_s);
        QTRY_VERIFY(field && field->isVisible());
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        key(Qt::Key_Space);
        QCOMPARE(field->property("text").toString(), u" "_s);
        QVERIFY(!player->playing());
        click(item(u"topBar"_s));
        QVERIFY(!field->hasActiveFocus());
        key(Qt::Key_Space);
        QTRY_VERIFY(player->playing());
        field->setProperty("text", QString());
    }

    // The panel's top bar names the tab, so the tab's screen leaves its own heading out.
    void eachPageHasTheTopBarsTitleAlone_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::newRow("library") << 1 << u"Любимое"_s << u"Избранное"_s;
        QTest::newRow("profile") << 2 << u"Профиль"_s << u"Профиль"_s;
        QTest::newRow("friends") << 3 << u"Друзья"_s << u"Друзья"_s;
        QTest::newRow("settings") << 4 << u"Настройки"_s << u"Настройки"_s;
    }
    void eachPageHasTheTopBarsTitleAlone()
    {
        QFETCH(int, tab);
        QFETCH(QString, title);
        QFETCH(QString, heading);
        _app->setTabRequest(tab);
        QTRY_VERIFY(settled(tab));
        QCOMPARE(item(u"topBar"_s)->property("text").toString(), title);
        QVERIFY(!shownPageTexts().contains(heading));
    }

    // A page pushed over a tab takes the panel's colour, so the panel keeps its rounded corners, and
    // its one column stands in the middle of the panel.
    void thePushedEditorLiesInThePanel()
    {
        _app->setTabRequest(2);
        QTRY_VERIFY(item(u"editProfileButton"_s) && item(u"editProfileButton"_s)->isVisible());
        click(item(u"editProfileButton"_s));
        QTRY_VERIFY(settled(2) && item(u"editBanner"_s) && item(u"editBanner"_s)->isVisible());
        QCOMPARE(object(u"editProfileScreen"_s)->property("color").value<QColor>().alpha(), 0);
        const QRectF pages = item(u"pages"_s)->mapRectToScene(item(u"pages"_s)->boundingRect());
        const QRectF column = item(u"editBanner"_s)->mapRectToScene(item(u"editBanner"_s)->boundingRect());
        QCOMPARE(column.width(), 640.0);
        QVERIFY(qAbs(column.center().x() - pages.center().x()) < 1);
        key(Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(settled(2) && item(u"editBanner"_s) == nullptr);
    }

    // A track's lyrics are asked for by the view that shows them, once: nothing while the lyrics
    // column is hidden (the phone layout's player is hidden too), one request per track while it shows.
    void eachTracksLyricsAreAskedForOnceAndOnlyWhileShown()
    {
        LyricsCache::shared().clear();
        const QList<Track> popular = QCoro::waitFor(_app->api()->getPopular());
        QVERIFY(popular.size() >= 5);
        QSet<QString> records;
        for (const Track& track : popular.first(5))
            records.insert(LyricsCache::keyOf(track.artist(), track.title()));
        QCOMPARE(records.size(), 5);
        const auto asked = [this] { return _service.log().count("GET /api/lyrics "); };
        const qsizetype before = asked();
        PlayerProvider* player = _app->player();
        QObject* lyrics = object(u"desktopLyrics"_s);
        QVERIFY(!shellState()->property("playerOpen").toBool());

        // The next track once the one before plays: mpv moves on from a loaded item.
        const auto playNext = [&](int next) {
            QTRY_VERIFY_WITH_TIMEOUT(player->positionNotifier()->position() > 0, 8000);
            key(Qt::Key_Right, Qt::ControlModifier);
            QTRY_COMPARE(player->currentIndex(), next);
        };

        // Three tracks with the player view closed, so the column is hidden.
        player->playList(popular.first(5), 0);
        QTRY_COMPARE(player->currentIndex(), 0);
        playNext(1);
        playNext(2);

        // Shown, the column asks for the track that plays; then once for each next one.
        click(item(u"barOpen"_s));
        QVERIFY(shellState()->property("showLyrics").toBool());
        QTRY_COMPARE(asked(), before + 1);
        QTRY_VERIFY(!lyrics->property("loading").toBool());
        for (const int next : {3, 4}) {
            playNext(next);
            QTRY_VERIFY(!lyrics->property("loading").toBool());
            QTRY_COMPARE(asked(), before + next - 1);
        }
        QCOMPARE(asked(), before + 3);
        key(Qt::Key_Escape);
    }
};

QTEST_MAIN(TestE2eDesktop)
#include "tst_e2e_desktop.moc"
