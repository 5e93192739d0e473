// The music on this computer: the folder's index (tags, files that change between scans, stable
// ids), the pictures, and the device view's songs as tracks.

#include "LibraryHarness.h"
#include "TaggedFiles.h"
#include "library/DeviceModel.h"
#include "library/FolderMediaLibrary.h"
#include "library/MusicIndex.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <sqlite3.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Keeps the order of the songs, so comparing titles also checks how the scan sorts them.
QStringList titlesOf(const QList<DeviceSong>& songs)
{
    QStringList titles;
    for (const DeviceSong& song : songs)
        titles.append(song.title);
    return titles;
}

// The result points into the list that was passed in: it is valid while that list lives unchanged,
// and null when no song has the path.
const DeviceSong* songAt(const QList<DeviceSong>& songs, const QString& path)
{
    for (const DeviceSong& song : songs) {
        if (song.path == path)
            return &song;
    }
    return nullptr;
}

// A media library whose answers the test sets.
class ScriptedLibrary : public MediaLibrary
{
public:
    bool granted = true;
    bool grantOnRequest = true;
    int requests = 0;
    // An empty list means that no songs were found; nullopt means that the library could not be
    // read. DeviceModel reports an error for the second.
    std::optional<QList<DeviceSong>> listed = QList<DeviceSong>();

    QCoro::Task<bool> hasPermission() override { co_return granted; }
    QCoro::Task<bool> requestPermission() override
    {
        // Counted so that a test can tell a permission that was asked for from one that was there
        // already.
        ++requests;
        granted = grantOnRequest;
        co_return granted;
    }
    QCoro::Task<std::optional<QList<DeviceSong>>> songs() override { co_return listed; }
};

} // namespace

// Most tests write files into a music folder below the temporary directory and scan it into an
// SQLite index beside that folder, then check the songs and the counts of files read and skipped.
// A second scan with the same index shows what is remembered between scans. The last tests put
// DeviceModel on top, first with a real folder and then with the scripted library.
class TestMusicIndex : public LibraryTestCase
{
    Q_OBJECT

    QString music() const { return _dir->path() + u"/Music"_s; }
    QString index() const { return _dir->path() + u"/index.sqlite"_s; }
    MusicIndex::Scan scan() const
    {
        const std::optional<MusicIndex::Scan> result = MusicIndex::scan(music(), index());
        // A failed scan becomes one with counts of -1, which no real scan is expected to give, so
        // the comparison fails and no empty optional is read.
        return result.value_or(MusicIndex::Scan{{}, -1, -1});
    }

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void tagsMissingTagsAndFilesThatAreNotAudio()
    {
        QVERIFY(TaggedFiles::writeWav(music() + u"/b/tagged.wav"_s, 1500, u"Звезда"_s, u"Кино"_s));
        QVERIFY(TaggedFiles::writeWav(music() + u"/untagged song.wav"_s, 2000));
        QVERIFY(TaggedFiles::writeWav(music() + u"/artist only.wav"_s, 500, {}, u"Someone"_s));
        QFile damaged(music() + u"/damaged.flac"_s);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // The name says FLAC but the content is 4096 times the same letter, so it has to be
        // skipped for what it holds.
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        QFile notes(music() + u"/notes.txt"_s);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not music");
        notes.close();

        const MusicIndex::Scan result = scan();

        // A file without a title tag is listed under its file name without the extension, even
        // when it has an artist. Subfolders are searched too, and the titles come sorted, the
        // Cyrillic one last.
        QCOMPARE(titlesOf(result.songs), (QStringList{u"artist only"_s, u"untagged song"_s, u"Звезда"_s}));
        // Skipped files count as read: three songs, the damaged file and the notes make 5, of
        // which 2 are skipped.
        QCOMPARE(result.read, 5);
        QCOMPARE(result.skipped, 2);
        const DeviceSong* tagged = songAt(result.songs, music() + u"/b/tagged.wav"_s);
        QVERIFY(tagged);
        QCOMPARE(tagged->artist, std::optional(u"Кино"_s));
        QCOMPARE(tagged->durationMs, std::optional<qint64>(1500));
        const DeviceSong* untagged = songAt(result.songs, music() + u"/untagged song.wav"_s);
        QVERIFY(untagged);
        // No artist tag gives no value, which is not the same as an empty name.
        QVERIFY(!untagged->artist);
    }

