/*
 * Tests how the player's state is saved to a key-value store and read back, in two layers.
 * PlayerStateStore picks the key, holds saves back and keeps damaged text aside; PlayerStateRecord
 * turns JSON text into optional members and back. Tests of the first layer open a fresh store
 * file, pass a callback that supplies the Fixture's state for a write, and follow the order read,
 * markRead, save. The tests of the record alone need no store and pass bytes straight to its read.
 */
#include "core/KeyValueStore.h"
#include "core/Likes.h"
#include "playback/PlayerStateStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString v4 = u"sonvira.player.v4"_s;
const QString v3 = u"sonvira.player.v3"_s;
} // namespace

// The player's record in the store: which key is read, when writes may happen, and the record's
// own format.
class TestPlayerStateStore : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    int _number = 0;

    // A store file holding the given texts (or an integer where the text is "int").
    std::unique_ptr<KeyValueStore> storeWith(const QList<std::pair<QString, QString>>& texts)
    {
        const QString path = _dir.filePath(u"store-%1.sqlite"_s.arg(++_number));
        {
            // The inner block ends the writer's life before the file is opened again, so the
            // returned store has to load the entries from disk, as a newly started program would.
            KeyValueStore writer(path);
            QCoro::waitFor(writer.ready());
            for (const auto& [key, text] : texts) {
                // The integer gives the key a value that is present but not text.
                if (text == "int"_L1)
                    writer.setInt(key, 7);
                else
                    writer.setString(key, text);
            }
        }
        auto store = std::make_unique<KeyValueStore>(path);
        QCoro::waitFor(store->ready());
        return store;
    }

    // A state to write: one queued track, volume 0.5.
    struct Fixture
    {
        QList<Track> queue{Track(u"a"_s, u"A"_s, u"B"_s, {}, u"/s/a"_s, {}, 1)};
        QList<Track> favorites;
        Likes likes{nullptr};
        Track current;
        std::optional<QString> serverBase;
        std::optional<QString> username = u"ann"_s;
        // Passed to the state twice, beside the queue and beside the favorites. The tests raise it
        // when they change a list after an earlier write.
        quint64 revision = 1;
        PlayerStateRecord::State state() const
        {
            // Filled by position, so the values must stay in the order of the State's members:
            // index 0, volume 0.5, not muted, shuffle on, repeat 1. It is built anew on each call
            // and so shows the fixture as it is then.
            return {queue, revision,   0,         current,  0.5,  false,   true,
                    1,     serverBase, favorites, revision, true, username};
        }
    };

