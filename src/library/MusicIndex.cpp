/*
 * Keeps a table of the files under a folder in SQLite and has TagLib read a file only when its
 * size or modification time differs from its row. scan and songsFor follow the same path: take a
 * turn, open the index, begin a transaction, compare each file with its row, write what changed
 * and commit. The turn, the connection and the statements are declared in that order, so an early
 * return finalizes the statements, closes the connection, which rolls back the open transaction,
 * and only then lets the next writer in. artwork uses neither the index nor the turns.
 */
#include "library/MusicIndex.h"

#include "core/Format.h"
#include "library/TagStream.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <attachedpictureframe.h>
#include <audioproperties.h>
#include <fileref.h>
#include <flacfile.h>
#include <id3v2tag.h>
#include <mp4file.h>
#include <mpegfile.h>
#include <tag.h>
#include <wavfile.h>
#include <xiphcomment.h>

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// TagLib's text goes through UTF-8. The trim comes last, so text that is only white space ends up
// empty and readTags takes it as missing.
QString fromTag(const TagLib::String& text)
{
    return outsideName(QString::fromStdString(text.to8Bit(true))).trimmed();
}

QByteArray fromBytes(const TagLib::ByteVector& bytes)
{
    // Copies the bytes, which belong to TagLib's frame or picture and go away with its file.
    return QByteArray(bytes.data(), int(bytes.size()));
}

struct Tags
{
    QString title;
    // None when the tag names no artist; stored as NULL rather than as empty text.
    std::optional<QString> artist;
    std::optional<qint64> durationMs;
};

// None when TagLib does not find audio it can read in the file: a type it knows with a length and
// a sample rate. A file of random bytes named ".mp3" is taken by TagLib's MPEG reader, which finds
// no frame and reports no length.
std::optional<Tags> readTags(const QFileInfo& file)
{
    // The FileRef only borrows the stream, so the stream is declared first and destroyed last.
    TagStream stream(file.filePath());
    const TagLib::FileRef ref(&stream, true, TagLib::AudioProperties::Average);
    const TagLib::AudioProperties* audio = ref.isNull() ? nullptr : ref.audioProperties();
    if (!audio || audio->lengthInMilliseconds() <= 0 || audio->sampleRate() <= 0)
        return std::nullopt;
    Tags tags;
    if (const TagLib::Tag* tag = ref.tag()) {
        tags.title = fromTag(tag->title());
        if (const QString artist = fromTag(tag->artist()); !artist.isEmpty())
            tags.artist = artist;
    }
    // A file without a title takes its name up to the last dot: "01. Intro.mp3" gives "01. Intro",
    // which then goes through outsideName.
    if (tags.title.isEmpty())
        tags.title = outsideName(file.completeBaseName());
    tags.durationMs = audio->lengthInMilliseconds();
    return tags;
}

// Every file under the folder; a folder reached twice (a link back up the tree) is walked once.
QList<QFileInfo> filesUnder(const QString& folder)
{
    QList<QFileInfo> files;
    QSet<QString> walked;
    // Used as a stack: with subfolders a and b, b is taken first and everything under it is walked
    // before a.
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        const QString dir = pending.takeLast();
        // Links are resolved only for this check; the files keep the path they were reached by. A
        // path that leads nowhere resolves to an empty string and is passed over.
        const QString canonical = QFileInfo(dir).canonicalFilePath();
        if (canonical.isEmpty() || walked.contains(canonical))
            continue;
        walked.insert(canonical);
        const QFileInfoList entries =
            QDir(dir).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.isDir())
                pending.append(entry.filePath());
            else if (entry.isFile())
                files.append(entry);
        }
    }
    return files;
}

// One deleter for both kinds of handle. A statement has to go before its connection: sqlite3_close
// refuses while a prepared statement is left.
struct Closer
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Db = std::unique_ptr<sqlite3, Closer>;
using Statement = std::unique_ptr<sqlite3_stmt, Closer>;

// Gives a null Statement when SQLite rejects the text, for instance when the table lacks a column;
// callers test for it before the first step.
Statement prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    return Statement(statement);
}

