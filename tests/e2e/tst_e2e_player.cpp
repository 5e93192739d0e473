#include "SignedInAppTest.h"
#include "app/QmlPlugins.h"
#include "core/QmlRootInstance.h"
#include "library/DownloadsProvider.h"
#include "playback/PlayerPositionNotifier.h"
#include "playback/PlayerProvider.h"

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <qcorotask.h>

using namespace Qt::StringLiterals;

// The phone's full player against the local music service: lyrics that follow the music and seek on
// a tap, and the options sheet.
class TestE2ePlayer : public SignedInAppTest
{
    Q_OBJECT

    QList<Track> _popular;
    int _syncedRow = -1; // a popular track with synced lyrics

    double morph() { return object(u"playerMorph"_s)->property("value").toDouble(); }
    QObject* lyrics() { return object(u"playerLyrics"_s); }
    DownloadsProvider* downloads() { return QmlRootInstance<DownloadsProvider>::get(); }
    void openPlayer()
    {
        if (morph() == 1.0)
            return;
        QQuickItem* frame = item(u"miniPlayer"_s);
        QTest::mouseClick(_app->window(), Qt::LeftButton, {},
                          frame->mapToScene(QPointF(100, frame->height() / 2)).toPoint());
        QTRY_COMPARE(morph(), 1.0);
    }
    // The scene's point in the middle of where `over` lies over `under`; invalid when they do not meet.
    static QPointF overlapCentre(QQuickItem* over, QQuickItem* under)
    {
        const QRectF common =
            over->mapRectToScene(QRectF(0, 0, over->width(), over->height()))
                .intersected(under->mapRectToScene(QRectF(0, 0, under->width(), under->height())));
        return common.isEmpty() ? QPointF(-1, -1) : common.center();
    }
    void tapAtScene(QPointF point) { QTest::mouseClick(_app->window(), Qt::LeftButton, {}, point.toPoint()); }
    // The options sheet opened over the full player's first screen.
    void openOptions()
    {
        openPlayer();
        object(u"playerPage"_s)->setProperty("contentY", 0);
        click(item(u"playerOptionsOpen"_s));
        QTRY_VERIFY(object(u"playerOptions"_s)->property("opened").toBool());
    }
    // Moves the position as the audio would and lets the notifier announce it.
    void positionAt(qint64 ms)
    {
        _app->player()->seek(ms);
        QTRY_VERIFY(qAbs(_app->player()->positionNotifier()->position() - ms) < 1500);
    }

private slots:
    void initTestCase()
    {
        startSignedIn(u"lida"_s, QSize(390, 844));
        if (QTest::currentTestFailed())
            return;
        _popular = QCoro::waitFor(_app->api()->getPopular());
        QVERIFY(_popular.size() > 4);
        for (int row = 0; row < _popular.size() && _syncedRow < 0; ++row) {
            const auto record =
                QCoro::waitFor(_app->api()->getLyrics(_popular[row].artist(), _popular[row].title()));
            if (record && record->value(u"synced"_s) == QJsonValue(true))
                _syncedRow = row;
        }
        QVERIFY(_syncedRow >= 0);
        _app->player()->playList(_popular, _syncedRow);
        QTRY_VERIFY(item(u"miniPlayer"_s) && item(u"miniPlayer"_s)->isVisible());
    }
    void cleanupTestCase() { _app.reset(); }

