/*
 * Drives ImportModel through whole import jobs against a scripted HTTP server, with a real client,
 * session and like service behind it. init() signs in, waits for the first sync and connects two
 * handlers: one hands out the next entry of _statuses for each status request, the other counts
 * progress, and together they measure how many requests overlap. A test fills _statuses, starts a
 * job and waits for the phase it expects. Then it checks the message, the likes and the number of
 * requests, often with a quiet spell to show that polling has stopped.
 */
#include "ClientHarness.h"
#include "FixtureTestCase.h"
#include "library/DownloadsProvider.h"
#include "library/LikeService.h"
#include "ui/settings/ImportModel.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// failures_data() keeps whole answers in its columns, and addColumn and QFETCH need the type known
// to Qt's metatype system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(HttpFixture::Answer)

namespace {
// extra is pasted in as raw JSON after the last number, so it must bring its own leading comma: ,
// "error": "x" gives a fifth field. The state is not escaped either.
HttpFixture::Answer status(const QByteArray& state, int total, int done, int matched, int delayMs = 0,
                           const QByteArray& extra = {})
{
    HttpFixture::Answer answer = HttpFixture::Answer::json(
        R"({"state": ")" + state + R"(", "total": )" + QByteArray::number(total) + R"(, "done": )" +
        QByteArray::number(done) + R"(, "matched": )" + QByteArray::number(matched) + extra + "}");
    answer.delayMs = delayMs;
    return answer;
}
} // namespace

class TestImportModel : public FixtureTestCase
{
    Q_OBJECT

    std::unique_ptr<ClientHarness> _client;
    // Each of these objects is given plain pointers into ones declared above it, so they are built
    // downwards and must be released upwards.
    std::unique_ptr<DownloadsProvider> _downloads;
    std::unique_ptr<LikeService> _likes;
    std::unique_ptr<ImportModel> _model;
    QList<HttpFixture::Answer> _statuses; // answered in turn, the last one repeated
    int _statusRequests = 0;
    // Counts progress signals, not replies: one counts if the job is still running and a status
    // request has been made. The answer that ends the job is therefore left out.
    int _answersSeen = 0;
    // The highest value of requests minus answers seen. Polls in turn give 1 - 0, then 2 - 1, so
    // it stays at 1; a second request before the first answer gives 2 - 0.
    int _mostInFlight = 0;