// Parameters are counted from 1 here, result columns from 0 in columnText.
void bindText(sqlite3_stmt* statement, int column, const std::optional<QString>& text)
{
    if (!text) {
        sqlite3_bind_null(statement, column);
        return;
    }
    const QByteArray utf8 = text->toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, since utf8 goes away on return.
    sqlite3_bind_text(statement, column, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Keeps NULL apart from empty text. The result is a copy, because SQLite's own buffer lasts only
// until the next step.
std::optional<QString> columnText(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// One row of the table without its path, which is the key in readRows. The time is in milliseconds
// since the epoch, as isCurrent compares it; the tags keep their defaults when audio is false.
struct Row
{
    qint64 id = 0;
    qint64 size = 0;
    qint64 modified = 0;
    bool audio = false;
    Tags tags;
};

// Non-audio files are kept too, so that a rescan does not try them again.
constexpr const char* schema = R"(
CREATE TABLE IF NOT EXISTS files(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    path TEXT NOT NULL UNIQUE,
    size INTEGER NOT NULL,
    modified INTEGER NOT NULL,
    audio INTEGER NOT NULL,
    title TEXT,
    artist TEXT,
    duration_ms INTEGER);
PRAGMA user_version = 1;
)";

// Loads the whole table keyed by path, so that scan can look files up without a query for each and
// can tell from what is left over which files are gone.
std::optional<QHash<QString, Row>> readRows(sqlite3* db)
{
    const Statement select =
        prepare(db, "SELECT id, path, size, modified, audio, title, artist, duration_ms FROM files");
    if (!select)
        return std::nullopt;
    QHash<QString, Row> rows;
    while (sqlite3_step(select.get()) == SQLITE_ROW) {
        Row row;
        row.id = sqlite3_column_int64(select.get(), 0);
        row.size = sqlite3_column_int64(select.get(), 2);
        row.modified = sqlite3_column_int64(select.get(), 3);
        row.audio = sqlite3_column_int(select.get(), 4) != 0;
        row.tags.title = columnText(select.get(), 5).value_or(QString());
        row.tags.artist = columnText(select.get(), 6);
        if (sqlite3_column_type(select.get(), 7) != SQLITE_NULL)
            row.tags.durationMs = sqlite3_column_int64(select.get(), 7);
        rows.insert(columnText(select.get(), 1).value_or(QString()), row);
    }
    return rows;
}

Db open(const QString& indexPath)
{
    sqlite3* opened = nullptr;
    const QByteArray file = QFile::encodeName(indexPath);
    const int status =
        sqlite3_open_v2(file.constData(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite can hand out a connection even when opening fails, so it is owned before the status
    // is looked at and gets closed either way.
    Db db(opened);
    if (status != SQLITE_OK)
        return nullptr;
    // A scan and a file opened by itself may meet on the index.
    sqlite3_busy_timeout(db.get(), 10'000);
    if (sqlite3_exec(db.get(), schema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return nullptr;
    return db;
}

// Writes what a file holds now into its row (a new row for a new path; a row a file opened by
// itself added meanwhile is the path's row).
class Writer
{
public:
    // The update on conflict keeps the row and so its id, which deleting and inserting again would
    // not. RETURNING gives the id for a new row and an updated one alike.
    explicit Writer(sqlite3* db)
        : _write(prepare(db, "INSERT INTO files(path, size, modified, audio, title, artist, duration_ms) "
                             "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(path) DO UPDATE SET "
                             "size = excluded.size, modified = excluded.modified, audio = excluded.audio, "
                             "title = excluded.title, artist = excluded.artist, "
                             "duration_ms = excluded.duration_ms RETURNING id"))
    {
    }
    bool ready() const { return bool(_write); }

    // A missing row counts as not current, which is how a new file comes to be read. Both values
    // have to match exactly: a file of the same size is read again when its time is later, and
    // also when it is earlier.
    static bool isCurrent(const std::optional<Row>& row, const QFileInfo& file)
    {
        return row && row->size == file.size() && row->modified == file.lastModified().toMSecsSinceEpoch();
    }

    // Writes the file's tags as read (none: not audio); none when the row cannot be written.
    std::optional<Row> refresh(const QFileInfo& file, const std::optional<Tags>& tags)
    {
        sqlite3_stmt* write = _write.get();
        sqlite3_reset(write);
        bindText(write, 1, file.absoluteFilePath());
        Row fresh;
        fresh.size = file.size();
        fresh.modified = file.lastModified().toMSecsSinceEpoch();
        sqlite3_bind_int64(write, 2, fresh.size);
        sqlite3_bind_int64(write, 3, fresh.modified);
        sqlite3_bind_int(write, 4, tags ? 1 : 0);
        bindText(write, 5, tags ? std::optional(tags->title) : std::nullopt);
        bindText(write, 6, tags ? tags->artist : std::nullopt);
        // Bound values survive sqlite3_reset, so a missing duration has to be bound as null;
        // otherwise the row would get the duration of the file written before it.
        if (tags && tags->durationMs)
            sqlite3_bind_int64(write, 7, *tags->durationMs);
        else
            sqlite3_bind_null(write, 7);
        if (sqlite3_step(write) != SQLITE_ROW)
            return std::nullopt;
        fresh.id = sqlite3_column_int64(write, 0);
        // The step stopped at the returned row. The reset finishes the statement, without which
        // SQLite would refuse the caller's COMMIT, and makes it ready for the next file's values.
        sqlite3_reset(write);
        fresh.audio = tags.has_value();
        if (tags)
            fresh.tags = *tags;
        return fresh;
    }

private:
    Statement _write;
};

// The index's writers in this process take turns. A scan keeps its write transaction from one file
// to the next only while no file opened by itself waits for the index, so that such a file plays
// at once however long the scan is.
class WriterTurns
{
public:
    enum class Writer { Scan, Opened };

    // Holds the index for `writer` until the object goes.
    class Turn
    {
    public:
        // Blocks until the index is free for this kind of writer.
        Turn(WriterTurns& turns, Writer writer) : _turns(turns), _writer(writer) { _turns.take(_writer); }
        ~Turn() { _turns.give(); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

        bool someoneWaits() const { return _turns.openedWaiting(); }
        // Lets the files that wait go first, then takes the index again.
        void giveWay()
        {
            // To be called with no transaction open: the next writer uses a connection of its own
            // and would otherwise run into the database's write lock.
            _turns.give();
            _turns.take(_writer);
        }

    private:
        WriterTurns& _turns;
        Writer _writer;
    };

    static WriterTurns& shared()
    {
        // One object for the process, whichever index file is meant, so scans of different indexes
        // take turns as well.
        static WriterTurns turns;
        return turns;
    }

private:
    // An opened file waits only for the index to be free, a scan also until no opened file waits.
    // If two opened files wait while a scan gives way, the count is 2: the first takes the index
    // and leaves 1, so the scan stays asleep; the second takes it and leaves 0, and when it gives
    // the index back the scan goes on.
    void take(Writer writer)
    {
        std::unique_lock lock(_mutex);
        if (writer == Writer::Opened) {
            // Counted before the wait, so that a scan holding the index sees it through
            // someoneWaits.
            ++_openedWaiting;
            _free.wait(lock, [this] { return !_taken; });
            --_openedWaiting;
        } else {
            _free.wait(lock, [this] { return !_taken && _openedWaiting == 0; });
        }
        _taken = true;
    }
    void give()
    {
        {
            std::lock_guard lock(_mutex);
            _taken = false;
        }
        // Wakes all waiters because their conditions differ: a single wake-up could reach a scan
        // that must go on waiting, while the opened file that may run sleeps on.
        _free.notify_all();
    }
    bool openedWaiting() const
    {
        std::lock_guard lock(_mutex);
        return _openedWaiting > 0;
    }

    // Guards the two fields below and is held only for a moment; the long hold on the index is
    // _taken.
    mutable std::mutex _mutex;
    std::condition_variable _free;
    bool _taken = false;
    int _openedWaiting = 0;
};

// Compared with the whole base name, ignoring case: "Cover.png" matches, "cover-back.png" does
// not.
const QStringList coverNames{u"cover"_s, u"folder"_s, u"front"_s};
const QStringList imageFilters{u"*.jpg"_s, u"*.jpeg"_s, u"*.png"_s};

// Takes the first frame under APIC that TagLib parsed as a picture, whatever kind of picture it is
// marked as.
QByteArray id3Picture(TagLib::ID3v2::Tag* tag)
{
    if (!tag)
        return {};
    const TagLib::ID3v2::FrameList frames = tag->frameListMap()["APIC"];
    for (TagLib::ID3v2::Frame* frame : frames) {
        if (const auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame))
            return fromBytes(picture->picture());
    }
    return {};
}

QByteArray embeddedPicture(const QString& path)
{
    TagStream stream(path);
    // The second argument leaves out the audio properties, which finding a picture does not need.
    TagLib::FileRef ref(&stream, false);
    if (ref.isNull())
        return {};
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file()))
        return mpeg->hasID3v2Tag() ? id3Picture(mpeg->ID3v2Tag()) : QByteArray();
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(ref.file()))
        return wav->hasID3v2Tag() ? id3Picture(wav->ID3v2Tag()) : QByteArray();
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(ref.file())) {
        const TagLib::List<TagLib::FLAC::Picture*> pictures = flac->pictureList();
        return pictures.isEmpty() ? QByteArray() : fromBytes(pictures.front()->data());
    }
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(ref.file())) {
        if (!mp4->tag() || !mp4->tag()->contains("covr"))
            return {};
        const TagLib::MP4::CoverArtList covers = mp4->tag()->item("covr").toCoverArtList();
        return covers.isEmpty() ? QByteArray() : fromBytes(covers.front().data());
    }
    // Asks for the tag rather than the file type, so one branch serves the Ogg formats whose tag
    // is a Xiph comment.
    if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(ref.tag())) {
        const TagLib::List<TagLib::FLAC::Picture*> pictures = xiph->pictureList();
        return pictures.isEmpty() ? QByteArray() : fromBytes(pictures.front()->data());
    }
    return {};
}

QString coverBeside(const QString& path)
{
    const QFileInfoList images =
        QFileInfo(path).dir().entryInfoList(imageFilters, QDir::Files | QDir::Readable, QDir::Name);
    // The images come in name order, not in the order of coverNames: cover.jpg beats front.jpg
    // because it sorts first. Of back.jpg and folder.jpg the named folder.jpg is taken; of
    // back.jpg and disc.jpg neither is named, so back.jpg is taken as the first.
    for (const QFileInfo& image : images) {
        if (coverNames.contains(image.completeBaseName(), Qt::CaseInsensitive))
            return image.filePath();
    }
    return images.isEmpty() ? QString() : images.constFirst().filePath();
}

} // namespace

