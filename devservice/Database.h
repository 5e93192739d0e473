#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace devservice {

// Bytes bound as a BLOB rather than as text.
struct Blob
{
    std::string_view bytes;
};

// One prepared statement; values are only ever bound as parameters, never pasted into the SQL.
class Statement
{
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    template <typename... Values> Statement& bind(const Values&... values)
    {
        int index = 0;
        (_bind(++index, values), ...);
        return *this;
    }

    bool step(); // true while there is a row to read
    void run();  // steps to the end

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::string blob(int column) const;
    bool isNull(int column) const;

private:
    void _bind(int index, std::int64_t value);
    void _bind(int index, int value) { _bind(index, static_cast<std::int64_t>(value)); }
    void _bind(int index, bool value) { _bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    void _bind(int index, std::string_view value);
    void _bind(int index, const std::string& value) { _bind(index, std::string_view(value)); }
    void _bind(int index, const char* value) { _bind(index, std::string_view(value)); }
    void _bind(int index, Blob value);
    void _bind(int index, std::nullptr_t);
    void _check(int code) const;

    sqlite3* _db;
    sqlite3_stmt* _statement = nullptr;
};

// The service's SQLite file. Not thread-safe by itself: callers hold lock() around their work.
class Database
{
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::unique_lock<std::mutex> lock() { return std::unique_lock(_mutex); }
    Statement prepare(std::string_view sql) { return Statement(_db, sql); }
    std::int64_t lastInsertId() const;
    int changes() const;

    // BEGIN IMMEDIATE now, ROLLBACK unless commit() was called.
    class Transaction
    {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        void commit();

    private:
        Database& _db;
        bool _done = false;
    };

private:
    void _exec(const char* sql);
    void _migrate();

    sqlite3* _db = nullptr;
    std::mutex _mutex;
};

// Milliseconds since the epoch, the time unit of every stored time, plus what advanceClock added.
std::int64_t nowMs();
// Moves nowMs() forward by `ms` for the rest of the run: the development clock that lets tests
// pass code lifetimes and import stages without waiting for them.
void advanceClock(std::int64_t ms);

} // namespace devservice