    // Scripts a start that succeeds, so tests that need another answer to the start call
    // importByToken() themselves. The spaces around the default token are there to be trimmed.
    void startJob(const QString& token = u"  y0_token  "_s)
    {
        _server->script("/api/import/yandex", HttpFixture::Answer::json(R"({"ok": true, "job": "j1"})"));
        _model->importByToken(token);
    }

private slots:
    void init()
    {
        setUp();
        _client = std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(),
                                                  ClientHarness::Setup{});
        _client->signIn();
        _downloads = std::make_unique<DownloadsProvider>(_client->store.get(), &_client->shared.addresses);
        _likes = std::make_unique<LikeService>(LikeService::Shared{_client->store.get(), &_client->shared.session,
                                                                   &_client->shared.likes, _client->api.get(),
                                                                   _downloads.get()});
        // The sign-in's own sync is over before each test begins.
        QCoreApplication::sendPostedEvents();
        // Posted events are delivered first, so that a sync that is only queued has begun;
        // otherwise syncing() could be false too early and the sync would run into the test.
        QTRY_VERIFY(!_likes->syncing());
        // Some tests look at the first request, an exact count or an empty list, so the traffic of
        // the sign-in must not remain in the record.
        _server->clearRequests();
        _model = std::make_unique<ImportModel>();
        _model->setApi(_client->api.get());
        _model->setSession(&_client->shared.session);
        _model->setLikes(_likes.get());
        // Short enough that a job of several polls ends quickly, and that a quiet spell of 300 ms
        // spans 15 intervals.
        _model->setPollInterval(20ms);
        // Qt Test runs all tests and data rows on one object, so the script and the counters would
        // carry over from the one before.
        _statuses.clear();
        _statusRequests = _answersSeen = _mostInFlight = 0;
        // Each status request takes the next scripted answer; how many wait at once is recorded.
        connect(_server.get(), &HttpFixture::requestReceived, this, [this](const HttpFixture::Request& r) {
            // The start and the favourites requests raise the same signal and must not use up a
            // status answer.
            if (r.path() != "/api/import/status")
                return;
            ++_statusRequests;
            _mostInFlight = std::max(_mostInFlight, _statusRequests - _answersSeen);
            // With two entries left the first is taken out; a single entry stays and answers every
            // further poll, so a job whose last state is "reading" never ends by itself. An empty
            // list leaves the server's script as it is.
            if (!_statuses.isEmpty())
                _server->script("/api/import/status",
                                _statuses.size() > 1 ? _statuses.takeFirst() : _statuses.first());
        });
        connect(_model.get(), &ImportModel::progressChanged, this, [this] {
            // Progress reported before the first status request comes from the start of the job
            // and is no answer to a poll.
            if (_model->running() && _statusRequests > 0)
                ++_answersSeen;
        });
    }
    void cleanup()
    {
        // The model goes first because it points to the likes, the session and the api. tearDown()
        // comes last, since the client works with the server and keeps its store under _dir.
        _model.reset();
        _likes.reset();
        _downloads.reset();
        _client.reset();
        tearDown();
    }

    // A job through its states to the end: the counts while running, the favourites reloaded, the
    // final line, and no polling afterwards.
    void aJobRunsToTheEnd()
    {
        // Only the middle answer can yield a counts line in the recorder below: the first has a
        // total of 0, and at the third the job no longer runs.
        _statuses = {status("reading", 0, 0, 0), status("matching", 120, 30, 25),
                     status("done", 100, 100, 80)};
        _server->script(
            "/api/favorites",
            HttpFixture::Answer::json(R"({"favorites": [{"id": "t1", "title": "A"}, {"id": "t2"}]})"));
        QSignalSpy started(_model.get(), &ImportModel::jobStarted);
        QStringList messages;
        QStringList counts;
        // The texts change within milliseconds, so they are collected at each signal; reading the
        // getters from a waiting loop could miss one.
        connect(_model.get(), &ImportModel::progressChanged, this, [&] {
            messages.append(_model->message());
            if (_model->total() > 0 && _model->running())
                counts.append(_model->counts());
        });
        startJob();
        // The phase changes inside importByToken(), before the server has answered the start.
        QCOMPARE(_model->phase(), ImportModel::Phase::Running);
        QTRY_COMPARE_WITH_TIMEOUT(_model->phase(), ImportModel::Phase::Done, 10000);
        QCOMPARE(started.count(), 1);
        // The start is the first request since init() cleared the record, and its body shows the
        // token without its spaces.
        QCOMPARE(_server->requests().first().body, QByteArray(R"({"token":"y0_token"})"));
        QVERIFY(messages.contains(u"Читаю лайки в Яндекс Музыке…"_s));
        QVERIFY(messages.contains(u"Ищу треки в каталоге…"_s));
        QVERIFY(counts.contains(u"Проверено 30 из 120 · найдено 25"_s));
        QCOMPARE(_model->message(), u"Готово: добавлено 80 из 100 лайков"_s);
        QVERIFY(_client->shared.likes.contains(u"t1"_s));
        // The second favourite has no title and still counts as a like.
        QCOMPARE(_client->shared.likes.count(), 2);
        QCOMPARE(_mostInFlight, 1);

        const int polls = _server->requestCount("/api/import/status");
        QSignalSpy more(_server.get(), &HttpFixture::requestReceived);
        QVERIFY(!more.wait(300)); // the polling stopped with the job
        QCOMPARE(_server->requestCount("/api/import/status"), polls);
    }

    // Counts the service gives out of range are shown as none or as the most an int holds, never negative.
    void countsOutOfRange_data()
    {
        QTest::addColumn<QByteArray>("counts");
        QTest::addColumn<QString>("shown");
        // -4 and -1 are both shown as 0, while the valid total of 10 is left alone.
        QTest::newRow("negative") << QByteArray(R"("total": 10, "done": -4, "matched": -1)")
                                  << u"Проверено 0 из 10 · найдено 0"_s;
        // Cut to 32 bits, 8589934591 would become -1 and 4294967297 would become 1. Both are held
        // at 2147483647 instead.
        QTest::newRow("beyond int") << QByteArray(R"("total": 8589934591, "done": 4294967297, "matched": 1)")
                                    << u"Проверено 2147483647 из 2147483647 · найдено 1"_s;
    }
    void countsOutOfRange()
    {
        QFETCH(QByteArray, counts);
        QFETCH(QString, shown);
        // The one answer is repeated, so the job is still running when the counts are compared,
        // and cleanup() ends it.
        _statuses = {HttpFixture::Answer::json(R"({"state": "matching", )" + counts + "}")};
        startJob();
        QTRY_COMPARE(_model->counts(), shown);
    }

    void theStatusLines_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("line");
        QTest::newRow("reading") << u"reading"_s << u"Читаю лайки в Яндекс Музыке…"_s;
        QTest::newRow("metadata") << u"metadata"_s << u"Получаю данные треков…"_s;
        QTest::newRow("matching") << u"matching"_s << u"Ищу треки в каталоге…"_s;
        QTest::newRow("saving") << u"saving"_s << u"Сохраняю лайки…"_s;
        // A state the model does not know and a missing one both fall back to the line for
        // starting.
        QTest::newRow("other") << u"queued"_s << u"Запускаю импорт…"_s;
        QTest::newRow("missing") << QString() << u"Запускаю импорт…"_s;
    }
    void theStatusLines()
    {
        QFETCH(QString, state);
        QFETCH(QString, line);
        QCOMPARE(ImportModel::stateText(state), line);
    }

    // How a job ends in "error", from the start or from its status.
    void failures_data()
    {
        QTest::addColumn<HttpFixture::Answer>("start");
        QTest::addColumn<HttpFixture::Answer>("statusAnswer");
        QTest::addColumn<QString>("message");
        const HttpFixture::Answer started = HttpFixture::Answer::json(R"({"ok": true, "job": "j1"})");
        // Used where the start itself must fail. A model that went on to poll would read "reading"
        // for ever and never reach the Error phase, so the test would time out.
        const HttpFixture::Answer running = status("reading", 0, 0, 0);
        QTest::newRow("the job fails with a text")
            << started << status("error", 10, 2, 1, 0, R"(, "error": "Токен недействителен")")
            << u"Токен недействителен"_s;
        QTest::newRow("the job fails without a text")
            << started << status("error", 0, 0, 0) << u"Ошибка импорта"_s;
        // This refusal has neither "ok" nor "job", and its own text is shown. The rows below carry
        // no text, so the general message takes its place.
        QTest::newRow("refused with a text") << HttpFixture::Answer::json(R"({"error": "Импорт уже идёт"})")
                                             << running << u"Импорт уже идёт"_s;
        QTest::newRow("refused without a text")
            << HttpFixture::Answer::json(R"({"ok": false})") << running << u"Не удалось запустить импорт"_s;
        HttpFixture::Answer dropped;
        dropped.drop = true;
        QTest::newRow("no answer to the start") << dropped << running << u"Не удалось запустить импорт"_s;
        QTest::newRow("an unreadable answer to the start")
            << HttpFixture::Answer::json("not json") << running << u"Не удалось запустить импорт"_s;
        // The single entry repeats, so the unreadable answers come in a row until the model gives
        // up.
        QTest::newRow("unreadable status answers")
            << started << HttpFixture::Answer::json("not json") << u"Не удалось узнать, как идёт импорт"_s;
        // This is valid JSON, but a total given as text makes the answer count as unreadable
        // rather than as a total of 0.
        QTest::newRow("status answers of the wrong types")
            << started
            << HttpFixture::Answer::json(R"({"state": "reading", "total": "many", "done": 0, "matched": 0})")
            << u"Не удалось узнать, как идёт импорт"_s;
    }
    void failures()
    {
        QFETCH(HttpFixture::Answer, start);
        QFETCH(HttpFixture::Answer, statusAnswer);
        _statuses = {statusAnswer};
        // The start is scripted here and not through startJob(), which would replace it with one
        // that succeeds.
        _server->script("/api/import/yandex", start);
        _model->importByToken(u"tok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(_model->phase(), ImportModel::Phase::Error, 10000);
        QFETCH(QString, message);
        QCOMPARE(_model->message(), message);
        QVERIFY(!_model->running());
    }

    // A failed status request is skipped; the polling goes on.
    void aMissedStatusIsRetried()
    {
        HttpFixture::Answer dropped;
        dropped.drop = true;
        // Two misses of different kinds, a lost answer and an unreadable one, come before the good
        // one. That is still below the three unreadable answers in a row that end a job.
        _statuses = {dropped, HttpFixture::Answer::json("not json"), status("done", 3, 3, 3)};
        _server->script("/api/favorites", HttpFixture::Answer::json(R"({"favorites": []})"));
        startJob();
        QTRY_COMPARE_WITH_TIMEOUT(_model->phase(), ImportModel::Phase::Done, 10000);
        QCOMPARE(_model->message(), u"Готово: добавлено 3 из 3 лайков"_s);
    }

    // Only unreadable status answers in a row end the following: a readable one between them
    // starts the count again, and after the third in a row nothing more is asked.
    void unreadableStatusesInARowEndTheFollowing()
    {
        const HttpFixture::Answer unreadable = HttpFixture::Answer::json("not json");
        // Two unreadable answers, a readable one, then three more make six requests. If the
        // readable one did not reset the count, the fourth request would already be the last.
        _statuses = {unreadable, unreadable, status("reading", 0, 0, 0), unreadable, unreadable, unreadable};
        startJob();
        QTRY_COMPARE_WITH_TIMEOUT(_model->phase(), ImportModel::Phase::Error, 10000);
        QCOMPARE(_model->message(), u"Не удалось узнать, как идёт импорт"_s);
        QCOMPARE(_server->requestCount("/api/import/status"), 6);
        QSignalSpy more(_server.get(), &HttpFixture::requestReceived);
        QVERIFY(!more.wait(300));
        QCOMPARE(_server->requestCount("/api/import/status"), 6);
    }

    // A failed reload of the favourites leaves the likes alone and still reports the end.
    void aFailedReloadStillEndsTheJob()
    {
        // One known like is put in place, so a failed reload that emptied the list would show.
        _client->shared.likes.replace({Track(u"keep"_s, u"K"_s, u"A"_s, std::nullopt, {}, std::nullopt, 1)});
        HttpFixture::Answer dropped;
        dropped.drop = true;
        _server->script("/api/favorites", dropped);
        _statuses = {status("done", 5, 5, 4)};
        startJob();
        QTRY_COMPARE_WITH_TIMEOUT(_model->phase(), ImportModel::Phase::Done, 10000);
        QVERIFY(_client->shared.likes.contains(u"keep"_s));
    }

    // The reload is the likes' one sync: a job that ends while the favourites' refresh runs waits
    // for that sync and asks the service nothing more.
    void theReloadJoinsARunningSync()
    {
        HttpFixture::Answer slow = HttpFixture::Answer::json(R"({"favorites": []})");
        slow.delayMs = 1000;
        _server->script("/api/favorites", slow);
        _statuses = {status("done", 2, 2, 2)};
        // The refresh has to start before the job. Its answer takes 1000 ms and the polls come
        // every 20 ms, so the job's "done" arrives while the sync is still waiting.
        _likes->refresh(nullptr);
        QVERIFY(_likes->syncing());
        startJob();
        QTRY_COMPARE_WITH_TIMEOUT(_model->phase(), ImportModel::Phase::Done, 10000);
        // Done is reported only after the joined sync has finished, not as soon as the service
        // says "done".
        QVERIFY(!_likes->syncing());
        QCOMPARE(_server->requestCount("/api/favorites"), 1);
    }

    // Slow status answers: never two waiting at once, so none can land after the end.
    void oneStatusRequestAtATime()
    {
        // Each answer takes 150 ms, more than seven poll intervals, so a timer that did not wait
        // for the answer would stack up requests.
        _statuses = {status("reading", 0, 0, 0, 150), status("matching", 10, 5, 5, 150),
                     status("done", 10, 10, 7, 150)};
        _server->script("/api/favorites", HttpFixture::Answer::json(R"({"favorites": []})"));
        // Attached before the start, so that the change to Running is counted as well.
        QSignalSpy phase(_model.get(), &ImportModel::phaseChanged);
        startJob();
        QTRY_COMPARE_WITH_TIMEOUT(_model->phase(), ImportModel::Phase::Done, 10000);
        QCOMPARE(_mostInFlight, 1);
        QCOMPARE(phase.count(), 2); // running, then done once
        QCOMPARE(_model->message(), u"Готово: добавлено 7 из 10 лайков"_s);
    }

    void aGuestIsAskedToSignIn()
    {
        _client->shared.session.setLoggedIn(false);
        _model->importByToken(u"tok"_s);
        // The refusal is immediate: the phase is compared without waiting, and no start request
        // goes out.
        QCOMPARE(_model->phase(), ImportModel::Phase::Error);
        QCOMPARE(_model->message(), u"Сначала войдите в аккаунт sonvira"_s);
        QCOMPARE(_server->requestCount("/api/import/yandex"), 0);
    }

    void aBlankTokenDoesNothing()
    {
        // Once trimmed the token is empty. This is not treated as an error: the phase stays Idle.
        _model->importByToken(u"   "_s);
        QCOMPARE(_model->phase(), ImportModel::Phase::Idle);
        QVERIFY(_server->requests().isEmpty());
    }

    // Closing the page mid-job ends the polling, also with a status request waiting.
    void closingThePageStopsThePolling()
    {
        _statuses = {status("reading", 0, 0, 0, 200)};
        startJob();
        // The request is counted when it arrives, 200 ms before its answer, so the model is
        // destroyed with that answer still due.
        QTRY_VERIFY_WITH_TIMEOUT(_statusRequests > 0, 10000);
        _model.reset();
        const int polls = _server->requestCount("/api/import/status");
        QSignalSpy more(_server.get(), &HttpFixture::requestReceived);
        // 500 ms covers the late answer and leaves 300 ms, or 15 intervals, in which a surviving
        // timer would ask again.
        QVERIFY(!more.wait(500));
        QCOMPARE(_server->requestCount("/api/import/status"), polls);
    }
};

QTEST_MAIN(TestImportModel)
#include "tst_importmodel.moc"
