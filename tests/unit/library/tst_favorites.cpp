// Likes: the player's favourites map, the like flow of every control, and the favourites screen's
// sync with the service.

#include "FavoritesFake.h"
#include "LibraryHarness.h"
#include "library/FavoritesModel.h"
#include "library/LikeFlow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Control = LikeFlow::Control;
using Outcome = LikeFlow::Outcome;

// Makes the answer type known to Qt's meta-type system, through which syncOutcomes_data stores a
// whole scripted answer as one cell of a data row.
Q_DECLARE_METATYPE(HttpFixture::Answer)

namespace {

// Every field but the id and the title is fixed, so two records with the same id differ by title
// alone. The tests use that to tell which record the player kept.
Track trackOf(const QString& id, const QString& title = u"Song"_s)
{
    return Track(id, title, u"Artist"_s, std::nullopt, u"/audio/a.mp3"_s, std::nullopt, 60);
}

QStringList idsOf(const QList<Track>& tracks)
{
    QStringList ids;
    for (const Track& track : tracks)
        ids.append(track.id());
    return ids;
}

// The list is built with Track's own toJson, so the scripted answer has the shape in which the app
// itself writes a track, placed under the "favorites" key.
QByteArray favoritesAnswer(const QList<Track>& tracks)
{
    QList<OrderedJsonObject> list;
    for (const Track& track : tracks)
        list.append(track.toJson());
    return OrderedJsonObject().insert(u"favorites"_s, list).toJson();
}

} // namespace

// Each test starts an app through the harness, scripts the local server, acts on the player, a
// LikeFlow or a FavoritesModel, and then compares the likes, the signals and the requests the
// server counted. Saves, syncs and replays run later than the call that causes them, so a test
// flushes or waits before it reads their result.
class TestFavorites : public LibraryTestCase
{
    Q_OBJECT

    std::optional<QJsonObject> savedState() const
    {
        // An empty optional means that nothing has been stored yet, which differs from a stored
        // state without likes. Callers flush the pending save first, or they would read an older
        // state.
        const auto text = _app->store->getString(u"sonvira.player.v4"_s);
        return text ? std::optional(QJsonDocument::fromJson(text->toUtf8()).object()) : std::nullopt;
    }

private slots:
    // Qt Test runs init and cleanup around every data row as well as around every plain test, so a
    // row can't rely on what the row before it did.
    void init()
    {
        setUp();
        answerUnscriptedWithBytes();
    }
    void cleanup() { tearDown(); }

    // The rows go down the order of preference: the current track wins over a queued one, and that
    // one over the track the control passes in. The first row offers all three, and each later row
    // takes the preferred source away.
    void toggleFindsTheTrackToKeep_data()
    {
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("fromControl");
        QTest::addColumn<QString>("kept"); // the title stored, empty when nothing is
        QTest::newRow("current track") << true << true << true << u"Current"_s;
        QTest::newRow("queued track") << false << true << true << u"Queued"_s;
        QTest::newRow("the control's track") << false << false << true << u"Control"_s;
        QTest::newRow("no track known") << false << false << false << QString();
    }
    void toggleFindsTheTrackToKeep()
    {
        QFETCH(bool, current);
        QFETCH(bool, queued);
        QFETCH(bool, fromControl);
        QFETCH(QString, kept);
        LibraryHarness& app = start();
        QList<Track> queue{trackOf(u"other"_s)};
        if (queued)
            queue.append(trackOf(u"t"_s, u"Queued"_s));
        // "other" sits at index 0 and is the current track, so "t" can be found in the queue
        // without being current.
        app.player->playList(queue, 0);
        if (current) // the same id, another record: as a track whose details changed
            app.player->playList({trackOf(u"t"_s, u"Current"_s), trackOf(u"t"_s, u"Queued"_s)}, 0);
        QSignalSpy toggled(app.player.get(), &PlayerProvider::favoriteToggled);

        // The return value is the state after the toggle. It is true in every row, even with an
        // empty Track and no other record to keep; then the signal is still sent, but the id isn't
        // a favourite afterwards because there is nothing to store under it.
        QVERIFY(app.player->toggleFavorite(u"t"_s, fromControl ? trackOf(u"t"_s, u"Control"_s) : Track()));

        QCOMPARE(toggled.count(), 1);
        QCOMPARE(app.player->isFavorite(u"t"_s), !kept.isEmpty());
        if (!kept.isEmpty())
            QCOMPARE(app.player->favoriteTracks().constLast().title(), kept);
    }

