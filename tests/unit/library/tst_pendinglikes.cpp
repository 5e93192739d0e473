// The offline likes of downloaded tracks: how they are kept, stored, owned and replayed.

#include "LikesFake.h"
#include "LibraryHarness.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Reply = LikesFake::Reply;

// Replies, a hash with Reply values, is a column of the replay table, and QTest carries columns as
// QVariant. The macro makes Reply known to the meta-type system, and it has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Reply)

namespace {

// Only the id and the title vary, so a test can build the same track anew for the download and for
// the wish instead of keeping one around.
Track trackOf(const QString& id)
{
    return Track(id, u"Song "_s + id, u"Artist"_s, std::nullopt, u"/audio/a.mp3"_s, std::nullopt, 60);
}

using Wishes = QList<std::pair<QString, bool>>;
using Replies = QHash<QString, Reply>;

} // namespace

// A test builds its queue through withPending() or by hand, acts on likeService, and then compares
// the queue in memory with its text in the store. Another start() within a test stands for a
// restart. The helpers read through _app, so after a restart they report on the app just started.
class TestPendingLikes : public LibraryTestCase
{
    Q_OBJECT

    // Downloads the tracks and keeps the wishes as ann's.
    LibraryHarness& withPending(const QStringList& downloaded, const Wishes& wishes)
    {
        // The order matters: keepOfflineLike() refuses a guest and refuses a track that is not
        // downloaded, so the sign-in and the downloads come before the wishes.
        LibraryHarness& app = start();
        app.signIn(u"ann"_s);
        for (const QString& id : downloaded)
            app.download(trackOf(id));
        // QVERIFY fails with a bare return, which does not compile in a method returning a
        // reference. The lambda gives it a void function to leave; a failure is still recorded,
        // but the loop goes on.
        for (const auto& [id, wish] : wishes)
            [&] { QVERIFY(app.likeService->keepOfflineLike(trackOf(id), wish)); }();
        // Requests made while setting up are forgotten, so a test sees just what its own steps
        // send.
        _server->clearRequests();
        return app;
    }
    // The placeholder tells a key that was never written from one holding an empty text.
    QString stored(const char* key) const
    {
        return _app->store->getString(QString::fromLatin1(key)).value_or(u"<none>"_s);
    }
    // Asks about three fixed ids, so the answer comes in the order t1, t2, t3 whatever the queue's
    // own order is, and another id would not show up. Order is checked through stored().
    QStringList pendingIds() const
    {
        QStringList ids;
        for (const QString& id : {u"t1"_s, u"t2"_s, u"t3"_s}) {
            if (_app->likeService->hasPendingLike(id))
                ids.append(id);
        }
        return ids;
    }

private slots:
    void init()
    {
        setUp();
        answerUnscriptedWithBytes();
    }
    void cleanup() { tearDown(); }

    void onlyDownloadedTracksOfASignedInUserAreKept()
    {
        LibraryHarness& app = start();
        app.download(trackOf(u"t1"_s));
        QVERIFY(!app.likeService->keepOfflineLike(trackOf(u"t1"_s), true)); // a guest has no account

        app.signIn(u"ann"_s);
        // Made after the sign-in, so the counts below cover the wishes alone.
        QSignalSpy changes(app.likeService.get(), &LikeService::pendingLikesChanged);
        QVERIFY(!app.likeService->keepOfflineLike(trackOf(u"t9"_s), true)); // not downloaded
        QCOMPARE(changes.count(), 0);
        app.download(trackOf(u"t2"_s));
        // t1 was downloaded while nobody was signed in; what counts is who is signed in when the
        // wish is made.
        QVERIFY(app.likeService->keepOfflineLike(trackOf(u"t1"_s), true));
        QVERIFY(app.likeService->keepOfflineLike(trackOf(u"t2"_s), true));
        QVERIFY(app.likeService->keepOfflineLike(trackOf(u"t1"_s), false)); // keeps its place

        // One signal for each accepted wish, the changed one included: t1, t2, t1 again. The queue
        // has two entries, since the second wish for t1 replaced the first.
        QCOMPARE(changes.count(), 3);
        QCOMPARE(app.likeService->pendingLikesCount(), 2);
        QCOMPARE(stored("pendingLikes"), uR"({"t1":false,"t2":true})"_s);
        QCOMPARE(stored("pendingLikesUser"), u"ann"_s);

        // Read back in that order at the next start.
        LibraryHarness& again = start();
        QCOMPARE(again.likeService->pendingLikesCount(), 2);
        QCOMPARE(stored("pendingLikes"), uR"({"t1":false,"t2":true})"_s);
    }