    // A file is audio by what it holds, not by its name: random bytes named ".mp3" are not songs, and
    // a 4 GiB one (which TagLib once searched through for minutes) is given up after a few megabytes.
    void filesNamedAsAudioThatHoldNone()
    {
        QVERIFY(TaggedFiles::writeWav(music() + u"/real.wav"_s, 800, u"Real"_s));
        // A fixed seed writes the same bytes on every run, so a failure can be repeated.
        QRandomGenerator random(20261218);
        for (int i = 0; i < 40; ++i) {
            QByteArray bytes(64 * 1024, Qt::Uninitialized);
            // fillRange counts in 32-bit words, so 65536 bytes are 16384 of them.
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            QFile noise(music() + u"/noise %1.mp3"_s.arg(i));
            QVERIFY(noise.open(QIODevice::WriteOnly));
            noise.write(bytes);
        }
        QFile huge(music() + u"/huge.mp3"_s);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(qint64(4) << 30)); // sparse: no disk taken

        const MusicIndex::Scan result = scan();

        QCOMPARE(titlesOf(result.songs), QStringList{u"Real"_s});
        // The 40 noise files and the huge one.
        QCOMPARE(result.skipped, 41);
        const auto opened = MusicIndex::songsFor({huge.fileName(), music() + u"/noise 0.mp3"_s}, index());
        // The result keeps one place for every path asked for, in their order, and a file that is
        // no song leaves its place empty.
        QVERIFY(opened && opened->size() == 2);
        QVERIFY(!opened->at(0) && !opened->at(1));
    }

    // Tags and pictures are read without ever opening a file for writing, and a file opened by
    // itself that is not audio leaves no row in the index.
    void filesAreOnlyRead()
    {
        const QString song = music() + u"/song.wav"_s;
        QVERIFY(TaggedFiles::writeWav(song, 500, u"Song"_s, {}, TaggedFiles::png(Qt::red)));
        const QString notes = _dir->path() + u"/elsewhere/notes"_s;
        QVERIFY(QDir().mkpath(QFileInfo(notes).path()));
        QFile text(notes);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not music at all");
        text.close();

        // Non-blocking, so the loop below ends once no events are left and does not wait for more.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        QHash<int, QString> watched;
        for (const QString& file : {song, notes}) {
            // The kernel reports closing a file that was open for writing apart from closing one
            // that was open for reading. The watches are added after both files are written, so
            // the test's own writes are not among the events.
            const int added = inotify_add_watch(watch, QFile::encodeName(file).constData(),
                                                IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
            QVERIFY(added >= 0);
            watched.insert(added, file);
        }

        QCOMPARE(scan().songs.size(), 1);
        QVERIFY(!MusicIndex::artwork(song, QSize(8, 8)).isNull());
        // The notes lie outside the music folder, so this call and not the scan is what reads
        // them.
        const auto opened = MusicIndex::songsFor({notes, song}, index());
        QVERIFY(opened && !opened->at(0) && opened->at(1));

        QSet<QString> read;
        // The events are read in place through a cast pointer, so the buffer needs the alignment
        // of their struct.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                QVERIFY2(!(event->mask & IN_CLOSE_WRITE), qPrintable(watched.value(event->wd)));
                if (event->mask & IN_CLOSE_NOWRITE)
                    read.insert(watched.value(event->wd));
                // Events vary in size: a fixed header, then as many bytes of name as "len" says.
                // One read can return several, and stepping by the header alone would misread the
                // next if a name were there.
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        // Both files were really opened; without this check the loop would also pass if there were
        // no events at all.
        QCOMPARE(read, (QSet<QString>{song, notes}));

        sqlite3* db = nullptr;
        // Looks into the index with SQLite itself, because a scan would not show a row left behind
        // for a file that is no song.
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(index()).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        const auto closeDb = qScopeGuard([db] { sqlite3_close(db); });
        sqlite3_stmt* rows = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT path FROM files", -1, &rows, nullptr), SQLITE_OK);
        QStringList paths;
        while (sqlite3_step(rows) == SQLITE_ROW)
            paths.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))));
        // The statement is finalized before the guard closes the database, which SQLite refuses to
        // do while a statement is open.
        sqlite3_finalize(rows);
        QCOMPARE(paths, QStringList{song});
    }

    // A file opened by itself plays while a long scan goes on: the scan lets it use the index
    // between two of its files.
    void aFileOpenedDuringAScanIsNotKeptWaiting()
    {
        QVERIFY(QDir().mkpath(music()));
        // Six large files that hold no audio keep the scan busy long enough for the call below to
        // fall inside it. They are sparse and take almost no disk.
        for (int i = 0; i < 6; ++i) {
            QFile huge(music() + u"/huge %1.mp3"_s.arg(i));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(qint64(4) << 30));
        }
        const QString song = _dir->path() + u"/elsewhere/song.wav"_s;
        QVERIFY(TaggedFiles::writeWav(song, 500, u"Song"_s));
        QFuture<std::optional<MusicIndex::Scan>> scanning =
            QtConcurrent::run(&MusicIndex::scan, music(), index());
        // The index file appears once the scan is at work; asking earlier could finish before the
        // scan had begun.
        QTRY_VERIFY(QFileInfo::exists(index()));

        const auto opened = MusicIndex::songsFor({song}, index());

        // The scan is still going after the song was returned, so the call did not wait for its
        // end. This has to be checked before anything else that takes time.
        QVERIFY(scanning.isRunning());
        QVERIFY(opened && opened->at(0));
        QCOMPARE(opened->at(0)->title, u"Song"_s);
        // The scan works in the temporary folder, so it must end before cleanup.
        scanning.waitForFinished();
        QVERIFY(scanning.result());
    }

    void rescansReadOnlyWhatChangedAndKeepIds()
    {
        const QString kept = music() + u"/kept.wav"_s;
        const QString changed = music() + u"/changed.wav"_s;
        const QString removed = music() + u"/removed.wav"_s;
        QVERIFY(TaggedFiles::writeWav(kept, 500, u"Kept"_s));
        QVERIFY(TaggedFiles::writeWav(changed, 500, u"Before"_s));
        QVERIFY(TaggedFiles::writeWav(removed, 500, u"Removed"_s));
        const MusicIndex::Scan first = scan();
        QCOMPARE(first.songs.size(), 3);

        const MusicIndex::Scan unchanged = scan();
        // No file was opened again, yet the songs are complete: they come from the index.
        QCOMPARE(unchanged.read, 0);
        QCOMPARE(unchanged.songs.size(), 3);
        for (const DeviceSong& song : first.songs)
            QCOMPARE(songAt(unchanged.songs, song.path)->id, song.id);

        // 900 ms of sound in place of 500 changes the size, so the rewrite is noticed even when
        // both writes fall on the same timestamp.
        QVERIFY(TaggedFiles::writeWav(changed, 900, u"After"_s)); // another size
        QVERIFY(QFile::remove(removed));
        QVERIFY(TaggedFiles::writeWav(music() + u"/new.wav"_s, 500, u"New"_s));
        const MusicIndex::Scan later = scan();

        // The rewritten file and the new one; the kept file is not read again.
        QCOMPARE(later.read, 2);
        QCOMPARE(titlesOf(later.songs), (QStringList{u"After"_s, u"Kept"_s, u"New"_s}));
        // The id belongs to the path and survives a change of content, so whatever refers to the
        // song by its id still finds it.
        QCOMPARE(songAt(later.songs, changed)->id, songAt(first.songs, changed)->id);
        QCOMPARE(songAt(later.songs, kept)->id, songAt(first.songs, kept)->id);
        // A removed file's id is never given to another.
        QVERIFY(songAt(later.songs, music() + u"/new.wav"_s)->id > songAt(first.songs, removed)->id);
    }

    void aLinkLoopIsWalkedOnce()
    {
        QVERIFY(TaggedFiles::writeWav(music() + u"/a/song.wav"_s, 500, u"Song"_s));
        // The link in "a" leads back to the music folder, so following it without a check would
        // never end. The next one gives "a" a second name. The song can thus be reached by many
        // paths and is listed once.
        QVERIFY(QFile::link(music(), music() + u"/a/up"_s));
        QVERIFY(QFile::link(music() + u"/a"_s, music() + u"/again"_s));

        const MusicIndex::Scan result = scan();

        QCOMPARE(titlesOf(result.songs), QStringList{u"Song"_s});
    }

    void anIndexThatCannotBeWrittenFails()
    {
        QVERIFY(TaggedFiles::writeWav(music() + u"/song.wav"_s, 500, u"Song"_s));
        QVERIFY(QDir().mkpath(index())); // a folder where the index file should be
        // The failure is told by an empty optional, so it cannot be taken for a folder without
        // songs.
        QVERIFY(!MusicIndex::scan(music(), index()));
    }

    void artworkIsEmbeddedElseBesideTheSong()
    {
        const QString embedded = music() + u"/one/embedded.wav"_s;
        const QString beside = music() + u"/two/beside.wav"_s;
        const QString none = music() + u"/three/none.wav"_s;
        QVERIFY(TaggedFiles::writeWav(embedded, 500, u"E"_s, {}, TaggedFiles::png(Qt::red)));
        QVERIFY(TaggedFiles::writeWav(beside, 500, u"B"_s));
        QVERIFY(TaggedFiles::writeWav(none, 500, u"N"_s));
        // Its name sorts before the cover's, so taking simply the first picture in the folder
        // would find this one.
        QImage(4, 4, QImage::Format_RGB32).save(music() + u"/two/aaa.png"_s); // not the cover
        QImage cover(4, 4, QImage::Format_RGB32);
        cover.fill(Qt::blue);
        QVERIFY(cover.save(music() + u"/two/Cover.jpg"_s));

        // The picture is asked for at 16 by 16, and the pixel is taken from the middle, away from
        // any edges.
        QCOMPARE(MusicIndex::artwork(embedded, QSize(16, 16)).pixelColor(8, 8), QColor(Qt::red));
        // An empty size asks for the picture as it is, here 4 by 4.
        const QImage found = MusicIndex::artwork(beside, {});
        QCOMPARE(found.size(), QSize(4, 4));
        // JPEG is lossy, so the blue is compared with a limit and not exactly as with the embedded
        // PNG.
        QVERIFY(found.pixelColor(2, 2).blue() > 200);
        QVERIFY(MusicIndex::artwork(none, {}).isNull());
        QVERIFY(MusicIndex::artwork(music() + u"/missing.wav"_s, {}).isNull());
    }

    void theViewsSongsPlayFromTheirFiles()
    {
        LibraryHarness& app = start();
        const QString path = music() + u"/song.wav"_s;
        // One millisecond short of a minute: the length is cut to whole seconds, so 59 and "0:59"
        // are expected and not 60.
        QVERIFY(TaggedFiles::writeWav(path, 59'999, u"Song"_s));
        // Declared before the model, which is given a plain pointer to it, so the model is
        // destroyed first.
        FolderMediaLibrary library(music(), index());
        DeviceModel model;
        // Checks the model's signals and indexes during every load below and reports a mistake as
        // a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setLibrary(&library);
        model.setDownloads(app.downloads.get());
        model.setPlayer(app.player.get());

        QCoro::waitFor(model.load(false));

        QCOMPARE(model.rowCount(), 1);
        const Track track = model.data(model.index(0), DeviceModel::TrackRole).value<Track>();
        QVERIFY(track.id().startsWith("dev"_L1));
        QCOMPARE(track.url(), u"device:"_s + path);
        // The track's artist stays empty while the row shows a word for "unknown", so that word
        // does not get into the track's own data.
        QCOMPARE(track.artist(), QString());
        QCOMPARE(track.durationSec(), 59);
        QCOMPARE(model.data(model.index(0), DeviceModel::ArtistRole).toString(), u"Неизвестный"_s);
        QCOMPARE(model.data(model.index(0), DeviceModel::DurationRole).toString(), u"0:59"_s);
        // Loading the model also registers the song's file with the downloads under the track's
        // id, which is how a path is found for it.
        QCOMPARE(app.downloads->localAudioPath(track.id()), std::optional(path));
        QCOMPARE(model.subtitle(), u"1 трек на компьютере"_s); // a desktop's own music

        // Scanned again: the same id.
        QCoro::waitFor(model.load(false));
        QCOMPARE(model.data(model.index(0), DeviceModel::TrackRole).value<Track>().id(), track.id());

        model.play(0);
        QCOMPARE(app.player->current().id(), track.id());
    }

    // The first four columns are the setup, the last three the result. Being refused is no error:
    // the text stays empty and "permission" alone tells it. A failing library does give a text,
    // with the permission still granted.
    void loadOutcomes_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("request");
        QTest::addColumn<bool>("grantOnRequest");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("permission");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("error");
        QTest::newRow("granted earlier: no request")
            << true << false << false << false << true << 1 << QString();
        QTest::newRow("refused, not asked") << false << false << true << false << false << 0 << QString();
        QTest::newRow("asked and granted") << false << true << true << false << true << 1 << QString();
        QTest::newRow("asked and refused") << false << true << false << false << false << 0 << QString();
        QTest::newRow("the library fails")
            << true << false << false << true << true << 0 << u"Не удалось прочитать музыку на устройстве"_s;
    }
    void loadOutcomes()
    {
        QFETCH(bool, granted);
        QFETCH(bool, request);
        QFETCH(bool, grantOnRequest);
        QFETCH(bool, failing);
        QFETCH(bool, permission);
        QFETCH(int, rows);
        QFETCH(QString, error);
        LibraryHarness& app = start();
        ScriptedLibrary library;
        library.granted = granted;
        library.grantOnRequest = grantOnRequest;
        // Song 7 has a file and an empty artist, song 8 has no path. The ids become "dev7" and
        // "dev8", which the last checks look up.
        library.listed =
            QList<DeviceSong>{DeviceSong{7, u"/m/a.mp3"_s, u"A"_s, u""_s, std::nullopt},
                              DeviceSong{8, QString(), u"No file"_s, std::nullopt, std::nullopt}};
        if (failing)
            library.listed.reset();
        DeviceModel model;
        model.setLibrary(&library);
        model.setDownloads(app.downloads.get());

        QCoro::waitFor(model.load(request));

        // One request at most, and none when access was granted earlier or the caller did not want
        // to ask.
        QCOMPARE(library.requests, !granted && request ? 1 : 0);
        QCOMPARE(model.permission(), permission);
        QCOMPARE(model.rowCount(), rows);
        QCOMPARE(model.error(), error);
        // Loading has ended in every row, including those refused or failing, so the view does not
        // stay busy.
        QVERIFY(!model.loading());
        // A song without a file is neither listed nor registered.
        QCOMPARE(app.downloads->localAudioPath(u"dev7"_s).has_value(), rows == 1);
        QVERIFY(!app.downloads->localAudioPath(u"dev8"_s));
    }

    void lengthsAsText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds only") << qint64(7) << u"0:07"_s;
        QTest::newRow("minutes") << qint64(225) << u"3:45"_s;
        // 3662 is 61 times 60 plus 2: minutes run on past 59 and no hours are shown. The seconds
        // always have two digits, as in 0:07.
        QTest::newRow("over an hour") << qint64(3662) << u"61:02"_s;
    }
    void lengthsAsText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(DeviceModel::formatSeconds(seconds), text);
    }
};

QTEST_GUILESS_MAIN(TestMusicIndex)
#include "tst_musicindex.moc"
