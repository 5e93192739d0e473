/*
 * Runs one signed-in app through a chain of keyboard checks, each ending in enterPlays, which
 * reads the expected track from the list's own model, focuses the row's press target, sends Return
 * and waits for the player to report that track's id. The slots share the app and its player and
 * run in the order written: the queue check needs the queue that the home check filled, and each
 * later check starts with the previous one's track still current. The last slot shrinks the window
 * to phone size, so desktop checks belong before it.
 */
#include "SignedInAppTest.h"
#include "TaggedFiles.h"
#include "core/QmlRootInstance.h"
#include "library/DownloadsProvider.h"
#include "library/LikeService.h"
#include "playback/PlayerProvider.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTest>

#include <qcorotask.h>

using namespace Qt::StringLiterals;

// Every list that plays, used from the keyboard: the listener moves to a row as Tab would and
// presses Enter, and the track of that row plays (its id, not only "something plays"). The desktop
// holds home, the likes, the downloads, the music on this computer and the queue panel; the phone's
// full player holds its queue and its search.
class TestE2eRows : public SignedInAppTest
{
    Q_OBJECT

    QString music() const { return _data.filePath(u"Music"_s); }
    DownloadsProvider* downloads() { return QmlRootInstance<DownloadsProvider>::get(); }

    // Null when the list's model property holds no QAbstractItemModel, which the waits below read
    // as "not ready yet".
    static QAbstractItemModel* modelOf(QQuickItem* list)
    {
        return qobject_cast<QAbstractItemModel*>(list->property("model").value<QObject*>());
    }
    static Track trackAt(QAbstractItemModel* model, int row)
    {
        // The role number is looked up by name, so the model may number its roles freely.
        return model->data(model->index(row, 0), model->roleNames().key("track")).value<Track>();
    }
    // Depth first through the visual children; `under` itself is not compared.
    static QQuickItem* descendant(QQuickItem* under, const QString& name)
    {
        for (QQuickItem* child : under->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = descendant(child, name))
                return found;
        }
        return nullptr;
    }
    // The press target of the list's row at `row`, brought into the view.
    QQuickItem* rowTarget(QQuickItem* list, int row)
    {
        // A list view keeps delegates only around its visible part, so the row has to be scrolled
        // in before it can be found. Mode 0 is ListView.Beginning.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
        const auto* content = list->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* delegate : content->childItems()) {
            const QVariant index = delegate->property("index");
            // The content item can hold children without an index; their invalid value would
            // convert to 0 and pass for row 0.
            if (index.isValid() && index.toInt() == row)
                return descendant(delegate, u"trackRowTarget"_s);
        }
        return nullptr;
    }
    // Focuses the row as Tab does, presses Enter and expects the row's track to become the current one.
    void enterPlays(const QString& listName, int row)
    {
        QQuickItem* list = nullptr;
        // The list is looked up again on each try, since it may appear or get its model late. Row
        // 3, for example, waits for at least 4 rows.
        QTRY_VERIFY_WITH_TIMEOUT((list = item(listName)) && list->isVisible() && modelOf(list)
                                     && modelOf(list)->rowCount() > row,
                                 10'000);
        const Track expected = trackAt(modelOf(list), row);
        QVERIFY(!expected.id().isEmpty());
        // Otherwise the final comparison would hold even if Enter did nothing.
        QVERIFY2(_app->player()->current().id() != expected.id(), "the row's track already plays");
        QQuickItem* target = rowTarget(list, row);
        QVERIFY2(target, "the row has no press target");
        target->forceActiveFocus(Qt::TabFocusReason);
        // Key events go to the item with active focus, so Return must wait for it.
        QTRY_VERIFY(target->hasActiveFocus());
        key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(_app->player()->current().id(), expected.id(), 5000);
    }
    void showSegment(int segment)
    {
        _app->setTabRequest(1);
        QTRY_VERIFY(item(u"libraryScreen"_s) && item(u"libraryScreen"_s)->isVisible());
        click(item(u"librarySegment%1"_s.arg(segment)));
        QTRY_COMPARE(item(u"libraryScreen"_s)->property("segment").toInt(), segment);
    }
    QAbstractItemModel* home()
    {
        QAbstractItemModel* model = nullptr;
        // On failure QTRY_VERIFY executes a plain `return;`, which a function returning a pointer
        // can't contain; the lambda takes it instead. Visibility isn't checked, so the home rows
        // can be read from another tab too.
        [&] { QTRY_VERIFY_WITH_TIMEOUT((model = modelOf(item(u"trackList"_s))) && model->rowCount() >= 4, 10'000); }();
        return model;
    }

private slots:
    void initTestCase()
    {
        // The app's data and its music folder live in the test's folder.
        QVERIFY(TaggedFiles::useFolderForDataAndMusic(QDir(_data.path())));
        // Both songs are written before the app starts; the device list's row 1 exists only when
        // both are found.
        QVERIFY(TaggedFiles::writeWav(music() + u"/Берег.wav"_s, 20'000, u"Берег"_s, u"Прибой"_s,
                                      TaggedFiles::png(Qt::darkCyan)));
        QVERIFY(TaggedFiles::writeWav(music() + u"/Волна.wav"_s, 20'000, u"Волна"_s, u"Прибой"_s,
                                      TaggedFiles::png(Qt::darkRed)));
        startSignedIn(u"ira"_s, QSize(1280, 800));
    }
    void cleanupTestCase() { _app.reset(); }

    void theHomeListPlaysTheRowEntered()
    {
        _app->setTabRequest(0);
        QVERIFY(home());
        enterPlays(u"trackList"_s, 2);
        // Entering one row queues the whole list, not that track alone. As home() waits for 4
        // rows, the queue has an entry 3 for the next slot.
        QCOMPARE(_app->player()->queue().size(), home()->rowCount());
    }

    void theQueuePanelPlaysTheEntryEntered()
    {
        object(u"desktopShellState"_s)->setProperty("queueOpen", true);
        enterPlays(u"queueList"_s, 3);
        QCOMPARE(_app->player()->currentIndex(), 3);
    }

    void theLikesPlayTheRowEntered()
    {
        QAbstractItemModel* list = home();
        QVERIFY(list);
        for (int row : {0, 1}) {
            const Track track = trackAt(list, row);
            _app->likes()->toggleFavorite(track.id(), track);
            // The service's answer is awaited before the favourites open; no answer, or false,
            // fails the test.
            QVERIFY(QCoro::waitFor(_app->api()->toggleFavorite(track)).value_or(false));
        }
        showSegment(0);
        enterPlays(u"favoritesList"_s, 1);
    }

    void aDownloadPlaysWhenEntered()
    {
        const Track track = trackAt(home(), 3);
        showSegment(1);
        downloads()->startDownload(track, _app->api());
        QTRY_VERIFY_WITH_TIMEOUT(modelOf(item(u"downloadsList"_s))->rowCount() == 1, 20'000);
        enterPlays(u"downloadsList"_s, 0);
    }

    void aSongOfThisComputerPlaysWhenEntered()
    {
        showSegment(2);
        enterPlays(u"deviceList"_s, 1);
        // The prefix tells a song of this computer from a track of the service.
        QVERIFY(_app->player()->current().id().startsWith("dev"_L1));
    }

    void thePlayersQueueAndSearchPlayTheRowEntered()
    {
        _app->setTabRequest(0);
        QVERIFY(home());
        enterPlays(u"trackList"_s, 0);
        _app->window()->resize(390, 844);
        QQuickItem* mini = nullptr;
        QTRY_VERIFY((mini = item(u"miniPlayer"_s)) && mini->isVisible());
        clickAt(mini, QPointF(100, mini->height() / 2));
        QObject* morph = object(u"playerMorph"_s);
        // The player must be fully open before its controls are clicked.
        QTRY_COMPARE(morph->property("value").toDouble(), 1.0);

        object(u"playerPage"_s)->setProperty("contentY", 0);
        click(item(u"chipQueue"_s));
        // The centring animation may not exist or may still run; the rows are used only once it is
        // at rest.
        QTRY_VERIFY(!object(u"queueCentring"_s) || !object(u"queueCentring"_s)->property("running").toBool());
        enterPlays(u"playerQueueList"_s, 2);
        click(item(u"chipQueue"_s));
        QTRY_VERIFY(!item(u"playerQueueList"_s));

        // The search for the title of a track further down the home list.
        const Track wanted = trackAt(home(), 5);
        click(item(u"playerSearchOpen"_s));
        QTRY_VERIFY(item(u"playerSearchField"_s)->hasActiveFocus());
        typeText(_app->window(), wanted.title());
        QTRY_VERIFY_WITH_TIMEOUT(modelOf(item(u"playerSearchResults"_s))->rowCount() > 0, 8000);
        // The expected track is the first result itself, which need not be the one whose title was
        // typed.
        enterPlays(u"playerSearchResults"_s, 0);
    }
};

QTEST_MAIN(TestE2eRows)
#include "tst_e2e_rows.moc"
