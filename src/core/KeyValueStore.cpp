/*
 * Keeps typed values in a hash in memory and mirrors them to SQLite on one background thread.
 * Getters answer from _values; a write changes _values at once and posts a job, and ioLoop runs
 * the jobs in posting order, the opening of the file first. Results come back to the object's
 * thread as queued calls, which update _state or _writesDone and emit the signals that ready() and
 * flush() wait for. _db and _unreadable belong to the I/O thread while it runs; _mutex guards
 * _jobs and _stopping.
 */
#include "core/KeyValueStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include "core/FreedHeap.h"
#include "core/NextEmission.h"

#include <qcorosignal.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStore, "sonvira.store")

namespace {

constexpr int kSchemaVersion = 1;

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Creates the file readable and writable by its owner only before SQLite opens it; SQLite gives
// its journal the same mode. An existing file is narrowed to the owner too.
bool prepareOwnerOnlyFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Needed besides the mode given to open, which applies only when the file is created.
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

// Decides how openOnIoThread goes on: Current is used, Newer is left alone, and Failed leads to
// the file being set aside.
enum class Schema { Current, Newer, Failed };

// The file's schema version; -1 when it cannot be read.
int schemaVersion(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) != SQLITE_OK)
        return -1;
    const int version = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return version;
}

// Brings an older schema up to this build's; a file of a newer build is only looked at.
Schema migrate(sqlite3* db)
{
    const int version = schemaVersion(db);
    if (version < 0)
        return Schema::Failed;
    if (version == kSchemaVersion)
        return Schema::Current;
    if (version > kSchemaVersion)
        return Schema::Newer;
    // The table and the version number are committed together, so a file never carries version 1
    // without its table. A new file reads as version 0 and comes through here. If a step fails,
    // the chain stops and the caller closes the connection, which rolls back an open transaction.
    const bool ok = exec(db, "BEGIN IMMEDIATE") &&
                    exec(db, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER "
                             "NOT NULL, value NOT NULL) WITHOUT ROWID") &&
                    exec(db, "PRAGMA user_version = 1") && exec(db, "COMMIT");
    return ok ? Schema::Current : Schema::Failed;
}

// Gives the connection's page cache (up to 2 MB) back to the system when it holds more than a few
// pages: opening checks every page, and a save of the player's record writes megabytes, while a
// setting's write touches a few pages, not worth a walk over the heap.
void releaseLargePageCache(sqlite3* db)
{
    constexpr int largeCacheBytes = 256 * 1024;
    int used = 0;
    int highest = 0;
    if (sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) != SQLITE_OK ||
        used < largeCacheBytes)
        return;
    // The order matters: SQLite first frees its pages to the heap, and only then can the heap hand
    // them to the system.
    sqlite3_db_release_memory(db);
    giveBackFreedHeap();
}

} // namespace

KeyValueStore::TypeError::TypeError(const QString& key)
    : std::runtime_error("stored value has another type: " + key.toStdString())
{
}

// The thread starts in the constructor's body, when the members are already initialised. The
// opening job is posted first, so jobs of later writes find the database opened or _db null.
KeyValueStore::KeyValueStore(QString path, QObject* parent) : QObject(parent), _path(std::move(path))
{
    _io = std::thread([this] { ioLoop(); });
    post([this](sqlite3*) {
        QHash<QString, Value> loaded;
        const bool ok = openOnIoThread(loaded);
        QMetaObject::invokeMethod(
            this,
            [this, ok, loaded = std::move(loaded)]() mutable {
                // Writes made before the file was read win over what it held.
                for (auto it = _values.cbegin(); it != _values.cend(); ++it)
                    loaded.insert(it.key(), it.value());
                _values = std::move(loaded);
                // Set before the signal goes out, so a slot that calls ready() gets the result
                // instead of waiting again.
                _state = ok ? State::Open : State::Failed;
                emit opened(ok);
            },
            Qt::QueuedConnection);
    });
}

