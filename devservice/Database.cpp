#include "Database.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace devservice {

namespace {
// Each entry moves the schema from its index to the next version, inside one transaction.
constexpr const char* kMigrations[] = {
    R"(
    CREATE TABLE users (
        id INTEGER PRIMARY KEY,
        username TEXT NOT NULL UNIQUE COLLATE NOCASE,
        email TEXT NOT NULL,
        password_hash TEXT NOT NULL,
        display_name TEXT NOT NULL DEFAULT '',
        bio TEXT NOT NULL DEFAULT '',
        avatar_media TEXT NOT NULL DEFAULT '',
        banner_media TEXT NOT NULL DEFAULT '',
        private INTEGER NOT NULL DEFAULT 0,
        verified INTEGER NOT NULL DEFAULT 0,
        wave_round INTEGER NOT NULL DEFAULT 0,
        created_ms INTEGER NOT NULL
    );
    CREATE UNIQUE INDEX users_email ON users(email) WHERE email <> '';
    CREATE TABLE codes (
        user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
        code_hash TEXT NOT NULL,
        expires_ms INTEGER NOT NULL,
        attempts INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE sessions (
        token_hash TEXT PRIMARY KEY,
        user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        created_ms INTEGER NOT NULL
    );
    CREATE TABLE favorites (
        user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        track_id TEXT NOT NULL,
        artist TEXT NOT NULL,
        track_json TEXT NOT NULL,
        liked_seq INTEGER NOT NULL,
        PRIMARY KEY (user_id, track_id)
    );
    CREATE TABLE friend_requests (
        from_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        to_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        created_ms INTEGER NOT NULL,
        PRIMARY KEY (from_id, to_id)
    );
    CREATE TABLE friends (
        user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        friend_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        since_ms INTEGER NOT NULL,
        PRIMARY KEY (user_id, friend_id)
    );
    CREATE TABLE media (
        id TEXT PRIMARY KEY,
        mime TEXT NOT NULL,
        bytes BLOB NOT NULL
    );
    CREATE TABLE shared_tracks (
        id TEXT PRIMARY KEY,
        track_json TEXT NOT NULL
    );
    CREATE TABLE import_jobs (
        id TEXT PRIMARY KEY,
        user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        token_hash TEXT NOT NULL,
        started_ms INTEGER NOT NULL,
        applied INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE listens (
        user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        track_id TEXT NOT NULL,
        seconds INTEGER NOT NULL,
        at_ms INTEGER NOT NULL
    );
    )",
};

// What advanceClock added to the system clock.
std::atomic<std::int64_t> clockAdvanceMs{0};
} // namespace

// The offset is atomic, so this can be called without the database lock. It follows the system
// clock, so it can step back when that clock is adjusted.
std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + clockAdvanceMs;
}

// Calls add up: 1000 and then 500 leave the clock 1500 ms ahead. The offset lives in memory and is
// gone after a restart.
void advanceClock(std::int64_t ms)
{
    clockAdvanceMs += ms;
}

Statement::Statement(sqlite3* db, std::string_view sql) : _db(db)
{
    // The length is passed along, so the view needs no terminating zero. Only the first SQL
    // statement in the text is compiled. On failure SQLite leaves _statement null, so the throwing
    // constructor leaves nothing to finalize.
    _check(sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &_statement, nullptr));
}

Statement::~Statement()
{
    sqlite3_finalize(_statement);
}

void Statement::_check(int code) const
{
    // sqlite3_errmsg describes the latest call on the connection, so it has to be read before
    // another call is made.
    if (code != SQLITE_OK)
        throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(_db));
}

void Statement::_bind(int index, std::int64_t value)
{
    _check(sqlite3_bind_int64(_statement, index, value));
}

void Statement::_bind(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary string passed to bind()
    // may be gone by the time step() runs.
    _check(sqlite3_bind_text64(_statement, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::_bind(int index, Blob value)
{
    _check(sqlite3_bind_blob64(_statement, index, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT));
}

void Statement::_bind(int index, std::nullptr_t)
{
    _check(sqlite3_bind_null(_statement, index));
}

// Constraint violations and lock timeouts surface here, not in the constructor. Once it has
// returned false, don't call it again: SQLite would reset the statement and execute it a second
// time.
bool Statement::step()
{
    const int code = sqlite3_step(_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(_db));
}

void Statement::run()
{
    while (step()) {
    }
}

// Columns count from 0, while bound parameters count from 1. NULL reads as 0, so use isNull()
// where the difference matters.
std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(_statement, column);
}

std::string Statement::text(int column) const
{
    // The text pointer is fetched before the byte count because fetching may convert the value and
    // change its length. NULL becomes an empty string.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(_statement, column)))
                : std::string();
}

std::string Statement::blob(int column) const
{
    // SQLite returns a null pointer for a zero-length BLOB as well as for NULL; both become an
    // empty string.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(_statement, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(_statement, column)))
                : std::string();
}

// Ask this before text() or blob() on the same column, since the reported type is undefined after
// a conversion.
bool Statement::isNull(int column) const
{
    return sqlite3_column_type(_statement, column) == SQLITE_NULL;
}

Database::Database(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. The message is copied
        // before that connection is closed, and the close happens here because a throwing
        // constructor never reaches the destructor.
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
    // Waits up to five seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(_db, 5000);
    // Foreign key enforcement is set per connection, and the ON DELETE CASCADE clauses do nothing
    // without it. It must be switched on outside a transaction, hence before _migrate().
    _exec("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;");
    _migrate();
}

Database::~Database()
{
    // sqlite3_close refuses to close while a prepared statement is still open.
    sqlite3_close(_db);
}

void Database::_exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("SQLite: " + message);
    }
}

void Database::_migrate()
{
    Statement read(_db, "PRAGMA user_version");
    read.step();
    // The version is the number of migrations already applied. A new file reads 0, runs entry 0
    // and stores 1; a file at 1 skips the loop. An applied entry is not run again, so schema
    // changes belong in a new entry at the end.
    const auto version = static_cast<std::size_t>(read.integer(0));
    for (std::size_t next = version; next < std::size(kMigrations); ++next) {
        Transaction transaction(*this);
        _exec(kMigrations[next]);
        _exec(("PRAGMA user_version = " + std::to_string(next + 1)).c_str());
        transaction.commit();
    }
}

// The value belongs to the connection, so read it under the same lock as the insert.
std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(_db);
}

// Counts the rows of the latest finished INSERT, UPDATE or DELETE, without those removed by a
// cascade. Read it before the next write.
int Database::changes() const
{
    return sqlite3_changes(_db);
}

Database::Transaction::Transaction(Database& db) : _db(db)
{
    // IMMEDIATE takes the write lock up front instead of at the first write. Transactions of this
    // kind can't be nested.
    _db._exec("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction()
{
    // Calls SQLite directly and ignores the result, because _exec() could throw from a destructor.
    if (!_done)
        sqlite3_exec(_db._db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::commit()
{
    _db._exec("COMMIT");
    // Set only after COMMIT succeeded, so a failed commit is still rolled back.
    _done = true;
}

} // namespace devservice