    // Covers the order of the map under likes, an unlike and reverts, and that an empty id changes
    // nothing: toggling it returns false and sends no signal.
    void favouritesKeepTheirOrder()
    {
        LibraryHarness& app = start();
        QSignalSpy toggled(app.player.get(), &PlayerProvider::favoriteToggled);
        QVERIFY(!app.player->toggleFavorite(QString(), trackOf(QString())));
        QVERIFY(!app.player->isFavorite(QString()));
        QCOMPARE(toggled.count(), 0);

        for (const QString& id : {u"a"_s, u"b"_s, u"c"_s})
            app.player->toggleFavorite(id, trackOf(id));
        // From a, b, c this leaves b, c. The reverts below then give b, c, a, next the same order
        // with a newer record for b, and finally b, a once c is taken out.
        QVERIFY(!app.player->toggleFavorite(u"a"_s));
        app.player->revertFavorite(u"a"_s, true, trackOf(u"a"_s));             // comes back at the end
        app.player->revertFavorite(u"b"_s, true, trackOf(u"b"_s, u"Newer"_s)); // keeps its place
        app.player->revertFavorite(u"c"_s, false, trackOf(u"c"_s));
        app.player->revertFavorite(QString(), true, trackOf(QString()));

        QCOMPARE(idsOf(app.player->favoriteTracks()), (QStringList{u"b"_s, u"a"_s}));
        QCOMPARE(app.player->favoriteTracks().constFirst().title(), u"Newer"_s);
        QCOMPARE(app.player->favorites(), (QSet<QString>{u"a"_s, u"b"_s}));
        // Three likes and one unlike make the four signals.
        QCOMPARE(toggled.count(), 4); // revertFavorite tells no listener

        // Saving is deferred, so the write is forced before the store is read. The saved list must
        // be in map order, with "a" second, since favorites() is a set and carries no order.
        app.player->flushPendingSave();
        const QJsonArray saved = savedState()->value("favorites"_L1).toArray();
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(1).toObject().value("id"_L1).toString(), u"a"_s);
    }

    void syncReplacesTheLikesWithoutSaving()
    {
        LibraryHarness& app = start();
        app.player->toggleFavorite(u"local"_s, trackOf(u"local"_s));
        // Writes the local like now, so the snapshot contains it and no save is left pending that
        // could blur the comparison at the end.
        app.player->flushPendingSave();
        const auto before = savedState();
        QSignalSpy changes(app.player.get(), &PlayerProvider::favoritesChanged);
        QSignalSpy toggled(app.player.get(), &PlayerProvider::favoriteToggled);

        // The new list replaces the likes, so "local" goes. The entry with an empty id is dropped,
        // and the second "x" keeps the first one's place but brings its own title: x with "New",
        // then y. The whole batch is announced once as a change and not as a toggle.
        app.player->syncFavorites(
            {trackOf(u"x"_s, u"Old"_s), trackOf(QString()), trackOf(u"y"_s), trackOf(u"x"_s, u"New"_s)});

        QCOMPARE(idsOf(app.player->favoriteTracks()), (QStringList{u"x"_s, u"y"_s}));
        QCOMPARE(app.player->favoriteTracks().constFirst().title(), u"New"_s);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(toggled.count(), 0);
        // If the sync had scheduled a save, this flush would write it and the stored state would
        // differ from the snapshot.
        app.player->flushPendingSave();
        QCOMPARE(savedState(), before);
    }

    // The first toggle is heard by both listeners in the order they were added. After the first is
    // removed by its handle, the second toggle reaches the other one alone, which makes three
    // entries.
    void listenersHearEachToggleInOrder()
    {
        LibraryHarness& app = start();
        QStringList heard;
        QObject context;
        const auto first = app.player->addFavoritesListener(&context, [&heard] { heard.append(u"first"_s); });
        app.player->addFavoritesListener(&context, [&heard] { heard.append(u"second"_s); });
        app.player->toggleFavorite(u"a"_s);
        app.player->removeFavoritesListener(first);
        app.player->toggleFavorite(u"a"_s);
        QCOMPARE(heard, (QStringList{u"first"_s, u"second"_s, u"second"_s}));
    }

    // What a control does when the service stays silent. The two desktop controls take the like
    // back even for a downloaded track, while the downloads row, the player details and the
    // options sheet keep it and leave one pending like. The track menu keeps nothing pending even
    // with a download, and its outcome depends on whether its row is still shown. KeptOffline is
    // the one outcome here that adds a pending like.
    void likeFlowReactsPerControl_data()
    {
        QTest::addColumn<Control>("control");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<bool>("viewShown");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("likedAfter");
        QTest::addColumn<int>("pending");
        QTest::newRow("desktop player")
            << Control::DesktopPlayer << true << true << Outcome::Reverted << false << 0;
        QTest::newRow("desktop bar") << Control::DesktopBar << true << true << Outcome::Reverted << false
                                     << 0;
        QTest::newRow("downloads row")
            << Control::DownloadsRow << true << true << Outcome::KeptOffline << true << 1;
        // The like stays on although nothing is queued for the service, unlike in the other rows
        // without a download, where it is off again.
        QTest::newRow("downloads row, download gone")
            << Control::DownloadsRow << false << true << Outcome::Unchanged << true << 0;
        QTest::newRow("player details, downloaded")
            << Control::PlayerDetails << true << false << Outcome::KeptOffline << true << 1;
        QTest::newRow("player details")
            << Control::PlayerDetails << false << false << Outcome::Reverted << false << 0;
        QTest::newRow("options sheet, downloaded")
            << Control::OptionsSheet << true << false << Outcome::KeptOffline << true << 1;
        QTest::newRow("options sheet, closed before the failure")
            << Control::OptionsSheet << false << false << Outcome::Unsaved << false << 0;
        QTest::newRow("track menu, row shown")
            << Control::TrackMenu << true << true << Outcome::Unsaved << false << 0;
        QTest::newRow("track menu, row gone")
            << Control::TrackMenu << false << false << Outcome::Reverted << false << 0;
    }
    void likeFlowReactsPerControl()
    {
        QFETCH(Control, control);
        QFETCH(bool, downloaded);
        QFETCH(bool, viewShown);
        QFETCH(Outcome, outcome);
        QFETCH(bool, likedAfter);
        QFETCH(int, pending);
        LibraryHarness& app = start();
        app.signIn(u"ann"_s);
        const Track track = trackOf(u"t"_s);
        if (downloaded)
            app.download(track);
        FavoritesFake service(*_server);
        service.everyone = FavoritesFake::Reply::Silent;
        // A null QPointer stands for a view that was closed before the failure. Otherwise the
        // pointer refers to this object, which lives until the flow has finished.
        QObject view;
        const LikeFlow::Services services{app.player.get(), app.api.get(), app.downloads.get()};

        // A search result's track: neither current, queued nor liked.
        const Outcome result = QCoro::waitFor(LikeFlow::run(
            services, track, control, viewShown ? QPointer<QObject>(&view) : QPointer<QObject>()));

        QCOMPARE(result, outcome);
        QCOMPARE(app.player->isFavorite(u"t"_s), likedAfter);
        QCOMPARE(app.downloads->pendingLikesCount(), pending);
        // One request in every row: a like kept offline is pending for a later replay and isn't
        // sent again by the flow itself.
        QCOMPARE(service.toggled, QStringList{u"t"_s});
    }

    // Any of these replies counts as an answer, even one that says "not liked" or carries an
    // error. The flow then leaves the local like as the user set it; the rollback belongs to the
    // case without an answer.
    void likeFlowLeavesAnsweredChangesAlone_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("liked") << QByteArray(R"({"liked":true})");
        QTest::newRow("not liked") << QByteArray(R"({"liked":false})");
        QTest::newRow("refused") << QByteArray(R"({"error":"Нужно войти"})");
    }
    void likeFlowLeavesAnsweredChangesAlone()
    {
        QFETCH(QByteArray, answer);
        LibraryHarness& app = start();
        _server->script("/api/favorites/toggle", HttpFixture::Answer::json(answer));
        const LikeFlow::Services services{app.player.get(), app.api.get(), app.downloads.get()};

        const Outcome result = QCoro::waitFor(LikeFlow::run(services, trackOf(u"t"_s), Control::TrackMenu));

        QCOMPARE(result, Outcome::Answered);
        QVERIFY(app.player->isFavorite(u"t"_s));
        // The toggle is the last request the server got. Its body must carry the track's details
        // and not just its id.
        const QJsonObject sent = QJsonDocument::fromJson(_server->requests().constLast().body).object();
        QCOMPARE(sent.value("track"_L1).toObject().value("title"_L1).toString(), u"Song"_s);
    }

    void controlObjectTellsTheNoticeWhileItLives()
    {
        LibraryHarness& app = start();
        FavoritesFake service(*_server);
        service.everyone = FavoritesFake::Reply::Silent;
        const LikeFlow::Services services{app.player.get(), app.api.get(), app.downloads.get()};
        LikeFlow shown(services);
        // Allocated by hand because the test deletes it while its request is still under way.
        auto* closed = new LikeFlow(services);
        QSignalSpy told(&shown, &LikeFlow::notice);

        shown.toggle(trackOf(u"a"_s));
        closed->toggle(trackOf(u"b"_s));
        delete closed; // the row went away before the failure
        // Both likes show at once, before the service has had a chance to fail.
        QVERIFY(app.player->isFavorite(u"a"_s) && app.player->isFavorite(u"b"_s));

        QTRY_COMPARE(told.count(), 1);
        QCOMPARE(told.first().first().toString(), LikeFlow::networkErrorNotice);
        // The two requests fail independently, so this one is waited for separately. Deleting the
        // control object silences its notice but doesn't stop its flow from taking the like back.
        QTRY_VERIFY(!app.player->isFavorite(u"b"_s));
        QVERIFY(!app.player->isFavorite(u"a"_s));
    }

    // Follows the number of list requests through a session: none for a guest, one at sign-in, a
    // second after signing out and in again, a third for a changed user name and a fourth for the
    // refresh button.
    void screenSyncsOncePerSignedInUser()
    {
        LibraryHarness& app = start();
        _server->script("/api/favorites", HttpFixture::Answer::json(favoritesAnswer({trackOf(u"s"_s)})));
        FavoritesModel model(app.player.get(), app.api.get(), app.downloads.get());
        const auto syncs = [this] { return _server->requestCount("/api/favorites"); };
        QCoreApplication::sendPostedEvents(); // a sync is started after the current frame
        QVERIFY(!model.loading());
        QCOMPARE(syncs(), 0); // a guest

        app.signIn(u"ann"_s);
        QTRY_COMPARE(syncs(), 1);
        QTRY_VERIFY(!model.loading());
        QCOMPARE(idsOf(app.player->favoriteTracks()), QStringList{u"s"_s});
        app.player->toggleFavorite(u"x"_s, trackOf(u"x"_s)); // the player announces: no new sync
        // Signing out clears the user state on both sides of the login change. These steps must
        // make the next sign-in count as new even though the name is the same.
        app.player->clearUserState();
        app.player->setLoggedIn(false);
        app.player->clearUserState();
        app.signIn(u"ann"_s);
        QTRY_COMPARE(syncs(), 2); // again after a sign-out, as the same user
        app.player->setLoggedIn(true, u"ann2"_s);
        QTRY_COMPARE(syncs(), 3); // a new user name
        QTRY_VERIFY(!model.loading());
        // The refresh button's sync comes after any other one asked for so far.
        model.refresh();
        // Loading is already true when refresh returns, before the event loop has run.
        QVERIFY(model.loading());
        QTRY_VERIFY(!model.loading());
        // An exact count at the end also exposes an extra sync that began after one of the waits
        // above had passed.
        QCOMPARE(syncs(), 4);
    }

    // Any answer from the service decides the likes, so an error with status 401 empties them. A
    // dropped connection decides nothing: the local like stays, and the refresh button reports the
    // failure.
    void syncOutcomes_data()
    {
        QTest::addColumn<HttpFixture::Answer>("answer");
        QTest::addColumn<QStringList>("favorites");
        QTest::addColumn<int>("notices"); // of the refresh button
        HttpFixture::Answer dropped;
        dropped.drop = true;
        QTest::newRow("the service's list")
            << HttpFixture::Answer::json(favoritesAnswer({trackOf(u"s"_s)})) << QStringList{u"s"_s} << 0;
        QTest::newRow("an error answer empties the likes")
            << HttpFixture::Answer::json(R"({"error":"Нужно войти"})", 401) << QStringList{} << 0;
        QTest::newRow("no answer keeps the likes") << dropped << QStringList{u"local"_s} << 1;
    }
    void syncOutcomes()
    {
        QFETCH(HttpFixture::Answer, answer);
        QFETCH(QStringList, favorites);
        QFETCH(int, notices);
        LibraryHarness& app = start();
        app.player->toggleFavorite(u"local"_s, trackOf(u"local"_s));
        _server->script("/api/favorites", answer);
        FavoritesModel model(app.player.get(), app.api.get(), app.downloads.get());
        QSignalSpy told(&model, &FavoritesModel::notice);
        app.signIn(u"ann"_s);

        // A sync that no button asked for stays silent even when it fails. The second call passes
        // true, as the refresh button does, so in the dropped row the single notice comes from it.
        QCoro::waitFor(model.syncFromApi(false));
        QCOMPARE(told.count(), 0);
        QCoro::waitFor(model.syncFromApi(true));

        QCOMPARE(idsOf(app.player->favoriteTracks()), favorites);
        QCOMPARE(told.count(), notices);
        if (notices)
            QCOMPARE(told.first().first().toString(),
                     u"Не удалось обновить избранное. Проверьте соединение."_s);
    }

    // One sync at a time: a refresh during a sync is answered by it, and an answer for the user
    // signed in before never replaces the likes of the one signed in now.
    void overlappingSyncs_data()
    {
        QTest::addColumn<bool>("otherUserMeanwhile");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("favorites");
        QTest::newRow("refreshes join the running sync") << false << 1 << QStringList{u"first"_s};
        QTest::newRow("a new user drops the old answer") << true << 2 << QStringList{u"second"_s};
    }
    void overlappingSyncs()
    {
        QFETCH(bool, otherUserMeanwhile);
        QFETCH(int, requests);
        QFETCH(QStringList, favorites);
        LibraryHarness& app = start();
        HttpFixture::Answer slow = HttpFixture::Answer::json(favoritesAnswer({trackOf(u"first"_s)}));
        // Long enough for the refreshes and the change of user to happen while the first sync is
        // still waiting for its answer.
        slow.delayMs = 300;
        _server->script("/api/favorites", slow);
        FavoritesModel model(app.player.get(), app.api.get(), app.downloads.get());
        app.signIn(u"ann"_s);
        // The first request must have reached the server before the script is replaced, or it
        // could be answered with "second" and the rows could no longer tell the two syncs apart.
        QTRY_COMPARE(_server->requestCount("/api/favorites"), 1);

        _server->script("/api/favorites", HttpFixture::Answer::json(favoritesAnswer({trackOf(u"second"_s)})));
        // Without a change of user both calls join the running sync, so one request is made and
        // "first" stands. With bob signed in, the answer meant for ann is dropped and a single
        // further sync brings "second", however many refreshes were asked for.
        model.refresh();
        model.refresh();
        if (otherUserMeanwhile)
            app.player->setLoggedIn(true, u"bob"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), 10'000);

        QCOMPARE(_server->requestCount("/api/favorites"), requests);
        QCOMPARE(idsOf(app.player->favoriteTracks()), favorites);
    }

    // The sync begun by the sign-in would fail silently. A refresh that joins it makes the failure
    // worth telling, and two joined refreshes still give one notice.
    void aFailedRefreshDuringASyncIsToldOnce()
    {
        LibraryHarness& app = start();
        HttpFixture::Answer dropped;
        dropped.drop = true;
        dropped.delayMs = 200;
        _server->script("/api/favorites", dropped);
        FavoritesModel model(app.player.get(), app.api.get(), app.downloads.get());
        QSignalSpy told(&model, &FavoritesModel::notice);
        app.signIn(u"ann"_s);
        // The sync starts a moment after the sign-in, so the test waits for it; the refreshes must
        // land inside the 200 ms before the connection drops.
        QTRY_VERIFY(model.loading());
        model.refresh();
        model.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), 10'000);
        QCOMPARE(told.count(), 1);
    }

    void playButtonsUseTheLikes()
    {
        LibraryHarness& app = start();
        QList<Track> likes;
        for (int i = 0; i < 20; ++i) {
            likes.append(trackOf(u"t%1"_s.arg(i)));
            app.player->toggleFavorite(likes.last().id(), likes.last());
        }
        FavoritesModel model(app.player.get(), app.api.get(), app.downloads.get());

        // Playing a row queues the whole list in its order and makes that row current. Valid rows
        // are 0 to 19 here, so 20 must leave the current index at 3.
        model.play(3);
        QCOMPARE(idsOf(app.player->queue()), idsOf(likes));
        QCOMPARE(app.player->currentIndex(), 3);
        model.play(20); // not a row: nothing changes
        QCOMPARE(app.player->currentIndex(), 3);

        model.playShuffled();
        QStringList queued = idsOf(app.player->queue());
        QCOMPARE(app.player->currentIndex(), 0);
        QVERIFY(queued != idsOf(likes)); // 20 tracks: the same order by chance is out of reach
        // Comparing sorted ids shows that the shuffle lost and repeated no track. The order is by
        // text, so t10 comes before t2, but the same holds on both sides. The likes themselves
        // must keep their order.
        std::sort(queued.begin(), queued.end());
        QStringList sorted = idsOf(likes);
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(queued, sorted);
        QCOMPARE(idsOf(app.player->favoriteTracks()), idsOf(likes));
    }

    // A like kept offline waits until a sync of the favourites screen sets off its replay. The
    // user is signed in before the model is created, so creating the model is enough to start that
    // sync.
    void syncStartsTheReplay()
    {
        LibraryHarness& app = start();
        app.signIn(u"ann"_s);
        app.download(trackOf(u"t"_s));
        // Puts the like straight into the pending list without touching the player's map. The
        // track is downloaded first, as offline likes in these tests belong to downloaded tracks.
        QVERIFY(app.downloads->keepOfflineLike(trackOf(u"t"_s), true));
        _server->script("/api/favorites", HttpFixture::Answer::json(R"({"favorites":[]})"));
        FavoritesFake service(*_server);
        FavoritesModel model(app.player.get(), app.api.get(), app.downloads.get());

        QTRY_COMPARE(app.downloads->pendingLikesCount(), 0);
        QCOMPARE(service.toggled, QStringList{u"t"_s});
        // The map shows the service's list as it was before the replay.
        QVERIFY(!app.player->isFavorite(u"t"_s));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because a class with Q_OBJECT defined in a source file needs it in the same translation
// unit.
QTEST_GUILESS_MAIN(TestFavorites)
#include "tst_favorites.moc"