private slots:
    void readsTheCurrentKeyElseTheOlderOne_data()
    {
        QTest::addColumn<QString>("v4Text");
        QTest::addColumn<QString>("v3Text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("volume");
        QTest::newRow("current") << u"{\"volume\":0.4}"_s << u"{\"volume\":0.3}"_s << true << 0.4;
        QTest::newRow("older only") << QString() << u"{\"volume\":0.3}"_s << true << 0.3;
        QTest::newRow("neither") << QString() << QString() << false << 0.0;
        QTest::newRow("current of another type: none, the older one unread")
            << u"int"_s << u"{\"volume\":0.3}"_s << false << 0.0;
    }
    void readsTheCurrentKeyElseTheOlderOne()
    {
        QFETCH(QString, v4Text);
        QFETCH(QString, v3Text);
        QList<std::pair<QString, QString>> texts;
        // A null text leaves the key out of the store, which differs from storing an empty one.
        if (!v4Text.isNull())
            texts.append({v4, v4Text});
        if (!v3Text.isNull())
            texts.append({v3, v3Text});
        auto store = storeWith(texts);
        Fixture fixture;
        PlayerStateStore states(store.get(), &fixture.likes, [&fixture] { return fixture.state(); });
        const auto saved = QCoro::waitFor(states.read());
        // In the rows without a record the 0.0 is never compared, because the volume is checked
        // just when something was read.
        QTEST(saved.has_value(), "found");
        if (saved)
            QTEST(saved->volume.value_or(0.0), "volume");
    }

    void writesWaitUntilTheReadIsApplied()
    {
        auto store = storeWith({});
        Fixture fixture;
        PlayerStateStore states(store.get(), &fixture.likes, [&fixture] { return fixture.state(); });
        // Counts the writes that reach the file. The expected 1 covers the whole first half: the
        // flush before markRead and the second markRead must add nothing.
        QSignalSpy writes(store.get(), &KeyValueStore::flushed);

        // Three ways to ask for a save, and none may get through while the stored record has not
        // been taken over, or it would be overwritten with the starting state.
        states.saveNow();
        states.saveLater();
        states.flush();
        QCoro::waitFor(store->flush());
        QVERIFY(!store->contains(v4)); // nothing before the read is applied

        states.markRead(); // the save that waited is written now, once
        QVERIFY(store->contains(v4));
        states.markRead();
        QCoro::waitFor(store->flush());
        QCOMPARE(writes.size(), 1);

        states.flush(); // nothing pending: nothing written
        QCoro::waitFor(store->flush());
        QCOMPARE(writes.size(), 1);

        fixture.queue.clear();
        ++fixture.revision;
        states.saveLater();
        states.flush(); // the program quits before the delay is over
        QCOMPARE(QJsonDocument::fromJson(store->getString(v4)->toUtf8())
                     .object()
                     .value("queue"_L1)
                     .toArray()
                     .size(),
                 0);
        QCOMPARE(store->getString(v3), std::optional<QString>()); // the older key is never written
    }

    // Every change of the likes saves the record without a player, written after the delay (or at
    // once when the program quits): the service's list replacing them, a like, an unlike, a clear.
    void aLikeChangeSavesByItself()
    {
        auto store = storeWith({});
        Fixture fixture;
        PlayerStateStore states(store.get(), &fixture.likes, [&fixture] { return fixture.state(); });
        // Saves are held back until markRead, so without these two steps the flushes below would
        // write nothing.
        QCoro::waitFor(states.read());
        states.markRead();
        // Gives -1 when no record was written, so that a missing record is not mistaken for an
        // empty list of favorites, which gives 0.
        const auto savedFavorites = [&store] {
            const auto text = store->getString(v4);
            return text ? QJsonDocument::fromJson(text->toUtf8()).object().value("favorites"_L1).toArray().size()
                        : -1;
        };

        // The test never calls saveLater here: flush writes because the change of the likes left a
        // save pending. The fixture's copy is updated before the flush, since the callback
        // supplies the favorites that are written.
        fixture.likes.replace({Track(u"s"_s, u"S"_s, u"A"_s, {}, u"/s/s"_s, {}, 1)});
        fixture.favorites = fixture.likes.tracks();
        states.flush();
        QCOMPARE(savedFavorites(), 1);

        const Track liked(u"f"_s, u"F"_s, u"A"_s, {}, u"/s/f"_s, {}, 1);
        fixture.likes.toggle(liked.id(), liked);
        fixture.favorites = fixture.likes.tracks();
        ++fixture.revision;
        states.flush();
        QCOMPARE(savedFavorites(), 2);

        fixture.likes.remove(liked.id());
        fixture.favorites = fixture.likes.tracks();
        ++fixture.revision;
        states.flush();
        QCOMPARE(savedFavorites(), 1);

        fixture.likes.clear();
        fixture.favorites = fixture.likes.tracks();
        ++fixture.revision;
        states.flush();
        QCOMPARE(savedFavorites(), 0);
    }

    void aRecordReadInPartIsKeptAsideBeforeAnySave_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("a wrong member") << v4 << u"{\"volume\":\"loud\",\"shuffle\":true}"_s << true;
        QTest::newRow("no JSON at all") << v4 << u"{\"queue\":[{"_s << true;
        QTest::newRow("nested too deep") << v4 << QString(100'000, u'[') << true;
        QTest::newRow("the older key") << v3 << u"{\"muted\":1}"_s << true;
        QTest::newRow("one damaged track")
            << v4 << u"{\"favorites\":[{\"id\":\"a\"},{\"title\":7}]}"_s << true;
        QTest::newRow("a sound record") << v4 << u"{\"volume\":0.2}"_s << false;
    }
    void aRecordReadInPartIsKeptAsideBeforeAnySave()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        auto store = storeWith({{key, text}});
        Fixture fixture;
        PlayerStateStore states(store.get(), &fixture.likes, [&fixture] { return fixture.state(); });
        const auto saved = QCoro::waitFor(states.read());
        // Even text that cannot be parsed gives a result, with the damage told in its error.
        QVERIFY(saved);
        QFETCH(bool, keptAside);
        QCOMPARE(states.damagedCopyKey().has_value(), keptAside);
        if (!keptAside)
            return;
        QVERIFY(saved->error);
        QVERIFY(states.damagedCopyKey()->startsWith(key + u".damaged-"_s));
        // The next save rewrites the record; the copy keeps what it held.
        states.markRead();
        states.saveNow();
        QCoro::waitFor(store->flush());
        QCOMPARE(store->getString(*states.damagedCopyKey()), std::optional<QString>(text));
        QVERIFY(store->getString(v4) != std::optional<QString>(text));
    }

    void aWrongMemberKeepsTheOthers()
    {
        // A repeat of 7 is a number but still refused, so the value is checked as well as the
        // type. The error names each refused member, and those are left unset rather than given a
        // default.
        const PlayerStateRecord::Saved saved = PlayerStateRecord::read(
            R"({"serverBase":5,"volume":0.4,"muted":"no","repeat":7,"username":"ann","idx":"x","favorites":[{"id":"f"}]})"_ba);
        QVERIFY(saved.error);
        QVERIFY(saved.error->contains(u"serverBase"_s) && saved.error->contains(u"muted"_s) &&
                saved.error->contains(u"repeat"_s) && saved.error->contains(u"idx"_s));
        QVERIFY(!saved.serverBase && !saved.muted && !saved.repeat && !saved.currentIndex);
        QCOMPARE(saved.volume, std::optional<double>(0.4));
        // The username is an optional inside an optional: the outer one tells whether the member
        // was read, the inner one whether there is a name.
        QCOMPARE(*saved.username, std::optional<QString>(u"ann"_s));
        QCOMPARE(saved.favorites->size(), 1);
    }

    // A damaged entry of a saved list is left out; the tracks around it and the current entry stay.
    void aDamagedTrackCostsOnlyItself_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("favorites");
        // Index 1 means b; with a dropped, b moves to place 0 and the index follows it.
        QTest::newRow("a track before the current one")
            << R"({"queue":[{"id":"a","title":["x"]},{"id":"b"},{"id":"c"}],"idx":1,"favorites":[]})"_ba
            << QStringList{u"b"_s, u"c"_s} << 0 << QStringList{};
        // The entry at index 1 is a bare string and is dropped. The index stays 1 and now means c,
        // the track that came after it.
        QTest::newRow("the current track itself")
            << R"({"queue":[{"id":"a"},"b",{"id":"c"}],"idx":1,"favorites":[]})"_ba
            << QStringList{u"a"_s, u"c"_s} << 1 << QStringList{};
        QTest::newRow("a track after the current one")
            << R"({"queue":[{"id":"a"},{"id":"b"},{"id":"c","duration_sec":"long"}],"idx":1,"favorites":[]})"_ba
            << QStringList{u"a"_s, u"b"_s} << 1 << QStringList{};
        // The null and the track with a fractional play count are dropped; the index -1 of the
        // empty queue is kept.
        QTest::newRow("liked tracks")
            << R"({"queue":[],"idx":-1,"favorites":[{"id":"f1"},null,{"id":"f2","plays":1.5},{"id":"f3"}]})"_ba
            << QStringList{} << -1 << QStringList{u"f1"_s, u"f3"_s};
    }
    void aDamagedTrackCostsOnlyItself()
    {
        QFETCH(QByteArray, record);
        const PlayerStateRecord::Saved saved = PlayerStateRecord::read(record);
        const auto ids = [](const QList<Track>& tracks) {
            QStringList list;
            for (const Track& track : tracks)
                list.append(track.id());
            return list;
        };
        QFETCH(QStringList, queue);
        QFETCH(int, index);
        QFETCH(QStringList, favorites);
        QVERIFY(saved.error);
        QVERIFY(saved.error->contains(u"not tracks"_s));
        QCOMPARE(ids(*saved.queue), queue);
        QCOMPARE(saved.currentIndex, std::optional<int>(index));
        QCOMPARE(ids(*saved.favorites), favorites);
    }

    // A 20 MB title in the saved state once took gigabytes to show: it is read cut to its limit.
    void aHugeTitleIsReadBounded()
    {
        const QByteArray record =
            "{\"favorites\":[{\"id\":\"f\",\"title\":\"" + QByteArray(20'000'000, 'x') + "\"}]}";
        const PlayerStateRecord::Saved saved = PlayerStateRecord::read(record);
        // Cutting a title is not damage, so no error is set: 20,000,000 characters come back as
        // the first 4096.
        QVERIFY(!saved.error);
        QCOMPARE(saved.favorites->first().title(), QString(4096, u'x'));
    }

    void aStrayByteThatIsNoUtf8CostsOnlyItsCharacter()
    {
        // The byte 0xff can never occur in UTF-8; it is read as one replacement character, and the
        // closing quote after it still ends the title.
        const PlayerStateRecord::Saved saved =
            PlayerStateRecord::read("{\"volume\":0.3,\"favorites\":[{\"id\":\"f\",\"title\":\"A\xff\"}]}"_ba);
        QVERIFY(!saved.error);
        QCOMPARE(saved.volume, std::optional<double>(0.3));
        QCOMPARE(saved.favorites->first().title(), u"A\uFFFD"_s);
    }

    void theRecordKeepsItsMembersInOrderAndReadsBack()
    {
        Fixture fixture;
        fixture.favorites = fixture.queue;
        fixture.current = fixture.queue.first();
        PlayerStateRecord record;
        const QByteArray text = record.write(fixture.state());
        // Each member must be found behind the one before it. A missing one gives -1, which is
        // never greater than the last place, so it fails here too and the check prints its name.
        qsizetype at = -1;
        for (const char* member : {"queue", "idx", "current", "volume", "muted", "shuffle", "repeat",
                                   "serverBase", "favorites", "isLoggedIn", "username"}) {
            const qsizetype next = text.indexOf('"' + QByteArray(member) + "\":");
            QVERIFY2(next > at, member);
            at = next;
        }

        const PlayerStateRecord::Saved saved = PlayerStateRecord::read(text);
        QVERIFY(!saved.error);
        QCOMPARE(saved.volume, std::optional<double>(0.5));
        QCOMPARE(saved.repeat, std::optional<int>(1));
        QCOMPARE(saved.queue->size(), 1);
        QCOMPARE(saved.favorites->first().id(), u"a"_s);
        QCOMPARE(saved.current->title(), u"A"_s);
        QCOMPARE(*saved.username, std::optional<QString>(u"ann"_s));
        // The fixture has no server base, yet the member is read back as present with no value
        // inside.
        QCOMPARE(*saved.serverBase, std::optional<QString>());
    }
};

QTEST_GUILESS_MAIN(TestPlayerStateStore)
#include "tst_playerstatestore.moc"