    void storedValueIsReadAsAnObjectOnly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("pending");
        QTest::newRow("array") << uR"(["t1","t2"])"_s << QStringList{};
        QTest::newRow("not JSON") << u"t1=true"_s << QStringList{};
        // Stored as t2, t1, t3, but expected as t1, t2, t3, because pendingIds() answers in its
        // fixed order. A null or a text value still makes an entry.
        QTest::newRow("object in its own order")
            << uR"({"t2":true,"t1":"yes","t3":null})"_s << QStringList{u"t1"_s, u"t2"_s, u"t3"_s};
    }
    void storedValueIsReadAsAnObjectOnly()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, pending);
        {
            LibraryHarness& app = withPending({u"t1"_s, u"t2"_s, u"t3"_s}, {});
            app.store->setString(u"pendingLikes"_s, stored);
            // No wish went through the service here, so the test writes the owner next to the
            // value itself. The name must match the later sign-in for the entries to survive it.
            app.store->setString(u"pendingLikesUser"_s, u"ann"_s);
        }
        LibraryHarness& app = start();
        QCOMPARE(pendingIds(), pending);

        app.signIn(u"ann"_s);
        // A new wish makes the service write the whole queue again, which shows how it understood
        // the old text. In the object row t3 goes from null to true and stays third.
        QVERIFY(app.likeService->keepOfflineLike(trackOf(u"t3"_s), true));
        // Values other than true read as unlikes; the order is the stored one.
        const QString rewritten =
            pending.isEmpty() ? uR"({"t3":true})"_s : uR"({"t2":true,"t1":false,"t3":true})"_s;
        // The fetched column named stored hides the method of that name, hence this->.
        QCOMPARE(this->stored("pendingLikes"), rewritten);
    }

    void removeDropsThePendingLike()
    {
        LibraryHarness& app = withPending({u"t1"_s, u"t2"_s}, {{u"t1"_s, true}, {u"t2"_s, true}});
        // Deleting the download takes its wish along without any replay; the entry for t2 is
        // untouched.
        QCoro::waitFor(app.downloads->remove(u"t1"_s));
        QVERIFY(!app.likeService->hasPendingLike(u"t1"_s));
        QCOMPARE(stored("pendingLikes"), uR"({"t2":true})"_s);
    }

    // The toggled column lists the requests in the order the service got them. A request flips the
    // like rather than setting it, so a track whose state already matches the wish shows up twice.
    void replay_data()
    {
        QTest::addColumn<QStringList>("serviceLiked");
        QTest::addColumn<Wishes>("wishes");
        QTest::addColumn<QStringList>("deletedOnDisk");
        QTest::addColumn<Replies>("replies");
        QTest::addColumn<QStringList>("toggled");
        QTest::addColumn<QStringList>("stillPending");
        QTest::addColumn<QStringList>("endsLiked");
        const QStringList none;
        QTest::newRow("like") << none << Wishes{{u"t1"_s, true}} << none << Replies{} << QStringList{u"t1"_s}
                              << none << QStringList{u"t1"_s};
        // The first toggle removes the like that was there, the second brings it back, so t1 ends
        // liked as wished.
        QTest::newRow("service already liked it")
            << QStringList{u"t1"_s} << Wishes{{u"t1"_s, true}} << none << Replies{}
            << QStringList{u"t1"_s, u"t1"_s} << none << QStringList{u"t1"_s};
        QTest::newRow("unlike") << QStringList{u"t1"_s} << Wishes{{u"t1"_s, false}} << none << Replies{}
                                << QStringList{u"t1"_s} << none << none;
        // The mirror case: the first toggle likes t1 by accident, the second takes that back.
        QTest::newRow("service already unliked it") << none << Wishes{{u"t1"_s, false}} << none << Replies{}
                                                    << QStringList{u"t1"_s, u"t1"_s} << none << none;
        // t1 is neither sent nor left pending, and its loss does not keep t2 from being sent.
        QTest::newRow("download deleted and rescanned away")
            << none << Wishes{{u"t1"_s, true}, {u"t2"_s, true}} << QStringList{u"t1"_s} << Replies{}
            << QStringList{u"t2"_s} << none << QStringList{u"t2"_s};
        // t1 is done and leaves the queue. t2 is sent but refused, so it stays, and t3 stays
        // without having been tried. The refused toggle does not change the service's likes.
        QTest::newRow("an error answer stops the replay")
            << none << Wishes{{u"t1"_s, true}, {u"t2"_s, false}, {u"t3"_s, true}} << none
            << Replies{{u"t2"_s, Reply::Refuse}} << QStringList{u"t1"_s, u"t2"_s}
            << QStringList{u"t2"_s, u"t3"_s} << QStringList{u"t1"_s};
        QTest::newRow("no answer stops the replay")
            << none << Wishes{{u"t1"_s, true}, {u"t2"_s, true}, {u"t3"_s, true}} << none
            << Replies{{u"t2"_s, Reply::Silent}} << QStringList{u"t1"_s, u"t2"_s}
            << QStringList{u"t2"_s, u"t3"_s} << QStringList{u"t1"_s};
    }
    void replay()
    {
        QFETCH(QStringList, serviceLiked);
        QFETCH(Wishes, wishes);
        QFETCH(QStringList, deletedOnDisk);
        QFETCH(Replies, replies);
        QFETCH(QStringList, toggled);
        QFETCH(QStringList, stillPending);
        QFETCH(QStringList, endsLiked);
        LibraryHarness& app = withPending({u"t1"_s, u"t2"_s, u"t3"_s}, wishes);
        // The folders go behind the app's back, so the queue learns of it through the scan below
        // and not through remove().
        for (const QString& id : deletedOnDisk)
            QVERIFY(QDir(app.root() + u'/' + id).removeRecursively());
        QCoro::waitFor(app.downloads->scan());
        LikesFake service(*_server);
        service.liked = QSet<QString>(serviceLiked.cbegin(), serviceLiked.cend());
        service.replies = replies;
        // Made after the scan, so a change caused by the scan is not counted as one of the replay.
        QSignalSpy changes(app.likeService.get(), &LikeService::pendingLikesChanged);

        QCoro::waitFor(app.likeService->syncPendingLikes());

        QCOMPARE(service.toggled, toggled);
        QCOMPARE(pendingIds(), stillPending);
        // A QSet has no fixed order, so the ids are sorted before the comparison.
        QStringList liked = service.liked.values();
        liked.sort();
        QCOMPARE(liked, endsLiked);
        // One signal for the whole replay, however many entries it sent and also when it stopped
        // early.
        QCOMPARE(changes.count(), 1);
        // What is still pending is what the store holds.
        LibraryHarness& again = start();
        QCOMPARE(pendingIds(), stillPending);
        Q_UNUSED(again);
    }

    void nothingPendingSendsAndWritesNothing()
    {
        LibraryHarness& app = withPending({}, {});
        QSignalSpy changes(app.likeService.get(), &LikeService::pendingLikesChanged);
        QCoro::waitFor(app.likeService->syncPendingLikes());
        QVERIFY(_server->requests().isEmpty());
        QCOMPARE(changes.count(), 0);
        // The key is still missing; an empty object would mean that the replay wrote an empty
        // queue.
        QCOMPARE(stored("pendingLikes"), u"<none>"_s);
    }

    void overlappingReplaysSendEachEntryOnce()
    {
        LibraryHarness& app = withPending({u"t1"_s, u"t2"_s}, {{u"t1"_s, true}, {u"t2"_s, true}});
        LikesFake service(*_server, 100);

        // A QCoro task runs at once up to its first suspension, so the second call comes while the
        // first replay is under way. Two independent replays would send four toggles, and a
        // repeated toggle flips a like back.
        QCoro::Task<> first = app.likeService->syncPendingLikes();
        QCoro::Task<> second = app.likeService->syncPendingLikes();
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(first));

        QCOMPARE(service.toggled, (QStringList{u"t1"_s, u"t2"_s}));
        QCOMPARE(app.likeService->pendingLikesCount(), 0);
    }

    void aWishChangedDuringItsRequestStaysPending()
    {
        LibraryHarness& app = withPending({u"t1"_s}, {{u"t1"_s, true}});
        LikesFake service(*_server, 200);
        QCoro::Task<> replay = app.likeService->syncPendingLikes();
        // Runs the event loop until the service has the request, so the wish below changes after
        // the sending and before the replay is done.
        QTRY_COMPARE(service.toggled.size(), 1);
        QVERIFY(app.likeService->keepOfflineLike(trackOf(u"t1"_s), false));
        QCoro::waitFor(std::move(replay));

        // The answer settles the like that was sent, not the unlike that replaced it. Dropping the
        // entry on that answer would lose the newer wish.
        QVERIFY(app.likeService->hasPendingLike(u"t1"_s));
        QCOMPARE(stored("pendingLikes"), uR"({"t1":false})"_s);
    }

    // The entries outlive a sign-out and wait for their owner; a sign-in under another name
    // empties the queue.
    void likesBelongToTheUserWhoMadeThem_data()
    {
        QTest::addColumn<QString>("next"); // who signs in after ann signed out; empty: nobody
        QTest::addColumn<int>("pending");
        QTest::newRow("nobody") << QString() << 1;
        QTest::newRow("ann again") << u"ann"_s << 1;
        QTest::newRow("bob") << u"bob"_s << 0;
    }
    void likesBelongToTheUserWhoMadeThem()
    {
        QFETCH(QString, next);
        QFETCH(int, pending);
        LibraryHarness& app = withPending({u"t1"_s}, {{u"t1"_s, true}});
        LikesFake service(*_server);
        app.player->session()->clearUserState();
        app.player->session()->setLoggedIn(false);

        // Signed out, nothing goes to the service.
        QCoro::waitFor(app.likeService->syncPendingLikes());
        QVERIFY(service.toggled.isEmpty());
        // Signing out neither sends nor drops the entry.
        QCOMPARE(app.likeService->pendingLikesCount(), 1);

        if (!next.isEmpty()) {
            app.player->session()->clearUserState();
            app.signIn(next);
        }
        QCOMPARE(app.likeService->pendingLikesCount(), pending);
        // Also after a restart, whoever the saved player state names.
        app.player->flushPendingSave();
        LibraryHarness& again = start();
        // The saved login may come back only after start() returns, so the test waits for it
        // before looking at the queue.
        QTRY_COMPARE(again.player->session()->isLoggedIn(), !next.isEmpty());
        QCOMPARE(again.likeService->pendingLikesCount(), pending);
        QCoro::waitFor(again.likeService->syncPendingLikes());
        // The same fake has listened since before the sign-out, so this covers both runs. With
        // nobody signed in the entry is still pending but not sent; for ann it goes out once.
        QCOMPARE(service.toggled, next == u"ann"_s ? QStringList{u"t1"_s} : QStringList{});
    }

    void likesOfAnotherUserAreDroppedAtStart()
    {
        {
            LibraryHarness& app = withPending({u"t1"_s}, {{u"t1"_s, true}});
            // Another user's name in the saved player state (as after a sign-in the queue missed).
            app.store->setString(u"pendingLikesUser"_s, u"zoe"_s);
        }
        LibraryHarness& app = start();
        QTRY_VERIFY(app.player->session()->isLoggedIn());
        // The restart signs ann in again while the owner stored beside the entry is zoe, so the
        // entry is dropped rather than replayed on ann's account.
        QCOMPARE(app.likeService->pendingLikesCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPendingLikes)
#include "tst_pendinglikes.moc"
