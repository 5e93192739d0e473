#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

struct sqlite3;

// The persistent, typed key-value store (one SQLite file in the app data dir).
//
// The whole store is read into memory once, on the store's own I/O thread, so reads on the UI
// thread never touch the disk. Writes change the memory at once and are committed in order on the
// I/O thread, each in its own transaction: a crash loses at most the latest writes, never half of one.
// Texts are held as UTF-8, as SQLite stores them: a large record (the player's, with thousands of
// likes) takes half the memory of a QString and goes to and from the file unconverted.
class KeyValueStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the root's store is reached as SonviraApp.store")

public:
    enum class Type { Text, Integer, Real, Boolean };

    // A typed read found a value of another type under the key.
    class TypeError : public std::runtime_error
    {
    public:
        explicit TypeError(const QString& key);
    };

    // Starts opening (and reading) the file in the background; see ready().
    explicit KeyValueStore(QString path, QObject* parent = nullptr);
    // Commits every write made so far before returning.
    ~KeyValueStore() override;

    // Completes when the file has been read; false when it could not be opened at all.
    QCoro::Task<bool> ready();
    bool isReady() const { return _state != State::Opening; }
    bool isOpen() const { return _state == State::Open; }

    // Empty when the key is absent; throws TypeError when it holds another type.
    std::optional<QString> getString(const QString& key) const;
    // A text as its UTF-8 bytes, shared with the store's copy.
    std::optional<QByteArray> getUtf8(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    bool contains(const QString& key) const { return _values.contains(key); }

    void setString(const QString& key, const QString& value);
    void setUtf8(const QString& key, const QByteArray& value);
    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setBool(const QString& key, bool value);
    void remove(const QString& key);

    // Completes when every write made so far is on disk.
    QCoro::Task<> flush();

    const QString& path() const { return _path; }
    // Where a damaged file was put aside at open; empty when none was.
    const QString& damagedCopyPath() const { return _damagedCopy; }
    // The file was written by a newer build: it is left untouched, and this run's values live in
    // memory only.
    bool isInMemory() const { return _inMemory; }

    // The app's store file under the app data dir.
    static QString defaultPath();

signals:
    void opened(bool ok);
    void flushed(quint64 sequence);

private:
    struct Value
    {
        Type type;
        QVariant value; // a text as its UTF-8 QByteArray
    };
    enum class State { Opening, Open, Failed };

    template <typename T> std::optional<T> read(const QString& key, Type type) const;
    void write(const QString& key, std::optional<Value> value);
    void post(std::function<void(sqlite3*)> job);
    void ioLoop();
    bool drained();
    bool openOnIoThread(QHash<QString, Value>& loaded);
    // Renames the row of a key whose value this build could not read (a type it does not know, or
    // another type than the one now written) to "<key>.kept-<UTC time>", so that a write or removal
    // of the key never loses it. I/O thread only.
    void keepUnreadableAside(sqlite3* db, const QString& key);

    QString _path;
    QString _damagedCopy;
    bool _inMemory = false; // set on the I/O thread before opened() is posted
    State _state = State::Opening;
    QHash<QString, Value> _values;
    quint64 _writesPosted = 0;
    quint64 _writesDone = 0;

    // I/O thread and its queue of jobs.
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void(sqlite3*)>> _jobs;
    bool _stopping = false;
    // Keys whose stored value has a type this build does not know; used on the I/O thread only.
    QSet<QString> _unreadable;
    sqlite3* _db = nullptr;
    std::thread _io;
};
