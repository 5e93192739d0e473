// The downloads store: downloads into folders, their failures, the scan of the folder and lookups.

#include "LibraryHarness.h"
#include "library/DownloadFolder.h"
#include "library/DownloadTasksModel.h"
#include "library/DownloadsModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets a whole scripted answer be a column of test data. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(HttpFixture::Answer)

namespace {

// The cover and audio paths are the ones scriptTrack() gives answers for, so every track made here
// can be downloaded after that call; only the id, artist and title vary.
Track trackOf(const QString& id, const QString& artist = u"Artist"_s, const QString& title = u"Song"_s)
{
    return Track(id, title, artist, u"/covers/c.jpg"_s, u"/audio/a.mp3"_s, u"3:35"_s, 215);
}

HttpFixture::Answer bytes(const QByteArray& body, int status = 200)
{
    HttpFixture::Answer answer;
    answer.status = status;
    answer.headers = {{"Content-Type", "application/octet-stream"}};
    answer.body = body;
    return answer;
}

// A file that is missing reads as empty, so comparing with non-empty content also checks that the
// file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folders on the way. A failed check ends only this helper, not the calling test,
// though the test is still marked as failed.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Sends the head of an answer and part of its body, then nothing more while the connection stays.
class StallingServer : public QTcpServer
{
public:
    // Listens on a free port chosen by the system. The head promises 100000 bytes and only 1000
    // follow, so a client sees a good status and one percent of the body, and then waits.
    StallingServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(1000, 'x'));
            });
        });
    }
    QString baseUrl() const { return u"http://127.0.0.1:%1"_s.arg(serverPort()); }
};

} // namespace

// Tests that need a running program call start(), which builds the harness and runs its init.
// Those that care about the moment before init, about signals during it or about other options
// fill _app themselves. The server, the data folder and _app come from the base classes and are
// set up and torn down around each test.
class TestDownloads : public LibraryTestCase
{
    Q_OBJECT

