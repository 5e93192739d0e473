/*
 * Runs the key-value store against real SQLite files in a temporary directory. A test usually
 * writes through the store, lets a flush or the store's destruction bring the data to disk, and
 * then looks at the file through a reopened store or a separate SQLite connection. That second
 * connection also plants rows the store's own setters would not write, such as unknown types or a
 * higher schema version. The store loads asynchronously, so `ready()` is awaited before stored
 * values are expected, and `flush()` before the file is examined while the store is still open.
 */
#include "core/KeyValueStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>
#include <sqlite3.h>

#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
// Waits until the file has been read and gives null when `ready()` reports failure, so a test of a
// failing store has to construct it directly.
std::unique_ptr<KeyValueStore> openStore(const QString& path)
{
    auto store = std::make_unique<KeyValueStore>(path);
    const bool ok = QCoro::waitFor(store->ready());
    // The move is required: inside a conditional expression the local is not moved implicitly, and
    // a unique_ptr cannot be copied.
    return ok ? std::move(store) : nullptr;
}

// The rows of the file as "key|type|value", read past the store.
QStringList rowsOf(const QString& path)
{
    // Opened read-only, so looking at the file cannot create or change it. A file that does not
    // open or has no kv table gives an empty list.
    sqlite3* db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv ORDER BY key", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The column text belongs to the statement and is valid only until the next step, so
            // it is copied into the row here.
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + u'|' +
                        QString::number(sqlite3_column_int(st, 1)) + u'|' +
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        }
        sqlite3_finalize(st);
    }
    // Outside the `if` because SQLite can hand back a handle even when opening fails, and that
    // handle needs closing too.
    sqlite3_close(db);
    return rows;
}

// Runs SQL behind the store's back. The file is opened without the create flag, so a missing file
// is a failure: a store must have created it first.
bool execOn(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                                    nullptr) == SQLITE_OK &&
                    sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}
} // namespace

class TestKeyValueStore : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    QString path() const { return _dir.filePath(u"store.sqlite"_s); }