// Waits for the jobs still queued, so writes already posted are carried out before the object
// goes. Their queued calls back are dropped with the object, so flushed is not emitted for them.
// The flag is set under the lock so that the I/O thread cannot miss it between its check and its
// wait.
KeyValueStore::~KeyValueStore()
{
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    _io.join();
}

QString KeyValueStore::defaultPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QStringLiteral("store.sqlite"));
}

bool KeyValueStore::openOnIoThread(QHash<QString, Value>& loaded)
{
    QDir().mkpath(QFileInfo(_path).absolutePath());
    // Used for the first attempt and again after a damaged file was moved. It can return Newer or
    // Failed with _db still open; closing it is then the caller's task.
    auto openFile = [this]() -> Schema {
        if (!prepareOwnerOnlyFile(_path))
            return Schema::Failed;
        // No SQLITE_OPEN_CREATE is needed: the file exists by now, and SQLite takes an empty file
        // as an empty database.
        if (sqlite3_open_v2(QFile::encodeName(_path).constData(), &_db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            // SQLite can hand out a connection even when opening fails, and it has to be closed
            // all the same.
            sqlite3_close(_db);
            _db = nullptr;
            return Schema::Failed;
        }
        sqlite3_busy_timeout(_db, 2000);
        return exec(_db, "PRAGMA synchronous = FULL") ? migrate(_db) : Schema::Failed;
    };
    auto readAll = [this, &loaded]() -> bool {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(_db, "SELECT key, type, value FROM kv", -1, &st, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString key = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            const int type = sqlite3_column_int(st, 1);
            Value v{Type::Text, {}};
            switch (type) {
            case int(Type::Text):
                // The length comes from SQLite, not from a terminating zero, so text with a zero
                // byte inside is read whole.
                v = {Type::Text, QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                            sqlite3_column_bytes(st, 2))};
                break;
            case int(Type::Integer):
                v = {Type::Integer, qint64(sqlite3_column_int64(st, 2))};
                break;
            case int(Type::Real):
                v = {Type::Real, sqlite3_column_double(st, 2)};
                break;
            case int(Type::Boolean):
                v = {Type::Boolean, sqlite3_column_int(st, 2) != 0};
                break;
            default:
                // A type this build does not know: not ours to read, and kept aside before any write.
                _unreadable.insert(key);
                // The key stays out of `loaded`, so getters treat it as missing, while _unreadable
                // makes the next write to it rename the old row first.
                continue;
            }
            loaded.insert(key, v);
        }
        sqlite3_finalize(st);
        // The loop also ends on an error; only SQLITE_DONE means that every row was read.
        return rc == SQLITE_DONE;
    };
    auto isIntact = [this]() -> bool {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(_db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK)
            return false;
        // quick_check answers a single row "ok" for an intact file and describes the problems
        // otherwise.
        const bool ok = sqlite3_step(st) == SQLITE_ROW &&
                        qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
        sqlite3_finalize(st);
        return ok;
    };

    const Schema schema = openFile();
    if (schema == Schema::Newer) {
        // A downgrade must lose nothing: the newer build's file stays as it is, and this run works on
        // an empty store in memory that goes with it.
        qCWarning(lcStore).nospace()
            << "store file was written by a newer build (schema " << schemaVersion(_db)
            << ", this build knows " << kSchemaVersion
            << "); it is left untouched and this run keeps its changes in memory only";
        sqlite3_close(_db);
        _db = nullptr;
        _inMemory = true;
        // The database in memory goes through migrate too, so it has the kv table and the write
        // jobs work on it unchanged.
        if (sqlite3_open_v2(":memory:", &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                SQLITE_OK &&
            migrate(_db) == Schema::Current)
            return true;
        sqlite3_close(_db);
        _db = nullptr;
        return false;
    }
    if (schema == Schema::Current && isIntact() && readAll())
        return true;

    // A damaged file must not stop the program: keep it aside and start with an empty store.
    loaded.clear();
    // A read that failed partway may have filled both containers already.
    _unreadable.clear();
    if (_db) {
        sqlite3_close(_db);
        _db = nullptr;
    }
    if (QFileInfo::exists(_path)) {
        const QString stem = _path + QStringLiteral(".damaged-") +
                             QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        _damagedCopy = stem;
        // If the name is taken, a counter is added: stem, then stem-2, then stem-3.
        for (int n = 2; QFileInfo::exists(_damagedCopy); ++n)
            _damagedCopy = stem + QLatin1Char('-') + QString::number(n);
        if (!QFile::rename(_path, _damagedCopy))
            return false;
        // These side files belong to the file just moved; SQLite could otherwise apply a leftover
        // journal to the new file of the same name.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(_path + QLatin1String(suffix));
        qCWarning(lcStore) << "store file was damaged; kept aside as" << _damagedCopy;
    }
    if (openFile() == Schema::Current)
        return true;
    if (_db) {
        sqlite3_close(_db);
        _db = nullptr;
    }
    return false;
}

QCoro::Task<bool> KeyValueStore::ready()
{
    // _state changes and opened is emitted in one call on the object's thread, so the signal
    // cannot slip in between this check and the wait.
    if (_state == State::Opening)
        co_return co_await qCoro(this, &KeyValueStore::opened);
    co_return _state == State::Open;
}

// A missing key gives an empty optional, a value of another type throws: a key set with setInt
// throws in getString. Until the file has been loaded, its values look missing as well, so await
// ready() before relying on the answer.
template <typename T> std::optional<T> KeyValueStore::read(const QString& key, Type type) const
{
    const auto it = _values.constFind(key);
    if (it == _values.cend())
        return std::nullopt;
    if (it->type != type)
        throw TypeError(key);
    // The variant holds exactly T here, because readAll and the setters pair each Type with one
    // C++ type: QByteArray, qint64, double or bool.
    return it->value.value<T>();
}

std::optional<QString> KeyValueStore::getString(const QString& key) const
{
    const std::optional<QByteArray> text = getUtf8(key);
    return text ? std::optional(QString::fromUtf8(*text)) : std::nullopt;
}
std::optional<QByteArray> KeyValueStore::getUtf8(const QString& key) const
{
    return read<QByteArray>(key, Type::Text);
}
std::optional<qint64> KeyValueStore::getInt(const QString& key) const
{
    return read<qint64>(key, Type::Integer);
}
std::optional<double> KeyValueStore::getDouble(const QString& key) const
{
    return read<double>(key, Type::Real);
}
std::optional<bool> KeyValueStore::getBool(const QString& key) const
{
    return read<bool>(key, Type::Boolean);
}

void KeyValueStore::setString(const QString& key, const QString& value)
{
    setUtf8(key, value.toUtf8());
}
void KeyValueStore::setUtf8(const QString& key, const QByteArray& value)
{
    write(key, Value{Type::Text, value});
}
void KeyValueStore::setInt(const QString& key, qint64 value)
{
    write(key, Value{Type::Integer, value});
}
void KeyValueStore::setDouble(const QString& key, double value)
{
    write(key, Value{Type::Real, value});
}
void KeyValueStore::setBool(const QString& key, bool value)
{
    write(key, Value{Type::Boolean, value});
}
void KeyValueStore::remove(const QString& key)
{
    write(key, std::nullopt);
}

void KeyValueStore::write(const QString& key, std::optional<Value> value)
{
    // A value of another type than the one written is one the writer could not read (the player's
    // record stored as an integer): it is kept aside as one of an unknown type is.
    const auto held = _values.constFind(key);
    // Compared before the hash changes, since inserting or removing makes the iterator `held`
    // invalid. An empty `value` means removal and never counts as another type.
    const bool otherType = value && held != _values.cend() && held->type != value->type;
    if (value)
        _values.insert(key, *value);
    else
        _values.remove(key);

    // Numbers rise by one per write and jobs run in posting order, so when number 5 is reported, 1
    // to 4 have been handled too.
    const quint64 sequence = ++_writesPosted;
    post([this, key, value, sequence, otherType](sqlite3* db) {
        // Without a database the value lives in memory only, but the sequence is still reported
        // below, so flush() does not hang.
        if (db) {
            // remove() stands first so that the key leaves the set in either case; the old row is
            // renamed once, and later writes go straight to the key.
            if (_unreadable.remove(key) || otherType)
                keepUnreadableAside(db, key);
            sqlite3_stmt* st = nullptr;
            const QByteArray k = key.toUtf8();
            QByteArray text; // bound without a copy: it outlives the statement
            if (value) {
                sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)", -1,
                                   &st, nullptr);
                // ?1 is the key, ?2 the number of the Type and ?3 the value; readAll uses the
                // stored number to choose how to read the column.
                sqlite3_bind_text(st, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(st, 2, int(value->type));
                switch (value->type) {
                case Type::Text:
                    text = value->value.toByteArray();
                    sqlite3_bind_text(st, 3, text.constData(), int(text.size()), SQLITE_STATIC);
                    break;
                case Type::Integer:
                    sqlite3_bind_int64(st, 3, value->value.toLongLong());
                    break;
                case Type::Real:
                    sqlite3_bind_double(st, 3, value->value.toDouble());
                    break;
                case Type::Boolean:
                    sqlite3_bind_int(st, 3, value->value.toBool() ? 1 : 0);
                    break;
                }
            } else {
                // Deleting a key that has no row also ends in SQLITE_DONE, so it is not logged as
                // a failure.
                sqlite3_prepare_v2(db, "DELETE FROM kv WHERE key = ?1", -1, &st, nullptr);
                sqlite3_bind_text(st, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
            }
            // A failure is logged and the sequence still moves on: flushed tells that a write was
            // handled, not that it was stored.
            if (sqlite3_step(st) != SQLITE_DONE)
                qCWarning(lcStore) << "store write failed:" << sqlite3_errmsg(db);
            sqlite3_finalize(st);
        }
        QMetaObject::invokeMethod(
            this,
            [this, sequence] {
                _writesDone = sequence;
                emit flushed(sequence);
            },
            Qt::QueuedConnection);
    });
}

// Renames the row in place, so its type and value stay as they were; the new key is the old one
// with ".kept-" and the UTC time appended. It must run before the new value is written, which
// would replace the row.
void KeyValueStore::keepUnreadableAside(sqlite3* db, const QString& key)
{
    const QByteArray from = key.toUtf8();
    const QByteArray to = (key + QStringLiteral(".kept-") +
                           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                              .toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE OR IGNORE kv SET key = ?2 WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
    // OR IGNORE skips the row when the new key is taken, and the step still ends in SQLITE_DONE;
    // the count of changed rows tells whether the rename took place.
    if (sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) == 1)
        qCWarning(lcStore).noquote() << "a value this build could not read under" << key
                                     << "was kept aside as" << QString::fromUtf8(to);
    else
        qCWarning(lcStore) << "could not keep aside the unreadable value under" << key << ":"
                           << sqlite3_errmsg(db);
    sqlite3_finalize(st);
}

QCoro::Task<> KeyValueStore::flush()
{
    // The target is fixed on entry, so writes made during the wait do not prolong it. With 5
    // posted and 3 done, the loop passes over the signal for 4 and ends with 5.
    const quint64 target = _writesPosted;
    while (_writesDone < target)
        co_await nextEmission(this, &KeyValueStore::flushed);
}

void KeyValueStore::post(std::function<void(sqlite3*)> job)
{
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    _wake.notify_one();
}

bool KeyValueStore::drained()
{
    std::lock_guard lock(_mutex);
    return _jobs.empty();
}

void KeyValueStore::ioLoop()
{
    for (;;) {
        std::function<void(sqlite3*)> job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            // The wait ends with an empty queue only when _stopping is set; while jobs remain,
            // they are run first.
            if (_jobs.empty())
                break; // stopping, and every write is committed
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        // Runs without the lock, so post() on another thread does not wait for the disk. _db is
        // read anew for each job, as the first one sets it.
        job(_db);
        // The cache is released only when no job is waiting, so a run of writes keeps its pages.
        if (_db && drained())
            releaseLargePageCache(_db);
    }
    if (_db)
        sqlite3_close(_db);
}