namespace MusicIndex {

std::optional<Scan> scan(const QString& folder, const QString& indexPath)
{
    WriterTurns::Turn turn(WriterTurns::shared(), WriterTurns::Writer::Scan);
    const Db db = open(indexPath);
    if (!db)
        return std::nullopt;
    // IMMEDIATE takes SQLite's write lock now and not at the first write, so no other connection
    // can change the rows between reading them and writing.
    if (sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<QHash<QString, Row>> known = readRows(db.get());
    if (!known)
        return std::nullopt;

    Writer writer(db.get());
    const Statement remove = prepare(db.get(), "DELETE FROM files WHERE id = ?1");
    if (!writer.ready() || !remove)
        return std::nullopt;

    // The counts overlap: with ten songs and two images already in the index and one song changed
    // since, read is 1, skipped is 2 and songs holds ten. A new file that is not audio adds to
    // both read and skipped.
    Scan result;
    for (const QFileInfo& entry : filesUnder(folder)) {
        // The batch committed here stays in the index even if the scan fails later on.
        if (turn.someoneWaits()) {
            if (sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                return std::nullopt;
            turn.giveWay();
            // The rows in known are not read again after the pause. A file that songsFor recorded
            // meanwhile looks new or changed here, is read once more, and the write finds its row
            // by path and returns the id it already has.
            if (sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                return std::nullopt;
        }
        const QString path = entry.absoluteFilePath();
        std::optional<Row> row;
        // Taking the row out marks the file as still there; what remains after the loop was not
        // met in this walk.
        if (const auto it = known->constFind(path); it != known->cend()) {
            row = *it;
            known->erase(it);
        }
        if (!writer.isCurrent(row, entry)) {
            row = writer.refresh(entry, readTags(entry));
            if (!row)
                return std::nullopt;
            ++result.read;
        }
        if (!row->audio) {
            ++result.skipped;
            continue;
        }
        result.songs.append(
            DeviceSong{row->id, path, row->tags.title, row->tags.artist, row->tags.durationMs});
    }
    // Files that are gone leave the index; their ids are never given again.
    const QString inside = QDir(folder).absolutePath() + u'/';
    // Only rows below the folder are removed, since the others belong to files opened by
    // themselves. The slash at the end of the prefix matters: for the folder /music it keeps
    // /music2/a.mp3 from matching.
    for (auto gone = known->cbegin(); gone != known->cend(); ++gone) {
        if (!gone.key().startsWith(inside))
            continue;
        // SQLite accepts a new value only after the previous run of the statement has been reset.
        sqlite3_reset(remove.get());
        sqlite3_bind_int64(remove.get(), 1, gone->id);
        if (sqlite3_step(remove.get()) != SQLITE_DONE)
            return std::nullopt;
    }
    if (sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;

    // Equal titles are ordered by id, so the order does not depend on the walk: "Alba" with id 7
    // comes after "alba" with id 3.
    std::stable_sort(result.songs.begin(), result.songs.end(), [](const DeviceSong& a, const DeviceSong& b) {
        const int order = QString::compare(a.title, b.title, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.id < b.id;
    });
    return result;
}

// One entry goes out for each path, so results can be matched to paths by position. The whole call
// is one transaction: a failed write leaves none of its rows in the index.
std::optional<QList<std::optional<DeviceSong>>> songsFor(const QStringList& paths, const QString& indexPath)
{
    WriterTurns::Turn turn(WriterTurns::shared(), WriterTurns::Writer::Opened);
    const Db db = open(indexPath);
    if (!db)
        return std::nullopt;
    const Statement find = prepare(
        db.get(), "SELECT id, size, modified, audio, title, artist, duration_ms FROM files WHERE path = ?1");
    Writer writer(db.get());
    if (!find || !writer.ready() ||
        sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;
    QList<std::optional<DeviceSong>> songs;
    for (const QString& given : paths) {
        const QFileInfo file(given);
        if (!file.isFile()) {
            songs.append(std::nullopt);
            continue;
        }
        const QString path = file.absoluteFilePath();
        std::optional<Row> row;
        sqlite3_reset(find.get());
        bindText(find.get(), 1, path);
        if (sqlite3_step(find.get()) == SQLITE_ROW) {
            row = Row{};
            row->id = sqlite3_column_int64(find.get(), 0);
            row->size = sqlite3_column_int64(find.get(), 1);
            row->modified = sqlite3_column_int64(find.get(), 2);
            row->audio = sqlite3_column_int(find.get(), 3) != 0;
            row->tags.title = columnText(find.get(), 4).value_or(QString());
            row->tags.artist = columnText(find.get(), 5);
            if (sqlite3_column_type(find.get(), 6) != SQLITE_NULL)
                row->tags.durationMs = sqlite3_column_int64(find.get(), 6);
        }
        if (!writer.isCurrent(row, file)) {
            const std::optional<Tags> tags = readTags(file);
            // A file that is no audio gets no row here: only the folder's own files are kept as such.
            if (!tags && !row) {
                songs.append(std::nullopt);
                continue;
            }
            // The tags can be none here when a row exists: a file that was audio and no longer is
            // keeps its row and id, now marked as not audio.
            row = writer.refresh(file, tags);
            if (!row)
                return std::nullopt;
        }
        if (row->audio)
            songs.append(DeviceSong{row->id, path, row->tags.title, row->tags.artist, row->tags.durationMs});
        else
            songs.append(std::nullopt);
    }
    if (sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;
    return songs;
}

QImage artwork(const QString& path, const QSize& size)
{
    QImage image;
    if (const QByteArray embedded = embeddedPicture(path); !embedded.isEmpty())
        image.loadFromData(embedded);
    // Also reached when embedded bytes exist but do not decode as an image.
    if (image.isNull()) {
        if (const QString beside = coverBeside(path); !beside.isEmpty())
            image.load(beside);
    }
    // The result covers the size and may exceed it on one side: a 1000x500 picture asked for at
    // 200x200 becomes 400x200, and the caller has to crop if it needs the exact size. Smaller
    // pictures are scaled up.
    if (!image.isNull() && size.isValid() && !size.isEmpty())
        image = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image;
}

} // namespace MusicIndex
