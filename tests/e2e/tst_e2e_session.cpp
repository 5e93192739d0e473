#include "SignedInAppTest.h"
#include "app/QmlPlugins.h"
#include "library/DownloadsProvider.h"
#include "playback/PlayerProvider.h"

#include <QAbstractItemModel>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTest>

#include <qcorotask.h>

using namespace Qt::StringLiterals;

// A long session as listeners take it, in one program at both sizes: sign in through onboarding,
// play, like, queue and download from the track menus of home, search and the favourites, open the
// profile, sign out, and sign in as another listener. Every action must still work in each later
// shell, and QML must not warn once (the guard fails the test on any such line).
class TestE2eSession : public SignedInAppTest
{
    Q_OBJECT

    static inline const QString password = u"pass1"_s;

    QAbstractItemModel* home() { return qobject_cast<QAbstractItemModel*>(object(u"homeModel"_s)); }

    void tap(const QString& name)
    {
        QQuickItem* target = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT(shownInFull(target = item(name)), qPrintable(name), 8000);
        click(target);
    }
    void type(const QString& field, const QString& text)
    {
        tap(field);
        typeText(_app->window(), text);
    }

    // The track row at `index` of a list, brought into its view.
    QQuickItem* rowOf(const QString& listName, int index)
    {
        QQuickItem* list = item(listName);
        if (!list || !list->isVisible())
            return nullptr;
        QQmlExpression(qmlContext(list), list, u"positionViewAtIndex(%1, ListView.Contain)"_s.arg(index))
            .evaluate();
        const auto* content = list->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* child : content->childItems()) {
            if (!child->property("trackId").toString().isEmpty() && child->property("index").toInt() == index)
                return child;
        }
        return nullptr;
    }
    QString trackIdOf(QQuickItem* row) { return row->property("trackId").toString(); }

    // Opens the row's menu with its "more" icon and taps one of its entries.
    void fromRowMenu(QQuickItem* row, const QString& entry, const QString& label = {})
    {
        auto* more = qobject_cast<QQuickItem*>(findInScene(row, u"trackMore"_s));
        QVERIFY(more);
        click(more);
        QObject* menu = object(u"trackMenu"_s);
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        // Along the bottom of a phone; in the middle of a desktop's window, at most 520 wide.
        const QSize window = _app->window()->size();
        const qreal width = menu->property("width").toReal(), height = menu->property("height").toReal();
        if (window.width() > 700) {
            QVERIFY(width <= 520);
            QCOMPARE(menu->property("y").toReal(), (window.height() - height) / 2);
        } else {
            QCOMPARE(width, qreal(window.width()));
            QCOMPARE(menu->property("y").toReal() + height, qreal(window.height()));
        }
        QCOMPARE(menu->property("x").toReal(), (window.width() - width) / 2);
        QQuickItem* chosen = item(entry);
        QVERIFY(chosen);
        if (!label.isEmpty())
            QCOMPARE(chosen->property("label").toString(), label);
        click(chosen);
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    void signIn(const QString& user)
    {
        QTRY_VERIFY_WITH_TIMEOUT(object(u"onboardingModel"_s), 8000);
        tap(u"haveAccountLink"_s);
        QTRY_COMPARE(object(u"onboardingModel"_s)->property("step").toInt(), 3);
        type(u"loginUserField"_s, user);
        type(u"loginPasswordField"_s, password);
        tap(u"loginButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(_app->loggedIn(), 8000);
    }
    void signOut()
    {
        _app->setTabRequest(2);
        tap(u"signOutButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!_app->loggedIn(), 8000);
    }
    bool likedOnTheService(const QString& id)
    {
        const auto likes = QCoro::waitFor(_app->api()->getFavorites());
        return likes &&
               std::any_of(likes->begin(), likes->end(), [&](const Track& t) { return t.id() == id; });
    }

private slots:
    void initTestCase()
    {
        // Downloads go to the test's folder.
        qputenv("XDG_DATA_HOME", _data.filePath(u"data"_s).toUtf8());
        QQuickStyle::setStyle(u"Basic"_s);
        QVERIFY2(_service.start(), qPrintable(_service.error()));
        for (const QString& user : {u"nina"_s, u"oleg"_s})
            QVERIFY(ServiceClient(_service.baseUrl()).signUp(user, password));
        qputenv("SONVIRA_BASE_URL", _service.baseUrl().toUtf8());
        launch(QSize(390, 844));
    }
    void cleanupTestCase() { _app.reset(); }

    // Each listener signs in twice, at another size each time: the likes of the first visit are
    // there as soon as the second sign-in is done, before the favourites are opened.
    void everyActionWorksInEveryShell()
    {
        struct Visit
        {
            QSize size;
            QString user;
        };
        const QList<Visit> visits = {{QSize(390, 844), u"nina"_s},
                                     {QSize(1280, 800), u"oleg"_s},
                                     {QSize(1280, 800), u"nina"_s},
                                     {QSize(390, 844), u"oleg"_s}};
        QHash<QString, QString> likedBefore; // user → the track they liked on their first visit
        for (int v = 0; v < visits.size(); ++v) {
            const Visit& visit = visits[v];
            const QByteArray where = visit.user.toUtf8() + " at " + QByteArray::number(visit.size.width());
            qInfo("visit: %s", where.constData());
            _app->window()->resize(visit.size);
            signIn(visit.user);
            if (QTest::currentTestFailed())
                return;
            if (likedBefore.contains(visit.user))
                QTRY_VERIFY_WITH_TIMEOUT(_app->player()->likes()->contains(likedBefore[visit.user]), 8000);

            // Home: a tap plays the row; its menu likes a track the listener has not liked yet.
            QTRY_VERIFY_WITH_TIMEOUT(home() && home()->rowCount() > 2, 8000);
            QQuickItem* row = nullptr;
            QTRY_VERIFY(shownInFull(row = rowOf(u"trackList"_s, 0)));
            const QString played = trackIdOf(row);
            click(row);
            QTRY_COMPARE(_app->player()->current().id(), played);
            // Each visit likes another track, so that each has one to download.
            QTRY_VERIFY(shownInFull(row = rowOf(u"trackList"_s, 1 + v)));
            const QString liked = trackIdOf(row);
            fromRowMenu(row, u"menuLike"_s, u"В избранное"_s);
            QTRY_VERIFY(_app->player()->likes()->contains(liked));
            QTRY_VERIFY_WITH_TIMEOUT(likedOnTheService(liked), 8000);
            likedBefore.insert(visit.user, liked);

            // Search: a found row's menu adds it to the queue.
            const int queued = _app->player()->queueLength();
            type(u"searchField"_s, _app->player()->current().artist().left(4));
            QTRY_VERIFY_WITH_TIMEOUT(home()->property("searchMode").toBool() && home()->rowCount() > 0, 8000);
            QTRY_VERIFY_WITH_TIMEOUT(shownInFull(row = rowOf(u"trackList"_s, 0)), 8000);
            fromRowMenu(row, u"menuQueue"_s);
            QTRY_COMPARE(_app->player()->queueLength(), queued + 1);

            // Favourites: the menu of the row just liked downloads it.
            _app->setTabRequest(1);
            tap(u"librarySegment0"_s);
            QTRY_VERIFY_WITH_TIMEOUT(item(u"favoritesList"_s) &&
                                         item(u"favoritesList"_s)->property("count").toInt() ==
                                             (v < 2 ? 1 : 2),
                                     8000);
            const auto likedRowShown = [&] {
                for (int index = 0; index < 2; ++index) {
                    QQuickItem* shown = rowOf(u"favoritesList"_s, index);
                    if (shownInFull(shown) && trackIdOf(shown) == liked)
                        return shown;
                }
                return static_cast<QQuickItem*>(nullptr);
            };
            QTRY_VERIFY((row = likedRowShown()));
            QVERIFY(!_app->downloads()->isDownloaded(liked));
            fromRowMenu(row, u"menuDownload"_s);
            QTRY_VERIFY_WITH_TIMEOUT(_app->downloads()->isDownloaded(liked), 15000);

            // The profile is this listener's.
            _app->setTabRequest(2);
            QTRY_VERIFY_WITH_TIMEOUT(
                item(u"profileHandle"_s) &&
                    item(u"profileHandle"_s)->property("text").toString().contains(visit.user),
                8000);
            signOut();
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(TestE2eSession)
#include "tst_e2e_session.moc"
