/*
 * Checks the friends models by scripting the JSON that a local HTTP server returns and comparing
 * the rows, texts and signals that follow, as well as the requests the server recorded. Each test
 * scripts its answers before the model sends anything, hands the model the client's API object,
 * then loads or acts and waits for the asynchronous result. The tests separate three outcomes: a
 * usable answer, a refusal with an error text, and a failure without a usable answer. The client,
 * with its store and session, is rebuilt for every test and row.
 */
#include "ClientHarness.h"
#include "FixtureTestCase.h"
#include "ui/social/FriendRequestsModel.h"
#include "ui/social/FriendsModel.h"
#include "ui/social/PublicProfileModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Lets a whole scripted answer be a column of the publicProfile table.
Q_DECLARE_METATYPE(HttpFixture::Answer)

using namespace Qt::StringLiterals;

// The friends tab, its requests sheet and a friend's public profile against a scripted service.
class TestFriendsModels : public FixtureTestCase
{
    Q_OBJECT

    std::unique_ptr<ClientHarness> _client;

    // The answer stays in force for later requests to this path until another script replaces it,
    // so a test can reload without scripting again.
    void scriptFriends(const QByteArray& body)
    {
        _server->script("/api/friends", HttpFixture::Answer::json(body));
    }
    // A failure without a usable answer (a dropped connection would be sent again by the network
    // stack, which would blur the request counts).
    static HttpFixture::Answer unusable()
    {
        // The body is not JSON, so there is no error text to take from it, unlike a refusal that
        // carries an "error" field.
        HttpFixture::Answer answer;
        answer.status = 502;
        answer.body = "<html>bad gateway</html>";
        return answer;
    }
    static QString row(const UserListModel* list, int index, UserListModel::Role role)
    {
        return list->data(list->index(index), role).toString();
    }

private slots:
    void init()
    {
        // setUp() has to come first: the client below needs the directory and the server of the
        // base class.
        setUp();
        _client = std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(),
                                                  ClientHarness::Setup{});
        _client->signIn();
    }
    void cleanup()
    {
        // The client uses the directory and the server, so it goes before tearDown().
        _client.reset();
        tearDown();
    }

    void countText_data()
    {
        QTest::addColumn<int>("friends");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << 0 << u"Пока никого"_s;
        // The last two digits decide first: 11 to 14 take "друзей", so 112 does although it ends
        // in 2. Otherwise the last digit decides: 1 gives "друг" (21, 101), 2 to 4 give "друга"
        // (22, 104), the rest "друзей". Zero has a text of its own without a number.
        for (const auto& [n, word] : std::initializer_list<std::pair<int, const char*>>{{1, "друг"},
                                                                                        {2, "друга"},
                                                                                        {4, "друга"},
                                                                                        {5, "друзей"},
                                                                                        {11, "друзей"},
                                                                                        {12, "друзей"},
                                                                                        {14, "друзей"},
                                                                                        {21, "друг"},
                                                                                        {22, "друга"},
                                                                                        {101, "друг"},
                                                                                        {104, "друга"},
                                                                                        {111, "друзей"},
                                                                                        {112, "друзей"}})
            QTest::newRow(qPrintable(QString::number(n)))
                << n << QString::number(n) + u' ' + QString::fromUtf8(word);
    }
    void countText()
    {
        QFETCH(int, friends);
        QFETCH(QString, shown);
        QCOMPARE(FriendsModel::countText(friends), shown);
    }

    // One model goes through four loads: new lists, the same lists, an unusable answer and a
    // refusal. The last two differ: a failure keeps the rows, while a readable refusal empties
    // them.
    void loadingFillsTheListsAndAFailureKeepsThem()
    {
        scriptFriends(
            R"({"friends": [{"username": "bob", "display_name": "Боб", "avatar_url": "/media/b.png"},
                                      {"username": "eve", "display_name": ""}, {"display_name": "no name"}],
                          "incoming": [{"username": "kim"}], "outgoing": []})");
        FriendsModel m;
        // Checks the model's indexes and change signals during every load below and fails the test
        // if they do not agree.
        QAbstractItemModelTester tester(m.friends());
        m.setApi(_client->api.get());
        QSignalSpy counted(&m, &FriendsModel::countTextChanged);
        QCoro::waitFor(m.reload());
        QVERIFY(!m.loading());
        QCOMPARE(m.friends()->count(), 2); // an entry without a user name is left out
        QCOMPARE(m.countText(), u"2 друга"_s);
        QCOMPARE(counted.count(), 1);
        QCOMPARE(row(m.friends(), 0, UserListModel::ShownNameRole), u"Боб"_s);
        QCOMPARE(row(m.friends(), 0, UserListModel::AvatarRole), u"/media/b.png"_s);
        // "eve" has an empty display name, so the user name is shown instead, and the initial is
        // its first letter in upper case.
        QCOMPARE(row(m.friends(), 1, UserListModel::ShownNameRole), u"eve"_s);
        QCOMPARE(row(m.friends(), 1, UserListModel::InitialRole), u"E"_s);
        QCOMPARE(m.incoming()->count(), 1);

        // The same answer again leaves the rows as they are (the tab reloads whenever it is shown).
        QSignalSpy reset(m.friends(), &QAbstractItemModel::modelReset);
        QCoro::waitFor(m.reload());
        QCOMPARE(reset.count(), 0);

        _server->script("/api/friends", unusable());
        QCoro::waitFor(m.reload());
        QVERIFY(!m.loading());
        QCOMPARE(m.friends()->count(), 2);
        QCOMPARE(m.incoming()->count(), 1);

        scriptFriends(R"({"error": "Нет сессии"})"); // a refusal has no lists: both empty
        QCoro::waitFor(m.reload());
        QCOMPARE(m.friends()->count(), 0);
        QCOMPARE(m.incoming()->count(), 0);
        QCOMPARE(m.countText(), u"Пока никого"_s);
    }

    // The model has loaded nothing before remove(), so the row for "bob" can only come from the
    // reload that follows the refused removal.
    void removingSendsAtOnceAndReloadsEvenWhenRefused()
    {
        scriptFriends(R"({"friends": [{"username": "bob"}], "incoming": []})");
        _server->script("/api/friends/remove", HttpFixture::Answer::json(R"({"error": "Не друзья"})"));
        FriendsModel m;
        m.setApi(_client->api.get());
        m.remove(u"bob"_s);
        // remove() returns before any answer has come, so both the request and the rows have to be
        // waited for.
        QTRY_COMPARE(_server->requestCount("/api/friends"), 1);
        QTRY_COMPARE(m.friends()->count(), 1);
        // The first recorded request is the removal, which also shows that setApi() alone sends
        // nothing.
        QCOMPARE(_server->requests().first().body, QByteArray(R"({"username":"bob"})"));
    }

    void sheetActionsShowTheirTextAndReload_data()
    {
        // Apart from "send", the action is the name of the method to invoke. Accept and decline
        // share a path and differ only in the flag, and withdrawing a request uses the same path
        // as removing a friend. Bodies are compared byte for byte, so the order of the keys
        // matters.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("send") << u"send"_s << QByteArray("/api/friends/request")
                              << QByteArray(R"({"username":"kim"})") << u"Заявка отправлена: kim"_s;
        QTest::newRow("accept") << u"accept"_s << QByteArray("/api/friends/respond")
                                << QByteArray(R"({"username":"kim","accept":true})") << u"Теперь вы друзья"_s;
        QTest::newRow("decline") << u"decline"_s << QByteArray("/api/friends/respond")
                                 << QByteArray(R"({"username":"kim","accept":false})")
                                 << u"Заявка отклонена"_s;
        QTest::newRow("withdraw") << u"withdraw"_s << QByteArray("/api/friends/remove")
                                  << QByteArray(R"({"username":"kim"})") << u"Заявка отменена"_s;
    }
    void sheetActionsShowTheirTextAndReload()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        scriptFriends(
            R"({"friends": [], "incoming": [{"username": "kim"}], "outgoing": [{"username": "lee"}]})");
        _server->script(path, HttpFixture::Answer::json(R"({"ok": true})"));
        FriendRequestsModel m;
        m.setApi(_client->api.get());
        QSignalSpy friendsChanged(&m, &FriendRequestsModel::friendsChanged);
        // send() is called directly because its result tells whether the name was usable, and the
        // spaces around "kim" must be gone from the body. The others are called by name through
        // the meta-object, so they have to stay invokable; a name that is not found would send
        // nothing and let the wait below run out.
        if (action == u"send")
            QVERIFY(m.send(u"  kim "_s));
        else
            QMetaObject::invokeMethod(&m, action.toLatin1().constData(), Q_ARG(QString, u"kim"_s));
        // friendsChanged comes last, after the status is set and the sheet has reloaded, so
        // everything below can be compared without waiting.
        QVERIFY(friendsChanged.wait(5000));
        QCOMPARE(m.status(), shown);
        QVERIFY(!m.statusIsError());
        QCOMPARE(_server->requestCount(path), 1);
        QCOMPARE(_server->requests().first().body, body);
        // The sheet reloaded before the friends tab was asked to.
        QCOMPARE(_server->requestCount("/api/friends"), 1);
        // The sheet was not loaded before the action, so these rows come from its own reload.
        QCOMPARE(m.incoming()->count(), 1);
        QCOMPARE(m.outgoing()->count(), 1);
    }

    // A refusal takes the same path as a success up to friendsChanged; only the text, taken
    // unchanged from the service, and the error flag differ.
    void aRefusedActionShowsTheServicesTextAsAnError()
    {
        scriptFriends(R"({"incoming": [], "outgoing": []})");
        _server->script("/api/friends/request",
                        HttpFixture::Answer::json(R"({"error": "Пользователь не найден"})"));
        FriendRequestsModel m;
        m.setApi(_client->api.get());
        QSignalSpy friendsChanged(&m, &FriendRequestsModel::friendsChanged);
        QVERIFY(m.send(u"ghost"_s));
        QVERIFY(friendsChanged.wait(5000));
        QCOMPARE(m.status(), u"Пользователь не найден"_s);
        QVERIFY(m.statusIsError());
    }

    void aBlankNameSendsNothingAndNoAnswerChangesNothing()
    {
        FriendRequestsModel m;
        m.setApi(_client->api.get());
        // A name that is empty after trimming is turned down before anything is sent, and false
        // tells the caller so.
        QVERIFY(!m.send(u"   "_s));
        QVERIFY(!m.send(QString()));
        QCOMPARE(_server->requests().size(), 0);

        _server->script("/api/friends/respond", unusable());
        QSignalSpy status(&m, &FriendRequestsModel::statusChanged);
        m.accept(u"kim"_s);
        // Makes sure the action has reached the server before the load below is sent, so the two
        // cannot change places.
        QTRY_COMPARE(_server->requestCount("/api/friends/respond"), 1);
        _server->script("/api/friends", HttpFixture::Answer::json(R"({"incoming": []})"));
        // A load sent after the dropped action: nothing was shown and the action reloaded nothing.
        m.load();
        QTRY_VERIFY(!m.loading());
        QCOMPARE(status.count(), 0);
        // Exactly one request means that only load() asked for the lists; a reload by the failed
        // action would make it two.
        QCOMPARE(_server->requestCount("/api/friends"), 1);
    }

    // Seconds are cut off, not rounded: 3599 is 59 min 59 s and shows 59 minutes. From 3600 on
    // hours come first and the minutes stay even when they are 0. 45296 = 12 * 3600 + 34 * 60 + 56
    // shows 12 hours 34 minutes. A negative time counts as 0.
    void hours_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << qint64(0) << u"0 мин"_s;
        QTest::newRow("3599") << qint64(3599) << u"59 мин"_s;
        QTest::newRow("3600") << qint64(3600) << u"1 ч 0 мин"_s;
        QTest::newRow("45296") << qint64(45296) << u"12 ч 34 мин"_s;
        QTest::newRow("negative") << qint64(-10) << u"0 мин"_s;
    }
    void hours()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, shown);
        QCOMPARE(PublicProfileModel::hours(seconds), shown);
    }

    // The rows show what stands in for missing data: an empty or absent display name gives the
    // user name, absent seconds give 0 minutes, and an absent "private" counts as open. A private
    // profile hides the cards but still fills the listening time. A refusal shows the service's
    // own text even with status 404, while an unusable answer gives the model's general message.
    void publicProfile_data()
    {
        QTest::addColumn<HttpFixture::Answer>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("cards");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("listened");
        QTest::newRow("open")
            << HttpFixture::Answer::json(
                   R"({"user": {"display_name": "Боб", "bio": "Привет"}, "totals": {"plays": 7, "seconds": 3600, "favorites": 3}, "private": false})")
            << QString() << true << u"Боб"_s << u"1 ч 0 мин"_s;
        QTest::newRow("private with totals")
            << HttpFixture::Answer::json(
                   R"({"user": {"display_name": ""}, "totals": {"plays": 7, "seconds": 3600}, "private": true})")
            << QString() << false << u"bob"_s << u"1 ч 0 мин"_s;
        QTest::newRow("totals without seconds")
            << HttpFixture::Answer::json(R"({"user": {}, "totals": {"plays": 1}})") << QString() << true
            << u"bob"_s << u"0 мин"_s;
        QTest::newRow("refusal") << HttpFixture::Answer::json(R"({"error": "Пользователь не найден"})", 404)
                                 << u"Пользователь не найден"_s << false << u"bob"_s << u"0 мин"_s;
        QTest::newRow("no answer") << unusable() << u"Не удалось загрузить профиль"_s << false
                                   << u"bob"_s << u"0 мин"_s;
    }
    void publicProfile()
    {
        QFETCH(HttpFixture::Answer, answer);
        QFETCH(QString, error);
        QFETCH(bool, cards);
        QFETCH(QString, name);
        QFETCH(QString, listened);
        _client->signIn();
        _server->script("/api/users/bob", answer);
        PublicProfileModel m;
        m.setApi(_client->api.get());
        m.setUsername(u"bob"_s);
        // The model already counts as loading before load() is called.
        QVERIFY(m.loading());
        QSignalSpy loaded(&m, &PublicProfileModel::loaded);
        m.load();
        QVERIFY(loaded.wait(5000));
        QVERIFY(!m.loading());
        QCOMPARE(m.error(), error);
        QCOMPARE(m.showsTotals(), cards);
        QCOMPARE(m.shownName(), name);
        QCOMPARE(m.listened(), listened);
    }

    // Three models in turn share one store: the first fills it, the second is refused, and the
    // third starts while the service is away. The third still shows "bob", so the refusal emptied
    // only the second model's rows and not the kept lists.
    void theLastListsShowWhileTheServiceIsAwayAndARefusalNeverReplacesThem()
    {
        const auto screen = [this](FriendsModel& m) {
            m.setApi(_client->api.get());
            m.setStore(_client->store.get());
            m.setSession(&_client->shared.session);
        };
        scriptFriends(
            R"({"friends": [{"username": "bob", "display_name": "Боб"}], "incoming": [{"username": "kim"}],
                          "outgoing": []})");
        {
            // The block ends this model's life, so the next one can know the lists only through
            // the store.
            FriendsModel first;
            screen(first);
            QCoro::waitFor(first.reload());
        }
        _server->script("/api/friends", HttpFixture::Answer::json(R"({"error": "Не авторизован"})", 401));
        {
            FriendsModel refused;
            screen(refused);
            QCoro::waitFor(refused.reload());
            QCOMPARE(refused.friends()->count(), 0);
        }

        // A dropped connection, unlike an error status, makes the client count as offline, which
        // the last part of the test needs.
        HttpFixture::Answer away;
        away.drop = true;
        // Paths without a script have to fail too, or another request could show the service as
        // reachable.
        _server->setDefaultAnswer(away);
        _server->script("/api/friends", away);
        FriendsModel m;
        screen(m);
        // Nothing has called reload() on this model yet and the service is away, so the rows come
        // from the store, which is read asynchronously.
        QTRY_COMPARE(m.friends()->count(), 1);
        QCOMPARE(row(m.friends(), 0, UserListModel::ShownNameRole), u"Боб"_s);
        QCOMPARE(m.incoming()->count(), 1);
        QCoro::waitFor(m.reload());
        QVERIFY(_client->api->connection()->offline());
        QCOMPARE(m.friends()->count(), 1);

        // Back online, the lists are loaded again.
        scriptFriends(R"({"friends": [], "incoming": [], "outgoing": []})");
        // The other paths must answer again as well before retry(), so that the connection can be
        // found to be back.
        _server->setDefaultAnswer(HttpFixture::Answer::json(R"({"user": null})"));
        _client->api->connection()->retry();
        // No reload() is called here: the empty list shows that the model loads by itself once the
        // connection returns.
        QTRY_COMPARE(m.friends()->count(), 0);
    }
};

// Runs with a QCoreApplication only: the models need an event loop for network and store, but no
// window system.
QTEST_GUILESS_MAIN(TestFriendsModels)
#include "tst_friendsmodels.moc"
