// The like service: the toggle and its revert, the like flow of every control, and the one sync
// with the service that the favourites list and the import use.

#include "LibraryHarness.h"
#include "LikesFake.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Control = LikeService::Control;
using Outcome = LikeService::Outcome;

// Lets QVariant carry an answer, which syncOutcomes_data needs for its column of this type. The
// macro has to stand outside any namespace and before that use.
Q_DECLARE_METATYPE(HttpFixture::Answer)

namespace {

// Apart from id and title the details are fixed. Two calls with one id and different titles give
// two records of the same track, and the title then tells which of them was kept.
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

// Builds the body of a favourites answer: an object whose "favorites" array holds the tracks in
// the given order.
QByteArray favoritesAnswer(const QList<Track>& tracks)
{
    QList<OrderedJsonObject> list;
    for (const Track& track : tracks)
        list.append(track.toJson());
    return OrderedJsonObject().insert(u"favorites"_s, list).toJson();
}

} // namespace

// init and cleanup surround every test, so a test starts with its own harness and scripted server.
// Tests script an answer for a path, act through the like service, then read the likes, the
// requests received and the notices. The answers arrive through the event loop, so results are
// awaited with QCoro::waitFor or the QTRY macros; a plain check right after a call sees the state
// before the answer.
class TestLikeService : public LibraryTestCase
{
    Q_OBJECT

    std::optional<QJsonObject> savedState() const
    {
        // Nothing stored gives nullopt. Text that is not a JSON object gives an empty object
        // instead, so the tests' checks on the favourites in it fail.
        const auto text = _app->store->getString(u"sonvira.player.v4"_s);
        return text ? std::optional(QJsonDocument::fromJson(text->toUtf8()).object()) : std::nullopt;
    }
    Likes& likes() { return _app->shared.likes; }

private slots:
    void init()
    {
        setUp();
        answerUnscriptedWithBytes();
    }
    void cleanup() { tearDown(); }

    // The rows go down in order of preference: the current track's record wins over a queued one,
    // and that over the one the control passes. Every row but the last passes a control's track
    // too, so the title stored shows which source was used.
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
        // Another track comes first and is played, so in the "queued" row the wanted id is in the
        // queue without being the current track.
        QList<Track> queue{trackOf(u"other"_s)};
        if (queued)
            queue.append(trackOf(u"t"_s, u"Queued"_s));
        app.player->playList(queue, 0);
        if (current) // the same id, another record: as a track whose details changed
            app.player->playList({trackOf(u"t"_s, u"Current"_s), trackOf(u"t"_s, u"Queued"_s)}, 0);
        QSignalSpy toggled(&likes(), &Likes::toggled);

        // True is returned in the last row too, where no record is found and nothing can be
        // stored: the result and the signal tell of the toggle, not of a stored track.
        QVERIFY(app.likeService->toggleFavorite(u"t"_s, fromControl ? trackOf(u"t"_s, u"Control"_s) : Track()));