    void theFullLyricsFollowThePositionAndATapSeeks()
    {
        openPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(!lyrics()->property("loading").toBool(), 10000);
        auto* lines = lyrics()->property("lines").value<QAbstractItemModel*>();
        QVERIFY(lines && lines->rowCount() > 3);
        QVERIFY(lyrics()->property("timed").toBool());

        // The card is under the first screen: the page scrolls up to it.
        QObject* page = object(u"playerPage"_s);
        page->setProperty("contentY",
                          page->property("contentHeight").toReal() - page->property("height").toReal());
        click(item(u"lyricsPreview"_s));
        QTRY_VERIFY(item(u"fullLyricsList"_s) && item(u"fullLyricsList"_s)->isVisible());

        const qint64 third = lines->data(lines->index(3, 0), Qt::UserRole + 2).toLongLong();
        positionAt(third + 200);
        QTRY_COMPARE(lyrics()->property("currentLine").toInt(), 3);

        // The list follows the line near the end, where the lines end before the view does; once it
        // has settled, one tap on a line in sight seeks to that line's time.
        QQuickItem* list = item(u"fullLyricsList"_s);
        const int count = lines->rowCount();
        const auto timeOf = [&](int row) {
            return lines->data(lines->index(row, 0), Qt::UserRole + 2).toLongLong();
        };
        positionAt(timeOf(count - 2) + 200);
        QTRY_COMPARE(lyrics()->property("currentLine").toInt(), count - 2);
        QTRY_VERIFY(!object(u"lyricsFollow"_s)->property("running").toBool());
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, count - 4));
        QVERIFY(row);
        const QRectF inList = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
        QVERIFY(inList.top() >= 0 && inList.bottom() <= list->height());
        QSignalSpy seeks(_app->player(), &PlayerProvider::seeked);
        click(row);
        QCOMPARE(seeks.size(), 1);
        QCOMPARE(seeks.first().first().toLongLong(), timeOf(count - 4));
        QTRY_COMPARE(lyrics()->property("currentLine").toInt(), count - 4);

        click(item(u"lyricsClose"_s));
        QTRY_VERIFY(!item(u"fullLyricsList"_s));
    }

    // A tap on the progress bar seeks to the point of the bar under it, near its ends too.
    void aTapOnTheProgressBarSeeksToThePointUnderIt_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::newRow("near the start") << 0.1;
        QTest::newRow("near the end") << 0.9;
    }
    void aTapOnTheProgressBarSeeksToThePointUnderIt()
    {
        QFETCH(double, fraction);
        openPlayer();
        object(u"playerPage"_s)->setProperty("contentY", 0);
        const PlayerPositionNotifier* notifier = _app->player()->positionNotifier();
        QTRY_VERIFY(notifier->duration() > 60000);
        auto* bar = item(u"progressSlider"_s)->property("background").value<QQuickItem*>();
        QVERIFY(bar);
        clickAt(bar, QPointF(fraction * bar->width(), bar->height() / 2));
        const qint64 target = std::llround(fraction * double(notifier->duration()));
        QTRY_VERIFY2(qAbs(notifier->position() - target) < 1500,
                     qPrintable(u"at %1 ms, not near %2 ms"_s.arg(notifier->position()).arg(target)));
    }

    // The queue chip puts the queue in place of the cover; a tap on a row plays that entry.
    void aTapInTheQueueViewJumpsToThatEntry()
    {
        openPlayer();
        QObject* page = object(u"playerPage"_s);
        page->setProperty("contentY", 0);
        click(item(u"chipQueue"_s));
        QQuickItem* list = item(u"playerQueueList"_s);
        QTRY_VERIFY(list && list->isVisible());
        QTRY_VERIFY(!object(u"queueCentring"_s)->property("running").toBool());

        const int target = _app->player()->currentIndex() == 1 ? 2 : 1;
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, target),
                                  Q_ARG(int, 1 /* ListView.Center */));
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, target));
        QVERIFY(row);
        click(row);
        QTRY_COMPARE(_app->player()->currentIndex(), target);
        QTRY_COMPARE(_app->player()->currentId(), _popular[target].id());

        click(item(u"chipQueue"_s));
        QTRY_VERIFY(!item(u"playerQueueList"_s));
    }

    // Escape closes the innermost thing: the search, then the options sheet, then the player.
    void escapeClosesTheInnermostThingFirst()
    {
        _app->window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(_app->window()));
        openPlayer();
        QObject* header = object(u"playerHeader"_s);
        click(item(u"playerSearchOpen"_s));
        QTRY_VERIFY(header->property("searchOpen").toBool());
        QTRY_VERIFY(item(u"playerSearchField"_s)->hasActiveFocus());
        key(Qt::Key_A);
        QCOMPARE(item(u"playerSearchField"_s)->property("text").toString(), u"a"_s);
        key(Qt::Key_Escape);
        QTRY_VERIFY(!header->property("searchOpen").toBool());
        QCOMPARE(morph(), 1.0);

        // The header's buttons fade back in once the search has closed.
        QTRY_VERIFY(item(u"playerOptionsOpen"_s)->isVisible());
        click(item(u"playerOptionsOpen"_s));
        QObject* options = object(u"playerOptions"_s);
        QTRY_VERIFY(options->property("opened").toBool());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!options->property("visible").toBool());
        QCOMPARE(morph(), 1.0);

        key(Qt::Key_Escape);
        QTRY_COMPARE(morph(), 0.0);
    }

    void optionsAddToQueueGrowsTheQueue()
    {
        openPlayer();
        const int before = _app->player()->queueLength();
        click(item(u"playerOptionsOpen"_s));
        QTRY_VERIFY(item(u"optionQueue"_s) && item(u"optionQueue"_s)->isVisible());
        QTRY_VERIFY(object(u"playerOptions"_s)->property("opened").toBool());
        click(item(u"optionQueue"_s));
        QTRY_COMPARE(_app->player()->queueLength(), before + 1);
        QTRY_VERIFY(!object(u"playerOptions"_s)->property("visible").toBool());
        QTRY_COMPARE(item(u"snackText"_s)->property("text").toString(), u"Добавлено в очередь"_s);
    }

    // A tap outside the volume panel closes it and does nothing else, not even to the queue row under
    // the finger; the next tap on that row plays it.
    void aTapOutsideTheVolumePanelOnlyClosesIt()
    {
        openPlayer();
        object(u"playerPage"_s)->setProperty("contentY", 0);
        click(item(u"chipQueue"_s));
        QQuickItem* list = item(u"playerQueueList"_s);
        QTRY_VERIFY(list && list->isVisible());
        QTRY_VERIFY(!object(u"queueCentring"_s)->property("running").toBool());
        click(item(u"chipVolume"_s));
        QObject* panel = object(u"volumePopup"_s);
        QTRY_VERIFY(panel->property("opened").toBool());

        const int before = _app->player()->currentIndex();
        const int target = before == 1 ? 2 : 1;
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, target),
                                  Q_ARG(int, 1 /* ListView.Center */));
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, target));
        QVERIFY(row);
        const QPointF point = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
        const QRectF panelRect(panel->property("x").toReal(), panel->property("y").toReal(),
                               panel->property("width").toReal(), panel->property("height").toReal());
        QVERIFY(!panelRect.contains(point));

        tapAtScene(point);
        QVERIFY(!panel->property("visible").toBool());
        QCOMPARE(_app->player()->currentIndex(), before);
        tapAtScene(point);
        QCOMPARE(_app->player()->currentIndex(), target);

        click(item(u"chipQueue"_s));
        QTRY_VERIFY(!item(u"playerQueueList"_s));
    }

    // An entry of the options sheet acts on itself alone, also where it lies over the player's controls:
    // "Скачать" over the previous-track button starts the download and leaves the position where it
    // was, and "О треке" over the volume chip opens the information and nothing else.
    void anOptionActsOnItselfAlone()
    {
        positionAt(20000);
        const QString id = _app->player()->currentId();
        openOptions();
        const QPointF download = overlapCentre(item(u"optionDownload"_s), item(u"controlPrev"_s));
        QVERIFY2(download.x() >= 0, "the entry no longer lies over the control");
        QSignalSpy seeks(_app->player(), &PlayerProvider::seeked);
        tapAtScene(download);
        QVERIFY(seeks.isEmpty());
        QTRY_VERIFY(downloads()->isDownloading(id) || downloads()->isDownloaded(id));
        QVERIFY(_app->player()->positionNotifier()->position() >= 15000);
        QTRY_VERIFY(!object(u"playerOptions"_s)->property("visible").toBool());

        openOptions();
        const QPointF info = overlapCentre(item(u"optionInfo"_s), item(u"chipVolume"_s));
        QVERIFY2(info.x() >= 0, "the entry no longer lies over the chip");
        tapAtScene(info);
        QObject* shown = object(u"playerTrackInfo"_s);
        QTRY_VERIFY(shown->property("opened").toBool());
        QVERIFY(!object(u"volumePopup"_s)->property("visible").toBool());
        QMetaObject::invokeMethod(shown, "close");
        QTRY_VERIFY(!shown->property("visible").toBool());
    }
};

QTEST_MAIN(TestE2ePlayer)
#include "tst_e2e_player.moc"
