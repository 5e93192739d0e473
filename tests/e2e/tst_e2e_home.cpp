/*
 * Drives one running app with synthetic clicks and keys, and checks each result both in the player
 * and in the items on screen. The session opened in initTestCase serves all the tests, so the
 * window size, the selected tab, the shuffle state and the playing track carry over from one to
 * the next. Each test therefore sets the window size it needs first, and the tap test counts on
 * the home tab still being the selected one. Results that arrive later are polled with the QTRY
 * macros, while plain comparisons demand that the effect is there at once.
 */
#include "playback/PlayerProvider.h"
#include "app/QmlPlugins.h"
#include "SignedInAppTest.h"

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QTest>

#include <qcorotask.h>

using namespace Qt::StringLiterals;

// A signed-in listener sees the popular tracks on the home tab, in both layouts, and a tap on a
// row plays it; the selected tab survives resizing across the layouts' boundary.
class TestE2eHome : public SignedInAppTest
{
    Q_OBJECT

    QAbstractItemModel* home() { return qobject_cast<QAbstractItemModel*>(object(u"homeModel"_s)); }

private slots:
    void initTestCase()
    {
        startSignedIn(u"anya"_s, QSize(1280, 800));
    }
    void cleanupTestCase() { _app.reset(); }

    void aTapOnAPopularRowPlaysIt_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("row");
        // The two runs tap different rows: with the same row twice, the second run would find its
        // track current already and pass without its tap doing anything.
        QTest::newRow("phone") << QSize(390, 844) << 1;
        QTest::newRow("desktop") << QSize(1280, 800) << 0;
    }
    void aTapOnAPopularRowPlaysIt()
    {
        QFETCH(QSize, size);
        QFETCH(int, row);
        _app->window()->resize(size);
        // The model fills after sign-in, so the row must exist before its id is read.
        QTRY_VERIFY_WITH_TIMEOUT(home() && home()->rowCount() > row, 8000);
        const QString id = home()->data(home()->index(row, 0), home()->roleNames().key("trackId")).toString();

        auto* list = item(u"trackList"_s);
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());
        QQuickItem* contentItem = list->property("contentItem").value<QQuickItem*>();
        QQuickItem* tile = nullptr;
        // The tile is looked up again on every poll, by track id rather than by position among the
        // children, whose order need not match the rows.
        QTRY_VERIFY((tile = [&]() -> QQuickItem* {
            for (QQuickItem* child : contentItem->childItems())
                if (child->property("trackId").toString() == id)
                    return child;
            return nullptr;
        }()));
        click(tile);
        QTRY_COMPARE(_app->player()->current().id(), id);
        QTRY_VERIFY(tile->property("isCurrent").toBool());

        // The track really plays: the position moves on and the row shows the equaliser.
        const PlayerPositionNotifier* position = _app->player()->positionNotifier();
        QTRY_VERIFY_WITH_TIMEOUT(position->position() > 0, 8000);
        // One position above zero could be a single update, so playback must advance further:
        // started at 120, it has to reach 620.
        const qint64 started = position->position();
        QTRY_VERIFY_WITH_TIMEOUT(position->position() >= started + 500, 5000);
        auto* equaliser = qobject_cast<QQuickItem*>(findInScene(tile, u"equaliser"_s));
        QVERIFY(equaliser);
        QTRY_VERIFY(equaliser->isVisible());

        _app->player()->togglePlay(); // paused: the play arrow replaces it
        QTRY_VERIFY(!equaliser->isVisible());
        QVERIFY(qobject_cast<QQuickItem*>(findInScene(tile, u"pausedMark"_s))->isVisible());
        _app->player()->togglePlay();
        QTRY_VERIFY(equaliser->isVisible());
    }

    void keysActOnlyOutsideTextFields()
    {
        _app->window()->resize(1280, 800);
        _app->setTabRequest(0);
        QTRY_VERIFY(item(u"searchField"_s) && item(u"searchField"_s)->isVisible());
        PlayerProvider* player = _app->player();
        // Read first, so the checks hold whichever way shuffle was set before.
        const bool shuffle = player->shuffle();

        QQuickItem* field = item(u"searchField"_s);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(_app->window(), Qt::Key_S);
        QTest::keyClick(_app->window(), Qt::Key_Space);
        QCOMPARE(field->property("text").toString(), u"s "_s);
        QCOMPARE(player->shuffle(), shuffle);

        // The field must lose focus before the next S, or the letter would be typed again instead
        // of toggling shuffle.
        field->setProperty("text", QString());
        field->setFocus(false);
        QTRY_VERIFY(!field->hasActiveFocus());
        QTest::keyClick(_app->window(), Qt::Key_S);
        QCOMPARE(player->shuffle(), !shuffle);
        // Tabs count from zero, so Ctrl+3 selects tab 2.
        QTest::keyClick(_app->window(), Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(object(u"shell"_s)->property("tab").toInt(), 2);
        QTest::keyClick(_app->window(), Qt::Key_S, Qt::ControlModifier); // modifiers match exactly
        QCOMPARE(player->shuffle(), !shuffle);
    }

    void theTabSurvivesResizingAcrossTheLayouts()
    {
        _app->window()->resize(390, 844);
        QTRY_VERIFY(item(u"tab3"_s) && item(u"tab3"_s)->isVisible());
        click(item(u"tab3"_s));
        _app->window()->resize(1280, 800);
        QTRY_VERIFY(item(u"sidebar"_s)->isVisible());
        QCOMPARE(object(u"shell"_s)->property("tab").toInt(), 3);

        // A request is consumed before the setter returns: the tab has changed and the property is
        // back at -1 without waiting.
        _app->setTabRequest(1);
        QCOMPARE(object(u"shell"_s)->property("tab").toInt(), 1);
        QCOMPARE(_app->tabRequest(), -1);
        _app->setTabRequest(7); // out of range: dropped and cleared
        QCOMPARE(object(u"shell"_s)->property("tab").toInt(), 1);
        QCOMPARE(_app->tabRequest(), -1);
    }
};

QTEST_MAIN(TestE2eHome)
#include "tst_e2e_home.moc"