    void scriptTrack(const QByteArray& audio = QByteArray(50'000, 'a'))
    {
        // Answers for the three requests a download makes. A test that wants one of them to differ
        // scripts the same path again afterwards, and the later answer is the one served.
        _server->script("/audio/a.mp3", bytes(audio));
        _server->script("/covers/c.jpg", bytes("JPEG"));
        _server->script("/api/lyrics",
                        HttpFixture::Answer::json(R"({"found":true,"synced":false,"lines":[]})"));
    }
    QStringList folders() const
    {
        // Only folders are listed, sorted by name, so the results can be compared as whole lists.
        // Unfinished ".partial" folders are included, which lets an empty list prove that nothing
        // was left behind.
        return QDir(_app->root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Collects the progress values the download of `id` announces.
    static void recordProgress(DownloadsProvider& downloads, const QString& id, QList<double>& seen)
    {
        // The signal does not say which download moved, so the list of active ones is searched for
        // the id. The values go into `seen` by reference, so that list must still exist whenever
        // the signal can come.
        QObject::connect(&downloads, &DownloadsProvider::activeChanged, &downloads, [&downloads, id, &seen] {
            for (const DownloadTask& task : downloads.active()) {
                if (task.track.id() == id)
                    seen.append(task.progress);
            }
        });
    }

private slots:
    // Qt Test calls this and cleanup() around every test function and around each data row, so
    // rows do not see each other's downloads.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void downloadKeepsAudioCoverLyricsAndMeta()
    {
        LibraryHarness& app = start();
        const QByteArray audio(300'000, 'a');
        scriptTrack(audio);
        // The colon in the id is replaced in the folder name, which makes the folder "ab_12",
        // while lookups keep using "ab:12".
        const Track track(u"ab:12"_s, u"Песня"_s, u"Артист"_s, u"/covers/c.jpg"_s, u"/audio/a.mp3"_s,
                          u"3:35"_s, 215);

        app.download(track);

        QCOMPARE(app.root(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/downloads"_s);
        QCOMPARE(folders(), QStringList{u"ab_12"_s});
        const QString folder = app.root() + u"/ab_12"_s;
        QCOMPARE(readFile(folder + u"/audio.mp3"_s), audio);
        QCOMPARE(readFile(folder + u"/cover.jpg"_s), QByteArray("JPEG"));
        const QByteArray meta = readFile(folder + u"/meta.json"_s);
        // Pins down the order of the members and the form of the time, which has milliseconds and
        // no zone. The first group captures the track's object for the comparison below.
        const QRegularExpression shape(
            uR"(^\{"track":(\{.*\}),"audio":"audio\.mp3","cover":"cover\.jpg","lyrics":\{"found":true,"lines":\[\],"synced":false\},"saved_at":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}"\}$)"_s);
        const auto match = shape.match(QString::fromUtf8(meta));
        QVERIFY2(match.hasMatch(), meta.constData());
        // The track is stored exactly as it writes itself, so it can be read back with
        // Track::fromJson().
        QCOMPARE(match.captured(1).toUtf8(), track.toJson().toJson());

        QCOMPARE(app.downloads->localAudioPath(u"ab:12"_s), folder + u"/audio.mp3"_s);
        QCOMPARE(app.downloads->localCoverPath(u"ab:12"_s), folder + u"/cover.jpg"_s);
        QCOMPARE(app.downloads->lyricsFor(u"ab:12"_s)->value("found"_L1), QJsonValue(true));
        QVERIFY(app.downloads->active().isEmpty());
        QVERIFY(!app.downloads->lastError());

        // The request for the audio goes without cookie; lyrics are asked by artist and title.
        const auto requests = _server->requests();
        QVERIFY(std::any_of(requests.cbegin(), requests.cend(), [](const HttpFixture::Request& r) {
            return r.target ==
                   "/api/"
                   "lyrics?artist=%D0%90%D1%80%D1%82%D0%B8%D1%81%D1%82&track=%D0%9F%D0%B5%D1%81%D0%BD%D1%8F";
        }));
        // Goes further than the audio: the cover and lyrics requests must not carry a cookie
        // either.
        for (const auto& request : requests)
            QVERIFY(request.header("Cookie").isEmpty());

        // The next start finds it again.
        _app.reset();
        // Built by hand because start() would run init at once, before the handler that records
        // the scanning signal could be connected.
        _app = std::make_unique<LibraryHarness>(_dir->path(), _server->baseUrl());
        LibraryHarness& again = *_app;
        QList<bool> scanning;
        connect(again.downloads.get(), &DownloadsProvider::scanningChanged, this,
                [&] { scanning.append(again.downloads->scanning()); });
        again.init();
        QCOMPARE(scanning, (QList<bool>{true, false}));
        // The new program has only the folder on disk to go by, so the item, its title and its
        // cover must all come from there.
        QCOMPARE(again.downloads->items().size(), 1);
        QCOMPARE(again.downloads->items().first().track.title(), u"Песня"_s);
        QCOMPARE(again.downloads->localCoverPath(u"ab:12"_s), folder + u"/cover.jpg"_s);
    }

    void progressIsAnnouncedAboutOncePerPercent_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("with Content-Length") << true;
        QTest::newRow("without Content-Length") << false;
    }
    void progressIsAnnouncedAboutOncePerPercent()
    {
        QFETCH(bool, withLength);
        LibraryHarness& app = start();
        scriptTrack();
        HttpFixture::Answer audio = bytes(QByteArray(3'000'000, 'a'));
        // Without a length the body ends when the connection closes, so the client cannot work out
        // a fraction while it reads.
        audio.closeDelimited = !withLength;
        _server->script("/audio/a.mp3", audio);
        QList<double> seen;
        recordProgress(*app.downloads, u"t1"_s, seen);

        app.download(trackOf(u"t1"_s));

        QVERIFY(app.downloads->isDownloaded(u"t1"_s));
        QCOMPARE(seen.first(), 0.0);
        QCOMPARE(seen.last(), 1.0);
        if (withLength) {
            QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
            // With steps of at least 0.01 there can be the first 0.0, up to 100 steps and a
            // closing 1.0, which makes 102 values at most.
            QVERIFY2(seen.size() <= 102, qPrintable(QString::number(seen.size())));
            // The last step is left out: the closing 1.0 may follow the value before it by less
            // than a percent.
            for (qsizetype i = 1; i + 1 < seen.size(); ++i)
                QVERIFY(seen[i] - seen[i - 1] >= 0.01);
        } else {
            // With no known total, only the start and the end are announced.
            QCOMPARE(seen, (QList<double>{0.0, 1.0}));
        }
    }

    void failedAudioLeavesNothing_data()
    {
        QTest::addColumn<HttpFixture::Answer>("audio");
        HttpFixture::Answer dropped;
        dropped.drop = true;
        HttpFixture::Answer late = bytes("late");
        // Well past the harness's stall limit of 1500 ms, so the download must give up before this
        // answer arrives.
        late.delayMs = 4000;
        QTest::newRow("404") << bytes("missing", 404);
        QTest::newRow("500") << bytes("", 500);
        QTest::newRow("connection dropped") << dropped;
        QTest::newRow("no answer before the stall limit") << late;
    }
    void failedAudioLeavesNothing()
    {
        QFETCH(HttpFixture::Answer, audio);
        LibraryHarness& app = start();
        scriptTrack();
        // Only the audio goes wrong. The cover and lyrics still have good answers, so whatever
        // they brought has to be removed as well.
        _server->script("/audio/a.mp3", audio);

        app.download(trackOf(u"t1"_s, u"A"_s, u"Ночь"_s));

        // The failure does not reach the awaiting caller as an exception; it is told through
        // lastError(), with the track's title in the message.
        QCOMPARE(app.downloads->lastError(), u"Не удалось скачать «Ночь»"_s);
        QVERIFY(folders().isEmpty());
        QVERIFY(app.downloads->active().isEmpty());
        QVERIFY(!app.downloads->isDownloaded(u"t1"_s));
    }

    void stalledBodyFails()
    {
        StallingServer stalling;
        LibraryHarness& app = start();
        // The harness hands out its address through a function that reads this member, so a change
        // after start() redirects the requests that follow.
        app.base = stalling.baseUrl();

        app.download(trackOf(u"t1"_s)); // without the stall limit this never ends

        // A good status and the first 1000 bytes are not enough: a body that stops short counts as
        // a failure and its partial folder goes.
        QCOMPARE(app.downloads->lastError(), u"Не удалось скачать «Song»"_s);
        QVERIFY(folders().isEmpty());
    }

    void coverAndLyricsNeverFailADownload_data()
    {
        QTest::addColumn<HttpFixture::Answer>("cover");
        QTest::addColumn<HttpFixture::Answer>("lyrics");
        QTest::addColumn<bool>("keepsCover");
        QTest::addColumn<bool>("keepsLyrics");
        HttpFixture::Answer dropped;
        dropped.drop = true;
        // Lyrics marked as found are kept even when they have no lines member.
        QTest::newRow("cover 404") << bytes("", 404) << HttpFixture::Answer::json(R"({"found":true})")
                                   << false << true;
        QTest::newRow("cover dropped, lyrics not found")
            << dropped << HttpFixture::Answer::json(R"({"found":false})") << false << false;
        QTest::newRow("lyrics not JSON") << bytes("JPEG") << bytes("<html>", 502) << true << false;
        // Only a real true counts as found; the number 1 does not.
        QTest::newRow("lyrics found not true")
            << bytes("JPEG") << HttpFixture::Answer::json(R"({"found":1})") << true << false;
        // One line whose text is a number makes the whole lyrics unusable, and they are dropped
        // without harm to the download.
        QTest::newRow("lyrics found with unreadable lines")
            << bytes("JPEG") << HttpFixture::Answer::json(R"({"found":true,"lines":[{"text":3}]})") << true
            << false;
    }
    void coverAndLyricsNeverFailADownload()
    {
        QFETCH(HttpFixture::Answer, cover);
        QFETCH(HttpFixture::Answer, lyrics);
        QFETCH(bool, keepsCover);
        QFETCH(bool, keepsLyrics);
        LibraryHarness& app = start();
        scriptTrack();
        // These take the place of the good answers that scriptTrack() has just set.
        _server->script("/covers/c.jpg", cover);
        _server->script("/api/lyrics", lyrics);

        app.download(trackOf(u"t1"_s));

        QVERIFY(app.downloads->isDownloaded(u"t1"_s));
        const QString folder = app.root() + u"/t1"_s;
        // The cover is checked in three places that must agree: the file on disk, the lookup by id
        // and the member in meta.json.
        QCOMPARE(QFileInfo::exists(folder + u"/cover.jpg"_s), keepsCover);
        QCOMPARE(app.downloads->localCoverPath(u"t1"_s).isEmpty(), !keepsCover);
        QCOMPARE(app.downloads->lyricsFor(u"t1"_s).has_value(), keepsLyrics);
        const QJsonObject meta = QJsonDocument::fromJson(readFile(folder + u"/meta.json"_s)).object();
        // An absent member would be undefined, for which isNull() is false, so a cover that was
        // not kept has to be written as an explicit null.
        QCOMPARE(meta.value("cover"_L1).isNull(), !keepsCover);
        QCOMPARE(meta.value("lyrics"_L1).isNull(), !keepsLyrics);
    }

    void coverAndStreamAddresses_data()
    {
        QTest::addColumn<Track>("track");
        QTest::addColumn<QByteArray>("audioTarget");
        QTest::addColumn<QByteArray>("coverTarget");
        // An outside stream goes through the service's proxy with its address encoded as one
        // parameter. Spaces differ between the two requests: "a b.mp3" becomes a%20b.mp3, while
        // the artist "A B" becomes A+B in the cover query.
        QTest::newRow("outside addresses")
            << Track(u"x"_s, u"Ты & я"_s, u"A B"_s, u"https://img/x.jpg?a=1"_s, u"https://cdn/a b.mp3"_s,
                     std::nullopt, 10)
            << QByteArray("/api/proxy?url=https%3A%2F%2Fcdn%2Fa%20b.mp3")
            << QByteArray(
                   "/api/cover?size=1000&artist=A+B&title=%D0%A2%D1%8B+%26+%D1%8F&url=https%3A%2F%2Fimg%"
                   "2Fx.jpg%3Fa%3D1");
        // A path on the service is requested as it is, without the proxy. With no cover address
        // the url parameter is left out, and the service is still asked by artist and title.
        QTest::newRow("no cover") << Track(u"y"_s, u"T"_s, u"A"_s, std::nullopt, u"/s/y"_s, std::nullopt, 10)
                                  << QByteArray("/s/y")
                                  << QByteArray("/api/cover?size=1000&artist=A&title=T");
        // "art" is neither a full address nor a path, so it is treated like a missing cover.
        QTest::newRow("cover text not an address")
            << Track(u"z"_s, u"T"_s, u"A"_s, u"art"_s, u"/s/z"_s, std::nullopt, 10) << QByteArray("/s/z")
            << QByteArray("/api/cover?size=1000&artist=A&title=T");
    }
    void coverAndStreamAddresses()
    {
        QFETCH(Track, track);
        QFETCH(QByteArray, audioTarget);
        QFETCH(QByteArray, coverTarget);
        LibraryHarness& app = start();
        // Any path gets an answer, so a wrong address shows up in the recorded targets and not as
        // a failed download.
        _server->setDefaultAnswer(bytes("x"));

        app.download(track);

        // The audio and the cover are fetched side by side, in either order.
        QList<QByteArray> targets;
        for (const auto& request : _server->requests())
            targets.append(request.target);
        QVERIFY2(targets.contains(audioTarget), targets.join(' '));
        QVERIFY2(targets.contains(coverTarget), targets.join(' '));
    }

    void refusedDownloads()
    {
        // Before init there is no root: nothing happens.
        _app = std::make_unique<LibraryHarness>(_dir->path(), _server->baseUrl());
        scriptTrack();
        _app->download(trackOf(u"t1"_s));
        QVERIFY(!_app->downloads->isDownloaded(u"t1"_s));
        // The refusal comes before any network traffic, not after a download that could not be
        // stored.
        QVERIFY(_server->requests().isEmpty());

        // A track without an id would have the root itself as its folder.
        _app->init();
        // A bystander in the root: if an empty id were taken as a folder name, clearing or
        // replacing that folder would take this file along.
        writeFile(_app->root() + u"/other/meta.json"_s, "{}");
        _app->download(trackOf(QString()));
        QVERIFY(_server->requests().isEmpty());
        QVERIFY(QFileInfo::exists(_app->root() + u"/other/meta.json"_s));
        // Being refused for lack of an id is silent; it is not reported as a failed download.
        QVERIFY(!_app->downloads->lastError());
    }

    void noStoreWithoutADownloadsFolder()
    {
        // The app data dir cannot hold folders: no root, so nothing is read, scanned or downloaded.
        writeFile(_dir->filePath(u"blocked"_s), "a file");
        // The data folder's path is a plain file, so no folder can be created below it.
        _app = std::make_unique<LibraryHarness>(_dir->filePath(u"blocked"_s), _server->baseUrl());
        _app->init();
        scriptTrack();
        _app->download(trackOf(u"t1"_s));
        // Asks the provider directly, because the harness's root() turns a missing root into an
        // empty string.
        QVERIFY(!_app->downloads->root());
        QVERIFY(!_app->downloads->isDownloaded(u"t1"_s));
        QVERIFY(_server->requests().isEmpty());
    }

    void collidingIdsGetTheirOwnFolders()
    {
        LibraryHarness& app = start();
        scriptTrack();
        // A damaged folder already has the name: it is left alone.
        writeFile(app.root() + u"/a_b/meta.json"_s, "damaged");

        // All three ids lead to the name "a_b", which the damaged folder already holds. Each takes
        // the first free number in turn: a_b-2, a_b-3 and a_b-4.
        app.download(trackOf(u"a:b"_s, u"one"_s));
        app.download(trackOf(u"a_b"_s, u"two"_s));
        app.download(trackOf(u"a.b"_s, u"three"_s));

        QCOMPARE(folders(), (QStringList{u"a_b"_s, u"a_b-2"_s, u"a_b-3"_s, u"a_b-4"_s}));
        QCOMPARE(readFile(app.root() + u"/a_b/meta.json"_s), QByteArray("damaged"));
        QCOMPARE(app.downloads->items().size(), 3);

        // This id equals the damaged folder's name, but its download lives in a_b-3. Removal must
        // follow the record of where the track is stored, not rebuild the name from the id.
        QCoro::waitFor(app.downloads->remove(u"a_b"_s));
        QCOMPARE(folders(), (QStringList{u"a_b"_s, u"a_b-2"_s, u"a_b-4"_s}));
        // After a rescan the ids come from each meta.json, so "a:b" and "a.b" are still told apart
        // although their folder names look alike.
        QCoro::waitFor(app.downloads->scan());
        QCOMPARE(app.downloads->localAudioPath(u"a:b"_s), app.root() + u"/a_b-2/audio.mp3"_s);
        QCOMPARE(app.downloads->localAudioPath(u"a.b"_s), app.root() + u"/a_b-4/audio.mp3"_s);
        QVERIFY(!app.downloads->isDownloaded(u"a_b"_s));
    }

    // What downloads left unfinished (the program killed mid-way, before or after their meta.json)
    // goes at the next start; finished downloads, damaged folders and the listener's own files stay.
    void unfinishedDownloadsGoAtTheNextStart()
    {
        LibraryHarness& app = start();
        scriptTrack();
        app.download(trackOf(u"done"_s));
        const QString root = app.root();
        // Stopped before its meta.json was written. The next folder has one and looks complete,
        // but its name still carries the suffix, so it counts as unfinished too.
        writeFile(root + u"/t1.partial/audio.mp3"_s, "half");
        writeFile(root + u"/t2-2.partial/audio.mp3"_s, "whole");
        writeFile(root + u"/t2-2.partial/meta.json"_s, R"({"track":{"id":"t2","title":"T"}})");
        writeFile(root + u"/damaged/audio.mp3"_s, "kept");
        writeFile(root + u"/my music.partial/song.mp3"_s, "the listener's");
        // A plain file with the same ending, to show that the suffix alone is not enough to have
        // something deleted.
        writeFile(root + u"/notes.partial"_s, "the listener's");

        // The first program is ended before the second opens the same data; its destructor waits
        // until the store is flushed.
        _app.reset();
        _app = std::make_unique<LibraryHarness>(_dir->path(), _server->baseUrl());
        _app->init();

        QCOMPARE(folders(), (QStringList{u"damaged"_s, u"done"_s, u"my music.partial"_s}));
        QVERIFY(QFileInfo::exists(root + u"/notes.partial"_s));
        // The "t2" folder had a readable track and an audio file, yet it is not adopted as a
        // download.
        QCOMPARE(_app->downloads->items().size(), 1);
        QVERIFY(_app->downloads->isDownloaded(u"done"_s));
        // With the leftovers gone, the track can be downloaded again and gets the plain folder
        // name without a number.
        _app->download(trackOf(u"t1"_s));
        QCOMPARE(_app->downloads->localAudioPath(u"t1"_s), root + u"/t1/audio.mp3"_s);
    }

    void concurrentDownloadsAndRepeatedRequests()
    {
        LibraryHarness& app = start();
        DownloadTasksModel rows;
        // Watches the model throughout and fails the test when a row is inserted, removed or
        // changed without the proper signals.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.setDownloads(app.downloads.get());
        QSignalSpy progress(&rows, &DownloadTasksModel::dataChanged);
        scriptTrack();
        HttpFixture::Answer slow = bytes(QByteArray(1000, 's'));
        // Keeps the first download running long enough for the repeated request and the second
        // track to join it.
        slow.delayMs = 300;
        _server->script("/audio/slow.mp3", slow);
        const Track first(u"1"_s, u"One"_s, u"A"_s, std::nullopt, u"/audio/slow.mp3"_s, std::nullopt, 1);
        const Track second(u"2"_s, u"Two"_s, u"B"_s, std::nullopt, u"/audio/a.mp3"_s, std::nullopt, 1);

        // A QCoro task runs at once up to its first wait, so the downloads are already listed as
        // active when the next lines look, before the event loop has turned.
        QCoro::Task<> a = app.downloads->download(first, app.api.get());
        // A request for a track that is already being downloaded adds no second entry: three calls
        // give two active downloads.
        QCoro::Task<> again = app.downloads->download(first, app.api.get());
        QCoro::Task<> b = app.downloads->download(second, app.api.get());
        QCOMPARE(app.downloads->active().size(), 2);
        QCOMPARE(app.downloads->active().first().track.id(), u"1"_s);
        // The running downloads as rows, in the order they started.
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.index(0).data(DownloadTasksModel::TrackIdRole).toString(), u"1"_s);
        // All three tasks are awaited, the repeated one included, so none is still running when
        // the results are checked.
        QCoro::waitFor(std::move(a));
        QCoro::waitFor(std::move(again));
        QCoro::waitFor(std::move(b));

        QVERIFY(app.downloads->isDownloaded(u"1"_s) && app.downloads->isDownloaded(u"2"_s));
        // A single request for the audio shows that the repeated call did not fetch it again.
        QCOMPARE(_server->requestCount("/audio/slow.mp3"), 1);
        QCOMPARE(rows.rowCount(), 0);
        // Progress moved a row's progress and its status text in place, never anything else of it.
        QVERIFY(!progress.isEmpty());
        // The third argument of dataChanged is the list of changed roles. A view redraws only what
        // depends on them, so the list must stay this narrow.
        for (const QList<QVariant>& change : std::as_const(progress))
            QCOMPARE(change.at(2).value<QList<int>>(),
                     (QList<int>{DownloadTasksModel::ProgressRole, DownloadTasksModel::StatusRole}));
    }

    void scanSkipsDamagedFolders_data()
    {
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("audio"); // the audio file found, empty when the folder is skipped
        const QByteArray track = R"({"id":"t","title":"T","artist":"A","url":"/a"})";
        // With no audio named, the scan falls back to audio.mp3; the next row expects the same of
        // a null.
        QTest::newRow("no audio member")
            << R"({"track":)" + track + "}" << QStringList{u"audio.mp3"_s} << u"audio.mp3"_s;
        QTest::newRow("audio null") << R"({"track":)" + track + R"(,"audio":null})"
                                    << QStringList{u"audio.mp3"_s} << u"audio.mp3"_s;
        QTest::newRow("other audio name")
            << R"({"track":)" + track + R"(,"audio":"x.ogg"})" << QStringList{u"x.ogg"_s} << u"x.ogg"_s;
        // A readable meta.json is not enough: without the audio file there is nothing to play, so
        // the folder is skipped.
        QTest::newRow("audio file missing")
            << R"({"track":)" + track + R"(,"audio":"audio.mp3"})" << QStringList{} << QString();
        QTest::newRow("meta not JSON")
            << QByteArray("{\"track\":") << QStringList{u"audio.mp3"_s} << QString();
        QTest::newRow("no track") << QByteArray(R"({"audio":"audio.mp3"})") << QStringList{u"audio.mp3"_s}
                                  << QString();
        // Track::fromJson() refuses the whole track over one bad member, and the scan then skips
        // the folder.
        QTest::newRow("track with a wrong member type")
            << QByteArray(R"({"track":{"id":"t","title":5}})") << QStringList{u"audio.mp3"_s} << QString();
        QTest::newRow("empty id") << QByteArray(R"({"track":{"id":"","title":"T"}})")
                                  << QStringList{u"audio.mp3"_s} << QString();
        // The file this path leads to does exist, as the test writes it, so the folder can only be
        // skipped because the path leaves it.
        QTest::newRow("audio outside the folder")
            << R"({"track":)" + track + R"(,"audio":"../other/audio.mp3"})" << QStringList{u"audio.mp3"_s}
            << QString();
        // "." exists and lies within the folder, but it is a directory and not an audio file.
        QTest::newRow("audio is the folder")
            << R"({"track":)" + track + R"(,"audio":"."})" << QStringList{u"audio.mp3"_s} << QString();
        // A cover path that leads elsewhere discards the whole folder, even though its audio is
        // fine.
        QTest::newRow("cover outside the folder") << R"({"track":)" + track + R"(,"cover":"/etc/hostname"})"
                                                  << QStringList{u"audio.mp3"_s} << QString();
    }
    void scanSkipsDamagedFolders()
    {
        QFETCH(QByteArray, meta);
        QFETCH(QStringList, files);
        QFETCH(QString, audio);
        LibraryHarness& app = start();
        const QString folder = app.root() + u"/f"_s;
        // Written after start(), whose own scan has already ended, so the test has to ask for
        // another scan to have the folder noticed.
        writeFile(folder + u"/meta.json"_s, meta);
        for (const QString& file : files)
            writeFile(folder + u'/' + file, "audio");
        writeFile(app.root() + u"/other/audio.mp3"_s, "other");

        QCoro::waitFor(app.downloads->scan());

        // No path and an empty path both become an empty string here, which is what the rows of
        // skipped folders expect.
        QCOMPARE(app.downloads->localAudioPath(u"t"_s).value_or(QString()),
                 audio.isEmpty() ? QString() : folder + u'/' + audio);
        QVERIFY(QFileInfo::exists(folder + u"/meta.json"_s)); // a damaged folder stays on disk
    }

    void itemsAreSortedByCharacterCodes()
    {
        LibraryHarness& app = start();
        scriptTrack();
        // The tracks are downloaded one by one in an order that is not the sorted one, so the list
        // has to place each new item itself.
        for (const auto& [id, artist] :
             {std::pair(u"1"_s, u"b"_s), std::pair(u"2"_s, u"A"_s), std::pair(u"3"_s, u"a"_s),
              std::pair(u"4"_s, u"Ё"_s), std::pair(u"5"_s, u"\U0001F600"_s), std::pair(u"6"_s, u"\uFF21"_s)})
            app.download(trackOf(id, artist));

        // U+1F600 is stored as two UTF-16 units that begin with 0xD83D, below 0xFF21, so a plain
        // QString comparison would put it first. The order also ignores the locale: "A" comes
        // before "a", and "Ё" after all Latin letters.
        QStringList artists;
        for (const DownloadedTrack& item : app.downloads->items())
            artists.append(item.track.artist());
        // By code point: U+FF21 comes before U+1F600, although its UTF-16 unit is larger.
        QCOMPARE(artists, (QStringList{u"A"_s, u"a"_s, u"b"_s, u"Ё"_s, u"\uFF21"_s, u"\U0001F600"_s}));
    }

    void downloadWinsOverTheDevice()
    {
        LibraryHarness& app = start();
        scriptTrack();
        app.download(trackOf(u"t1"_s));
        // The device offers a file for "t1" too. None of these paths exist here, so the lookup
        // returns what was registered without looking at the disk.
        app.downloads->registerDevice({{u"t1"_s, u"/music/t1.mp3"_s}, {u"dev2"_s, u"/music/2.mp3"_s}});

        QCOMPARE(app.downloads->localAudioPath(u"t1"_s), app.root() + u"/t1/audio.mp3"_s);
        QCOMPARE(app.downloads->localAudioPath(u"dev2"_s), u"/music/2.mp3"_s);
        QCOMPARE(app.downloads->localAudioPath(u"none"_s), std::nullopt);
        // Each registration replaces the one before it, so an empty map forgets every device file.
        app.downloads->registerDevice({});
        QCOMPARE(app.downloads->localAudioPath(u"dev2"_s), std::nullopt);
    }

    void removeDeletesOnlyItsFolder()
    {
        LibraryHarness& app = start();
        scriptTrack();
        app.download(trackOf(u"t1"_s));
        app.download(trackOf(u"t2"_s));
        // Connected after both downloads, so it counts only what the removals announce.
        QSignalSpy changes(app.downloads.get(), &DownloadsProvider::changed);

        QCoro::waitFor(app.downloads->remove(u"t1"_s));
        // An id that was never downloaded is ignored: it must delete no folder, least of all the
        // root.
        QCoro::waitFor(app.downloads->remove(u"unknown"_s));

        QCOMPARE(folders(), QStringList{u"t2"_s});
        QVERIFY(!app.downloads->isDownloaded(u"t1"_s));
        QVERIFY(changes.count() >= 1);
        QVERIFY(QFileInfo::exists(app.root()));
    }

    void progressStatusText_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("status");
        QTest::newRow("nothing yet") << 0.0 << u"Загрузка…"_s;
        // 0.004 is 0.4 percent, which rounds to 0 and shows the same text as no progress at all;
        // 0.005 is the first value to show a number.
        QTest::newRow("under half a percent") << 0.004 << u"Загрузка…"_s;
        QTest::newRow("half a percent rounds up") << 0.005 << u"Загрузка 1%"_s;
        QTest::newRow("half") << 0.5 << u"Загрузка 50%"_s;
        QTest::newRow("all") << 1.0 << u"Загрузка 100%"_s;
    }
    void progressStatusText()
    {
        QFETCH(double, progress);
        QFETCH(QString, status);
        // The text depends on the number alone, so it can be checked without a model or a running
        // download.
        QCOMPARE(DownloadTasksModel::statusText(progress), status);
    }

    void removeStopsARunningDownload()
    {
        StallingServer stalling;
        // A stall limit the test never reaches: only the removal can end this download.
        _app = std::make_unique<LibraryHarness>(_dir->path(), stalling.baseUrl(),
                                                DownloadsProvider::Options{std::chrono::minutes(5)});
        _app->init();
        DownloadsProvider& downloads = *_app->downloads;
        // Started without waiting for it, since this download cannot finish by itself.
        downloads.startDownload(trackOf(u"t1"_s), _app->api.get());
        // Waits until part of the body has arrived: 1000 of 100000 bytes is a progress of 0.01.
        // Removing it earlier would not show that audio already on disk is cleared away.
        QTRY_VERIFY(!downloads.active().isEmpty() && downloads.active().constFirst().progress > 0);
        QCOMPARE(folders(), QStringList{u"t1.partial"_s}); // the partial audio is on disk

        QCoro::waitFor(downloads.remove(u"t1"_s));

        // The stopped download may take another turn of the event loop to leave the list, so this
        // polls instead of checking once.
        QTRY_VERIFY(downloads.active().isEmpty());
        QVERIFY(folders().isEmpty());
        QVERIFY(!downloads.isDownloaded(u"t1"_s));
        QVERIFY(!downloads.lastError()); // a stop is no failure
    }

    void refreshRescansThenReplays()
    {
        LibraryHarness& app = start();
        scriptTrack();
        app.signIn(u"ann"_s);
        app.download(trackOf(u"t1"_s));
        app.download(trackOf(u"t2"_s));
        // Both likes are kept for later and not sent, which gives the replay two entries to deal
        // with.
        QVERIFY(app.likeService->keepOfflineLike(trackOf(u"t1"_s), true));
        QVERIFY(app.likeService->keepOfflineLike(trackOf(u"t2"_s), true));
        _server->script("/api/favorites/toggle", HttpFixture::Answer::json(R"({"liked":true})"));
        // Deleted outside the program: the rescan forgets it, and the replay drops its like unsent.
        QVERIFY(QDir(app.root() + u"/t2"_s).removeRecursively());

        QSignalSpy scanning(app.downloads.get(), &DownloadsProvider::scanningChanged);
        QSignalSpy replayed(app.likeService.get(), &LikeService::replayEnded);
        // The scan runs on a pool thread and may end before refresh() returns.
        QCoro::waitFor(app.downloads->refresh());

        // One scan gives two signals, one when it starts and one when it ends.
        QCOMPARE(scanning.count(), 2);
        QTRY_COMPARE(replayed.count(), 1); // the likes' replay follows the rescan
        QVERIFY(!app.downloads->isDownloaded(u"t2"_s));
        QCOMPARE(app.likeService->pendingLikesCount(), 0);
        // Two likes were waiting and none is left, but only one request went out: the one for
        // "t1", whose folder still exists.
        QCOMPARE(_server->requestCount("/api/favorites/toggle"), 1);
    }

    void modelFollowsTheStore()
    {
        LibraryHarness& app = start();
        scriptTrack();
        // Created while the store is still empty, so every row must arrive through the store's
        // signals.
        DownloadsModel model(app.downloads.get(), app.likeService.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        app.download(trackOf(u"t1"_s, u"b"_s));
        app.download(trackOf(u"t2"_s, u"A"_s));

        QCOMPARE(model.count(), 2);
        const auto trackAt = [&model](int row) {
            return model.data(model.index(row), DownloadsModel::TrackRole).value<Track>();
        };
        // The artist "A" sorts before "b", so the track downloaded last takes row 0 and pushes
        // "t1" down to row 1.
        QCOMPARE(trackAt(0).id(), u"t2"_s);
        QCOMPARE(model.data(model.index(1), DownloadsModel::CoverPathRole).toString(),
                 app.root() + u"/t1/cover.jpg"_s);

        app.signIn(u"ann"_s);
        // Connected after the sign-in, so the single change counted below belongs to the like
        // alone.
        QSignalSpy rowsChanged(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(app.likeService->keepOfflineLike(trackOf(u"t1"_s), true));
        QCOMPARE(rowsChanged.count(), 1);
        QVERIFY(model.data(model.index(1), DownloadsModel::HasPendingLikeRole).toBool());

        // The player has to be set before play(), which hands it the list.
        model.setPlayer(app.player.get());
        model.play(1); // the whole list, from that row
        QCOMPARE(app.player->queue().size(), 2);
        QCOMPARE(app.player->current().id(), u"t1"_s);

        // A removal in the store takes the row away, and the track that was in row 1 moves up to
        // row 0.
        QCoro::waitFor(app.downloads->remove(u"t2"_s));
        QCOMPARE(model.count(), 1);
        QCOMPARE(trackAt(0).id(), u"t1"_s);
    }
};

QTEST_GUILESS_MAIN(TestDownloads)
#include "tst_downloads.moc"