private slots:
    // Runs before every test and every data row, so each starts without a store file although the
    // directory is shared.
    void init() { QFile::remove(path()); }

    // A value of a type this build does not know (written by another build) is never lost: the key
    // reads as absent, and a write or a removal first keeps the row aside.
    void aValueOfAnUnknownTypeIsKeptAsideBeforeAWrite_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("write") << false;
        QTest::newRow("remove") << true;
    }
    void aValueOfAnUnknownTypeIsKeptAsideBeforeAWrite()
    {
        QFETCH(bool, remove);
        openStore(path()).reset(); // creates the file and its table
        // Type 7 stands for a type the store does not know. Key "k" is then written or removed,
        // while "other" is never touched and shows that unknown rows are not moved without need.
        QVERIFY(execOn(path(), "INSERT INTO kv (key, type, value) VALUES ('k', 7, 'from a newer build'), "
                               "('other', 7, 'untouched')"));
        {
            auto store = openStore(path());
            QVERIFY(store);
            QVERIFY(!store->contains(u"k"_s));
            if (remove)
                store->remove(u"k"_s);
            else
                store->setString(u"k"_s, u"mine"_s);
            // The kept copy and the new value must be on disk before the rows are read below.
            QCoro::waitFor(store->flush());
        }
        const QStringList rows = rowsOf(path());
        // The old row survives once, under a key such as "k.kept-…", with its type and value
        // unchanged. A plain "k" row exists only after the write, not after the removal.
        QCOMPARE(rows.filter(u"|7|from a newer build"_s).size(), 1);
        QVERIFY(rows.filter(u"|7|from a newer build"_s).first().startsWith(u"k.kept-"_s));
        QVERIFY(rows.contains(u"other|7|untouched"_s));
        QCOMPARE(rows.contains(u"k|0|mine"_s), !remove);
    }

    // A value of a known type that is not the key's (the player's record stored as an integer) is
    // kept aside the same way before a value of the key's own type replaces it.
    void aValueOfAnotherTypeIsKeptAsideBeforeAWrite_data()
    {
        QTest::addColumn<QByteArray>("stored"); // type and value of the row in the file
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("an integer where a text goes") << QByteArray("1, 7") << true;
        QTest::newRow("a boolean where a text goes") << QByteArray("3, 1") << true;
        QTest::newRow("a text replaced by a text") << QByteArray("0, 'old'") << false;
    }
    void aValueOfAnotherTypeIsKeptAsideBeforeAWrite()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, keptAside);
        openStore(path()).reset();
        // The column's bytes are spliced in as the last two SQL values: "1, 7" plants a row of
        // type 1 with value 7.
        QVERIFY(
            execOn(path(), "INSERT INTO kv (key, type, value) VALUES ('sonvira.player.v4', " + stored + ")"));
        {
            auto store = openStore(path());
            QVERIFY(store);
            // Unlike an unknown type, which reads as absent, a known type that does not match the
            // getter throws.
            if (keptAside)
                QVERIFY_THROWS_EXCEPTION(KeyValueStore::TypeError, store->getString(u"sonvira.player.v4"_s));
            store->setString(u"sonvira.player.v4"_s, u"{}"_s);
            QCoro::waitFor(store->flush());
        }
        const QStringList rows = rowsOf(path());
        QVERIFY(rows.contains(u"sonvira.player.v4|0|{}"_s));
        const QStringList kept = rows.filter(u"sonvira.player.v4.kept-"_s);
        QCOMPARE(kept.size(), keptAside ? 1 : 0);
        // Turns the planted values into the form `rowsOf` gives: "1, 7" becomes "|1|7", which must
        // end the kept row.
        if (keptAside)
            QVERIFY(kept.first().endsWith(u'|' + QString::fromLatin1(stored).replace(u", "_s, u"|"_s)));
    }

    // The first store is destroyed without a flush, so this also shows that destruction does not
    // drop pending writes. Order counts as well: "int" ends as 7, not -42, and "gone" is set and
    // then removed.
    void typedValuesSurviveAReopen()
    {
        {
            auto store = openStore(path());
            QVERIFY(store);
            store->setString(u"text"_s, u"привет"_s);
            store->setUtf8(u"bytes"_s, "{\"t\":\"ёж\"}"_ba);
            store->setInt(u"int"_s, -42);
            store->setDouble(u"real"_s, 0.8);
            store->setBool(u"bool"_s, true);
            store->setString(u"gone"_s, u"x"_s);
            store->remove(u"gone"_s);
            store->setInt(u"int"_s, 7); // replaces
        }
        auto store = openStore(path());
        QVERIFY(store);
        QCOMPARE(store->getString(u"text"_s), std::optional<QString>(u"привет"_s));
        // A text is one stored type, whether written and read as a string or as its UTF-8.
        QCOMPARE(store->getUtf8(u"text"_s), std::optional<QByteArray>(u"привет"_s.toUtf8()));
        // The opposite direction: written as UTF-8, read as a string.
        QCOMPARE(store->getString(u"bytes"_s), std::optional<QString>(u"{\"t\":\"ёж\"}"_s));
        QCOMPARE(store->getUtf8(u"bytes"_s), std::optional<QByteArray>("{\"t\":\"ёж\"}"_ba));
        QCOMPARE(store->getInt(u"int"_s), std::optional<qint64>(7));
        // Comparing optionals uses plain equality, not Qt's fuzzy comparison of doubles, so 0.8
        // must come back bit for bit.
        QCOMPARE(store->getDouble(u"real"_s), std::optional<double>(0.8));
        QCOMPARE(store->getBool(u"bool"_s), std::optional<bool>(true));
        // A removed key and a key never written read the same: no value.
        QVERIFY(!store->getString(u"gone"_s));
        QVERIFY(!store->getString(u"never"_s));
    }

    void aReadOfAnotherTypeIsAnError_data()
    {
        QTest::addColumn<int>("storedAs");
        QTest::newRow("text read as real") << int(KeyValueStore::Type::Text);
        QTest::newRow("integer read as real") << int(KeyValueStore::Type::Integer);
        QTest::newRow("boolean read as real") << int(KeyValueStore::Type::Boolean);
    }
    void aReadOfAnotherTypeIsAnError()
    {
        QFETCH(int, storedAs);
        auto store = openStore(path());
        QVERIFY(store);
        switch (KeyValueStore::Type(storedAs)) {
        case KeyValueStore::Type::Text:
            store->setString(u"fontSize"_s, u"big"_s);
            break;
        case KeyValueStore::Type::Integer:
            store->setInt(u"fontSize"_s, 1);
            break;
        case KeyValueStore::Type::Boolean:
            store->setBool(u"fontSize"_s, true);
            break;
        // Real is the type being asked for, so no row stores it.
        case KeyValueStore::Type::Real:
            break;
        }
        // Nothing is converted, not even the integer 1 to 1.0.
        QVERIFY_THROWS_EXCEPTION(KeyValueStore::TypeError, store->getDouble(u"fontSize"_s));
    }

    // The first store leaves "a" and "b" in the file. The second sets "a" before loading has
    // finished, so loading must fill in "b" without putting the old "a" back; the third confirms
    // that the early write also reached the disk.
    void writesBeforeTheFileIsReadWinAndPersist()
    {
        {
            auto store = openStore(path());
            store->setString(u"a"_s, u"old"_s);
            store->setString(u"b"_s, u"kept"_s);
        }
        {
            KeyValueStore store(path());
            store.setString(u"a"_s, u"new"_s); // before ready()
            QVERIFY(QCoro::waitFor(store.ready()));
            QCOMPARE(store.getString(u"a"_s), std::optional<QString>(u"new"_s));
            QCOMPARE(store.getString(u"b"_s), std::optional<QString>(u"kept"_s));
        }
        auto store = openStore(path());
        QCOMPARE(store->getString(u"a"_s), std::optional<QString>(u"new"_s));
    }

    void flushWaitsForTheDisk()
    {
        auto store = openStore(path());
        // Fifty writes to one key: the last value, 49, is the one that must be in the file after
        // the flush.
        for (int i = 0; i < 50; ++i)
            store->setInt(u"n"_s, i);
        QCoro::waitFor(store->flush());
        // A second connection sees what the first committed.
        KeyValueStore other(path());
        // The first store is still open here, so its destructor cannot be what wrote the value.
        QVERIFY(QCoro::waitFor(other.ready()));
        QCOMPARE(other.getInt(u"n"_s), std::optional<qint64>(49));
    }

    void fileIsReadableByItsOwnerOnly()
    {
        auto store = openStore(path());
        store->setString(u"sonvira.auth.cookie"_s, u"sid=secret"_s);
        QCoro::waitFor(store->flush());
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path()).constData(), &st), 0);
        // The mask keeps only the permission bits, and 0600 is read and write for the owner alone.
        // The unsigned suffix matches the type of `st_mode`, since QCOMPARE wants both sides
        // alike.
        QCOMPARE(st.st_mode & 0777, 0600u);
    }

    void aDamagedFileIsKeptAsideAndTheStoreStartsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        // 7200 bytes of plain text, longer than SQLite's 100-byte header, so the content is wrong
        // rather than merely too short.
        QTest::newRow("not a database") << QByteArray("this is not sqlite at all, just text").repeated(200);
        // The explicit length keeps the closing NUL, which belongs to SQLite's 16-byte signature.
        // This row therefore passes a check of the signature and is damaged only after it.
        QByteArray header("SQLite format 3\0", 16);
        QTest::newRow("truncated database") << header + QByteArray(100, '\xff');
    }
    void aDamagedFileIsKeptAsideAndTheStoreStartsEmpty()
    {
        QFETCH(QByteArray, content);
        {
            // The inner scope closes the file, so the buffered bytes are written before the store
            // opens it.
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        auto store = openStore(path());
        QVERIFY(store);
        // The damaged file must be found again byte for byte at the reported path, while the store
        // itself opens empty.
        QVERIFY(!store->damagedCopyPath().isEmpty());
        QFile aside(store->damagedCopyPath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), content);
        QVERIFY(!store->getString(u"anything"_s));
        store->setBool(u"works"_s, true);
        // Closes the store first, so that the reopened one shows the new file at the original path
        // is usable.
        store.reset();
        QCOMPARE(openStore(path())->getBool(u"works"_s), std::optional<bool>(true));
    }

    // A downgrade loses nothing: the newer build's file is not written, renamed or migrated, and
    // this run works on a store in memory.
    void aFileOfANewerBuildIsLeftUntouchedAndTheRunKeepsItsValuesInMemory()
    {
        QTemporaryDir dir; // nothing else in it, so a rename or a journal left behind would show
        const QString path = dir.filePath(u"store.sqlite"_s);
        {
            auto store = openStore(path);
            store->setString(u"sonvira.player.v4"_s, u"{\"queue\":[]}"_s);
        }
        // SQLite keeps this number in the file itself; 99 makes the file look as if a later schema
        // had written it.
        QVERIFY(execOn(path, "PRAGMA user_version = 99"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Taken after the version change, so any later difference comes from the store.
        const QByteArray before = file.readAll();
        file.close();

        {
            auto store = openStore(path);
            QVERIFY(store);
            // The store counts as ready, yet it neither reports a damaged copy nor shows the
            // file's own rows.
            QVERIFY(store->isInMemory());
            QVERIFY(store->damagedCopyPath().isEmpty());
            QVERIFY(!store->contains(u"sonvira.player.v4"_s));
            // Uses the same key as the file on purpose: a write that leaked through would replace
            // the saved queue. Set, remove and flush must all work with no file behind them.
            store->setString(u"sonvira.player.v4"_s, u"{}"_s);
            store->setInt(u"n"_s, 3);
            store->remove(u"n"_s);
            store->setBool(u"b"_s, true);
            QCoro::waitFor(store->flush());
            QCOMPARE(store->getBool(u"b"_s), std::optional<bool>(true));
            QVERIFY(!store->contains(u"n"_s));
        }

        QVERIFY(file.open(QIODevice::ReadOnly));
        // Three views of the same promise: identical bytes, no extra file in the directory, and
        // the original row still readable.
        QCOMPARE(file.readAll(), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"store.sqlite"_s});
        QCOMPARE(rowsOf(path), QStringList{u"sonvira.player.v4|0|{\"queue\":[]}"_s});
    }

    void anUnopenableLocationFailsReady()
    {
        // Directories cannot be created under /proc, not even by root. The store is built directly
        // because `openStore` would discard it on failure.
        auto store = std::make_unique<KeyValueStore>(u"/proc/sonvira-no-such/store.sqlite"_s);
        QVERIFY(!QCoro::waitFor(store->ready()));
        store->setString(u"k"_s, u"v"_s); // still usable in memory
        QCOMPARE(store->getString(u"k"_s), std::optional<QString>(u"v"_s));
    }
};

QTEST_GUILESS_MAIN(TestKeyValueStore)
#include "tst_keyvaluestore.moc"