        QCOMPARE(toggled.count(), 1);
        QCOMPARE(likes().contains(u"t"_s), !kept.isEmpty());
        if (!kept.isEmpty())
            QCOMPARE(likes().tracks().constLast().title(), kept);
    }

    void favouritesKeepTheirOrder()
    {
        LibraryHarness& app = start();
        QSignalSpy toggled(&likes(), &Likes::toggled);
        // An empty id is refused: the result is false, nothing is stored and no listener is told.
        QVERIFY(!app.likeService->toggleFavorite(QString(), trackOf(QString())));
        QVERIFY(!app.player->likes()->contains(QString()));
        QCOMPARE(toggled.count(), 0);

        for (const QString& id : {u"a"_s, u"b"_s, u"c"_s})
            app.likeService->toggleFavorite(id, trackOf(id));
        // The second toggle of the same id takes the like away and returns false; no track is
        // needed for that. The list goes from a, b, c to b, c.
        QVERIFY(!app.likeService->toggleFavorite(u"a"_s));
        // The reverts then give b, c, a; the same order with b's new title; and b, a once c is
        // taken out. The last call, with an empty id, changes nothing.
        app.likeService->revertFavorite(u"a"_s, true, trackOf(u"a"_s));             // comes back at the end
        app.likeService->revertFavorite(u"b"_s, true, trackOf(u"b"_s, u"Newer"_s)); // keeps its place
        app.likeService->revertFavorite(u"c"_s, false, trackOf(u"c"_s));
        app.likeService->revertFavorite(QString(), true, trackOf(QString()));

        QCOMPARE(idsOf(app.player->likes()->tracks()), (QStringList{u"b"_s, u"a"_s}));
        QCOMPARE(app.player->likes()->tracks().constFirst().title(), u"Newer"_s);
        QVERIFY(app.player->likes()->contains(u"a"_s) && app.player->likes()->contains(u"b"_s));
        // Three likes and one unlike.
        QCOMPARE(toggled.count(), 4); // revertFavorite tells no listener

        // Saving is put off, so it has to be forced before the stored state is read.
        app.player->flushPendingSave();
        const QJsonArray saved = savedState()->value("favorites"_L1).toArray();
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(1).toObject().value("id"_L1).toString(), u"a"_s);
    }

    // The service's list replaces the likes, and the saved record follows it.
    void syncReplacesTheLikesAndSavesThem()
    {
        LibraryHarness& app = start();
        app.likeService->toggleFavorite(u"local"_s, trackOf(u"local"_s));
        // Writes the local like first, so the stored record has something that the sync must
        // replace.
        app.player->flushPendingSave();
        QSignalSpy changes(app.player->likes(), &Likes::changed);
        QSignalSpy toggled(&likes(), &Likes::toggled);

        // Covers a duplicate and an empty id in one list: x comes twice and keeps its first place
        // with its last title, and the track without an id is dropped. Four entries give x, y, and
        // "local" is gone.
        app.likeService->syncFavorites(
            {trackOf(u"x"_s, u"Old"_s), trackOf(QString()), trackOf(u"y"_s), trackOf(u"x"_s, u"New"_s)});

        QCOMPARE(idsOf(app.player->likes()->tracks()), (QStringList{u"x"_s, u"y"_s}));
        QCOMPARE(app.player->likes()->tracks().constFirst().title(), u"New"_s);
        // The whole replacement is one change, however many tracks it holds. It is no toggle, so
        // listeners that react to a user's like stay quiet.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(toggled.count(), 0);
        app.player->flushPendingSave();
        const QJsonArray saved = savedState()->value("favorites"_L1).toArray();
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(0).toObject().value("title"_L1).toString(), u"New"_s);
        QCOMPARE(saved.at(1).toObject().value("id"_L1).toString(), u"y"_s);
    }

    void listenersHearEachToggleInOrder()
    {
        LibraryHarness& app = start();
        QStringList heard;
        // The connections end with this object. It is declared after the list the lambdas write
        // to, so it is destroyed first and no lambda can outlive the list.
        QObject context;
        const auto first = connect(app.player->likes(), &Likes::toggled, &context, [&heard] { heard.append(u"first"_s); });
        connect(app.player->likes(), &Likes::toggled, &context, [&heard] { heard.append(u"second"_s); });
        app.likeService->toggleFavorite(u"a"_s);
        disconnect(first);
        // After the disconnect this toggle adds one entry, where the first added two.
        app.likeService->toggleFavorite(u"a"_s);
        QCOMPARE(heard, (QStringList{u"first"_s, u"second"_s, u"second"_s}));
    }

    // The service never answers in these rows, so they show what a control does with a like that
    // could not be sent. "viewShown" is whether the asking view still exists, "likedAfter" whether
    // the like stays and "pending" how many likes wait for a replay.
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
        // KeptOffline is the outcome that leaves both the like and a pending entry; it needs the
        // track to be downloaded.
        QTest::newRow("downloads row")
            << Control::DownloadsRow << true << true << Outcome::KeptOffline << true << 1;
        // With the download gone the like stays on but nothing is kept for later, unlike the rows
        // around it.
        QTest::newRow("downloads row, download gone")
            << Control::DownloadsRow << false << true << Outcome::Unchanged << true << 0;
        QTest::newRow("player details, downloaded")
            << Control::PlayerDetails << true << false << Outcome::KeptOffline << true << 1;
        QTest::newRow("player details")
            << Control::PlayerDetails << false << false << Outcome::Reverted << false << 0;
        QTest::newRow("options sheet, downloaded")
            << Control::OptionsSheet << true << false << Outcome::KeptOffline << true << 1;
        // Without a download the sheet's like is undone and the outcome is Unsaved although the
        // view is gone, where the track menu gives Reverted.
        QTest::newRow("options sheet, closed before the failure")
            << Control::OptionsSheet << false << false << Outcome::Unsaved << false << 0;
        // For the track menu the view decides the outcome and not the like, which is undone in
        // both rows.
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
        LikesFake service(*_server);
        // No reply at all is what sets off the failure handling; a refusal would count as an
        // answer, as likeFlowLeavesAnsweredChangesAlone shows.
        service.everyone = LikesFake::Reply::Silent;
        // Lives until the end of the test, so the guarded pointer stays set while the flow waits.
        // The rows without a view pass a null pointer, as if it had been closed already.
        QObject view;

        // A search result's track: neither current, queued nor liked.
        const Outcome result = QCoro::waitFor(
            app.likeService->run(track, control, viewShown ? QPointer<QObject>(&view) : QPointer<QObject>()));

        QCOMPARE(result, outcome);
        QCOMPARE(likes().contains(u"t"_s), likedAfter);
        QCOMPARE(app.likeService->pendingLikesCount(), pending);
        // The id was sent once: neither undoing the like nor keeping it offline sends a second
        // toggle.
        QCOMPARE(service.toggled, QStringList{u"t"_s});
    }

    // Any answer ends the flow, even one that says "not liked" or reports an error: the local like
    // is left as the user made it.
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
        const Outcome result = QCoro::waitFor(app.likeService->run(trackOf(u"t"_s), Control::TrackMenu));

        QCOMPARE(result, Outcome::Answered);
        QVERIFY(likes().contains(u"t"_s));
        // The body carries the track's details and not just its id. The toggle has to be the last
        // request for this check to read the right one.
        const QJsonObject sent = QJsonDocument::fromJson(_server->requests().constLast().body).object();
        QCOMPARE(sent.value("track"_L1).toObject().value("title"_L1).toString(), u"Song"_s);
    }

    // Two toggles fail, one from a view that lives and one from a view that is deleted. Both likes
    // are undone, and the notice carries the living view as its first argument.
    void theNoticeGoesToTheAskingViewWhileItLives()
    {
        LibraryHarness& app = start();
        LikesFake service(*_server);
        service.everyone = LikesFake::Reply::Silent;
        QObject shown;
        // On the heap, so that the test can delete it while its toggle is still waiting for an
        // answer.
        auto* closed = new QObject;
        QSignalSpy told(app.likeService.get(), &LikeService::notice);

        app.likeService->toggle(trackOf(u"a"_s), Control::TrackMenu, &shown);
        app.likeService->toggle(trackOf(u"b"_s), Control::TrackMenu, closed);
        delete closed; // the row went away before the failure
        // The likes show at once, before the service has replied.
        QVERIFY(likes().contains(u"a"_s) && likes().contains(u"b"_s));

        QTRY_COMPARE(told.count(), 1);
        QCOMPARE(told.first().at(0).value<QObject*>(), &shown);
        QCOMPARE(told.first().at(1).toString(), u"Ошибка сети — изменение не сохранено"_s);
        // Awaited separately, since the two failures need not arrive together.
        QTRY_VERIFY(!likes().contains(u"b"_s));
        QVERIFY(!likes().contains(u"a"_s));
    }

    // Counts the requests for the list through a session's changes: none for a guest, one for the
    // sign-in, a second after signing out and in again, a third for another user name and a fourth
    // for the refresh button.
    void syncsOncePerSignedInUser()
    {
        LibraryHarness& app = start();
        _server->script("/api/favorites", HttpFixture::Answer::json(favoritesAnswer({trackOf(u"s"_s)})));
        LikeService& service = *app.likeService;
        const auto syncs = [this] { return _server->requestCount("/api/favorites"); };
        // Delivering the posted events gives a sync started for a guest the chance to show;
        // without it the count of zero would prove nothing.
        QCoreApplication::sendPostedEvents(); // a sync is started after the current frame
        QVERIFY(!service.syncing());
        QCOMPARE(syncs(), 0); // a guest

        app.signIn(u"ann"_s);
        QTRY_COMPARE(syncs(), 1);
        // The request is counted before its answer has been handled, so the end of the sync is
        // awaited before the likes are read.
        QTRY_VERIFY(!service.syncing());
        QCOMPARE(idsOf(likes().tracks()), QStringList{u"s"_s});
        service.toggleFavorite(u"x"_s, trackOf(u"x"_s)); // a like changes no user: no new sync
        // The user state is cleared both before and after the sign-out, yet these changes and the
        // new sign-in together may cause just one more request.
        app.player->session()->clearUserState();
        app.player->session()->setLoggedIn(false);
        app.player->session()->clearUserState();
        app.signIn(u"ann"_s);
        QTRY_COMPARE(syncs(), 2); // again after a sign-out, as the same user
        app.player->session()->setLoggedIn(true, u"ann2"_s);
        QTRY_COMPARE(syncs(), 3); // a new user name
        QTRY_VERIFY(!service.syncing());
        // The refresh button's sync comes after any other one asked for so far.
        service.refresh(nullptr);
        // The refresh counts as a running sync as soon as the call returns, so a view can show it
        // without waiting for the event loop.
        QVERIFY(service.syncing());
        QTRY_VERIFY(!service.syncing());
        QCOMPARE(syncs(), 4);
    }

    // The error answer and the missing answer differ on purpose: a 401 with an error body is still
    // an answer and leaves an empty list, while a dropped connection tells nothing about the list,
    // so the likes stay.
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
        // A like made before the sign-in, so the rows can tell a replaced list from one that was
        // kept.
        app.likeService->toggleFavorite(u"local"_s, trackOf(u"local"_s));
        _server->script("/api/favorites", answer);
        QSignalSpy told(app.likeService.get(), &LikeService::notice);
        QObject favoritesView;
        app.signIn(u"ann"_s);

        // Without a view a failed sync is silent, so no notice may have come by now even in the
        // dropped row. The second call passes a view and is the one that reports the failure.
        QCoro::waitFor(app.likeService->syncFromService());
        QCOMPARE(told.count(), 0);
        QCoro::waitFor(app.likeService->syncFromService(&favoritesView));

        // Checked after two syncs: repeating one gives the same list and adds no duplicates.
        QCOMPARE(idsOf(likes().tracks()), favorites);
        QCOMPARE(told.count(), notices);
        if (notices) {
            QCOMPARE(told.first().at(0).value<QObject*>(), &favoritesView);
            QCOMPARE(told.first().at(1).toString(), u"Не удалось обновить избранное. Проверьте соединение."_s);
        }
    }

    // One sync at a time, whoever asks (the favourites list, the import, a sign-in): a sync asked for
    // during a sync is answered by it, and an answer for the user signed in before never replaces the
    // likes of the one signed in now.
    void overlappingSyncs_data()
    {
        QTest::addColumn<QString>("meanwhile"); // who is signed in when the first answer comes
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("favorites");
        // Ann stays signed in: one request serves the sign-in, the refresh and the import. "local"
        // was liked while it ran, so it is added after the service's "first".
        QTest::newRow("refreshes join the running sync, the like made meanwhile stays")
            << u"ann"_s << 1 << QStringList{u"first"_s, u"local"_s};
        // Ann's answer is thrown away and a second request fetches bob's list. "local" goes too,
        // because it was made before bob's own sync began.
        QTest::newRow("a new user drops the old answer") << u"bob"_s << 2 << QStringList{u"second"_s};
        // A guest has nothing to fetch, so no second request follows. "first" is dropped and the
        // local like is left alone.
        QTest::newRow("a sign-out drops the answer") << QString() << 1 << QStringList{u"local"_s};
    }
    void overlappingSyncs()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, requests);
        QFETCH(QStringList, favorites);
        LibraryHarness& app = start();
        // The delay keeps the first sync running while the like, the refresh, the import's call
        // and the change of user all happen.
        HttpFixture::Answer slow = HttpFixture::Answer::json(favoritesAnswer({trackOf(u"first"_s)}));
        slow.delayMs = 300;
        _server->script("/api/favorites", slow);
        app.signIn(u"ann"_s);
        // The request has to reach the server before the path is given its next answer below, or
        // ann's sync would get "second".
        QTRY_COMPARE(_server->requestCount("/api/favorites"), 1);
        app.likeService->toggleFavorite(u"local"_s, trackOf(u"local"_s));

        // A different list from here on, so "second" among the likes shows that another request
        // was made.
        _server->script("/api/favorites", HttpFixture::Answer::json(favoritesAnswer({trackOf(u"second"_s)})));
        app.likeService->refresh(nullptr);
        // A QCoro task starts running when it is called, so this asks while the first sync is
        // still under way. The task is kept and awaited after the change of user.
        QCoro::Task<> joined = app.likeService->syncFromService(); // as the import asks
        if (meanwhile.isEmpty())
            app.player->session()->setLoggedIn(false);
        else if (meanwhile != u"ann"_s)
            app.player->session()->setLoggedIn(true, meanwhile);
        // The task can be moved but not copied, so it is handed over.
        QCoro::waitFor(std::move(joined)); // ends with the running sync
        // In bob's row this also means that the wait covered the follow-up request and not just
        // ann's.
        QVERIFY(!app.likeService->syncing());

        QCOMPARE(_server->requestCount("/api/favorites"), requests);
        QCOMPARE(idsOf(likes().tracks()), favorites);
    }

    // The service's answer may predate a like or an unlike made here while it was on the way: that
    // change stays, the rest of the list is the service's.
    void aLikeChangedDuringASyncOutlivesItsAnswer_data()
    {
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QStringList>("favorites");
        // "new" is missing from the answer of s1, s2 and goes at its end.
        QTest::newRow("a like") << u"new"_s << QStringList{u"s1"_s, u"s2"_s, u"new"_s};
        // s1 is in the answer but was unliked on the way, so it is left out and s2 remains.
        QTest::newRow("an unlike") << u"s1"_s << QStringList{u"s2"_s};
    }
    void aLikeChangedDuringASyncOutlivesItsAnswer()
    {
        QFETCH(QString, changed);
        QFETCH(QStringList, favorites);
        LibraryHarness& app = start();
        // Liked before the sync, so the same toggle further down is an unlike for s1 and a like
        // for "new".
        app.likeService->toggleFavorite(u"s1"_s, trackOf(u"s1"_s));
        HttpFixture::Answer slow = HttpFixture::Answer::json(favoritesAnswer({trackOf(u"s1"_s), trackOf(u"s2"_s)}));
        slow.delayMs = 300;
        _server->script("/api/favorites", slow);
        app.signIn(u"ann"_s);
        QTRY_COMPARE(_server->requestCount("/api/favorites"), 1);
        QVERIFY(app.likeService->syncing());
        // Has to come while the request is out: a change made before it would simply be replaced
        // by the answer.
        app.likeService->toggleFavorite(changed, trackOf(changed));

        QTRY_VERIFY(!app.likeService->syncing());
        QCOMPARE(idsOf(likes().tracks()), favorites);
        // The next sync's answer is the service's list again.
        _server->script("/api/favorites", HttpFixture::Answer::json(favoritesAnswer({trackOf(u"s2"_s)})));
        // The local change is protected for the one sync it overlapped. This list no longer holds
        // "new", and neither do the likes afterwards.
        QCoro::waitFor(app.likeService->syncFromService());
        QCOMPARE(idsOf(likes().tracks()), QStringList{u"s2"_s});
    }

    // The sign-in's sync has no view to tell. Two refreshes join it for the same view, and when it
    // fails that view gets one notice and not two.
    void aFailedRefreshDuringASyncIsToldOnce()
    {
        LibraryHarness& app = start();
        HttpFixture::Answer dropped;
        dropped.drop = true;
        // Holds the failure back until both refreshes have joined.
        dropped.delayMs = 200;
        _server->script("/api/favorites", dropped);
        QSignalSpy told(app.likeService.get(), &LikeService::notice);
        QObject favoritesView;
        app.signIn(u"ann"_s);
        QTRY_VERIFY(app.likeService->syncing());
        app.likeService->refresh(&favoritesView);
        app.likeService->refresh(&favoritesView);
        // Allows 10 seconds where QTRY_VERIFY waits for 5, as the connection has to fail first.
        QTRY_VERIFY_WITH_TIMEOUT(!app.likeService->syncing(), 10'000);
        QCOMPARE(told.count(), 1);
    }

    void playButtonsUseTheLikes()
    {
        LibraryHarness& app = start();
        QList<Track> liked;
        for (int i = 0; i < 20; ++i) {
            liked.append(trackOf(u"t%1"_s.arg(i)));
            app.likeService->toggleFavorite(liked.last().id(), liked.last());
        }

        // The whole list becomes the queue, in the order of the likes, and the argument is the row
        // to start from.
        app.player->playFavorites(3);
        QCOMPARE(idsOf(app.player->queue()), idsOf(liked));
        QCOMPARE(app.player->currentIndex(), 3);
        // The rows are 0 to 19, so 20 is the first one past the end.
        app.player->playFavorites(20); // not a row: nothing changes
        QCOMPARE(app.player->currentIndex(), 3);

        app.player->shuffleFavorites();
        QStringList queued = idsOf(app.player->queue());
        QCOMPARE(app.player->currentIndex(), 0);
        QVERIFY(queued != idsOf(liked)); // 20 tracks: the same order by chance is out of reach
        // Sorting both sides shows that the shuffle lost and doubled nothing. The order is that of
        // text, with t10 before t2, which is fine as both lists use it.
        std::sort(queued.begin(), queued.end());
        QStringList sorted = idsOf(liked);
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(queued, sorted);
        // The shuffle applies to the queue; the favourites keep their own order.
        QCOMPARE(idsOf(likes().tracks()), idsOf(liked));
    }

    void syncStartsTheReplay()
    {
        LibraryHarness& app = start();
        app.signIn(u"ann"_s);
        app.download(trackOf(u"t"_s));
        // Otherwise the call below would join that sync and get its answer instead of the one
        // scripted here.
        QTRY_VERIFY(!app.likeService->syncing()); // the sign-in's own sync
        // The track was downloaded above, as the flow's table has it for a like that is kept
        // offline.
        QVERIFY(app.likeService->keepOfflineLike(trackOf(u"t"_s), true));
        // An empty list, so the like on show at the end cannot have come from the service.
        _server->script("/api/favorites", HttpFixture::Answer::json(R"({"favorites":[]})"));
        LikesFake service(*_server);
        QSignalSpy replayed(app.likeService.get(), &LikeService::replayEnded);

        QCoro::waitFor(app.likeService->syncFromService());

        // The sync's task can end before the replay it started, so the signal is awaited and not
        // just read.
        QTRY_COMPARE(replayed.count(), 1);
        QCOMPARE(app.likeService->pendingLikesCount(), 0);
        QCOMPARE(service.toggled, QStringList{u"t"_s});
        // The likes show the service's list as it was before the replay.
        QVERIFY(!likes().contains(u"t"_s));
    }
};

QTEST_GUILESS_MAIN(TestLikeService)
#include "tst_likeservice.moc"
