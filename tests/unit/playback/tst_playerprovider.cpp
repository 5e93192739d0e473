/*
 * Drives a PlayerProvider over a fake audio back-end and a real store file, and checks the saved
 * record, the source addresses, the transport, the queue edits and the guest and sleep limits. The
 * fake notes commands as text such as "load 3 @1", so tests compare exact requests, and it lets a
 * test hold loads and report states, positions or errors itself. Tests of restored state write the
 * store first and build the Rig afterwards; the Rig waits for the restore unless a test wants to
 * act inside that window. Requests made during the set-up are cleared before the step under test.
 */
#include "FakeAudioPlayer.h"
#include "SharedState.h"
#include "core/KeyValueStore.h"
#include "playback/PlayerProvider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

#include <memory>

using namespace Qt::StringLiterals;
using State = AudioPlayer::ProcessingState;
using Repeat = PlayerProvider::RepeatMode;

namespace {
const QString base = u"http://base.test"_s;
// The current record is read and written under this key; the v3 key is a fallback that is read
// when this one is absent.
const QString v4 = u"sonvira.player.v4"_s;
const QString v3 = u"sonvira.player.v3"_s;

// A null url asks for the service path made from the id. An url that is given but empty is kept as
// it is, which is why the check is isNull and not isEmpty.
Track track(const QString& id, const QString& url = QString(), std::optional<QString> cover = std::nullopt,
            const QString& artist = u"Artist"_s)
{
    return Track(id, u"Title "_s + id, artist, std::move(cover), url.isNull() ? u"/api/stream/"_s + id : url,
                 std::nullopt, 180);
}

// The ids are "0", "1" and so on, equal to the first indexes, so a test can tell from an id where
// a track started out.
QList<Track> tracks(int count)
{
    QList<Track> list;
    for (int i = 0; i < count; ++i)
        list.append(track(QString::number(i)));
    return list;
}

// JSON text written as a raw string.
QString json(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString trackJson(const QString& id)
{
    return QString::fromUtf8(track(id).toJson().toJson());
}

// One string such as "0,1,3" makes a whole queue comparable with a literal in a data row.
QString ids(const QList<Track>& list)
{
    QStringList each;
    for (const Track& t : list)
        each.append(t.id());
    return each.join(u',');
}

// Applies edits written as "remove 0", "move 2 4", "next x" or "clear", separated by ";".
void edit(PlayerProvider& player, const QString& script)
{
    // Steps run from left to right, and an index counts in the queue the earlier steps left
    // behind. In "next x;move 4 0" with 0,1,2,3,4 and entry 2 current, x goes in at 3, so index 4
    // names track 3.
    for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
        const QStringList words = step.split(u' ', Qt::SkipEmptyParts);
        if (words.at(0) == u"remove")
            player.removeFromQueue(words.at(1).toInt());
        else if (words.at(0) == u"move")
            player.moveInQueue(words.at(1).toInt(), words.at(2).toInt());
        else if (words.at(0) == u"next")
            player.playNext(track(words.at(1)));
        else
            player.clearQueue();
    }
}
} // namespace

// A player on a fake audio back-end and a store in a temporary folder.
class Rig
{
public:
    // With waitForRestore false the constructor returns while the stored record is still being
    // read, so a test can act as a user does in the first moments after the start.
    explicit Rig(const QString& storePath, bool waitForRestore = true)
    {
        store = std::make_unique<KeyValueStore>(storePath);
        // The player is handed this object; the Rig keeps the plain pointer to drive it and never
        // deletes it.
        audio = new FakeAudioPlayer;
        player = std::make_unique<PlayerProvider>(shared.forPlayer(store.get()), audio);
        player->setOnPlayerError([this](const QString& notice) { notices.append(notice); });
        player->setOnGuestLimit([this] { ++guestLimits; });
        if (waitForRestore)
            QCoro::waitFor(player->restored());
    }

    // The saved record as the store holds it now.
    QJsonObject saved() const
    {
        // Reads the store as it stands and does not flush. A test whose change is saved after a
        // delay has to call flushPendingSave first, or it sees the earlier record or an empty
        // object.
        const auto text = store->getString(v4);
        return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
    }

    // Members are destroyed from the bottom up, so the player goes before the store and the shared
    // state it was built on. Keep the player declared after both.
    SharedState shared{[] { return base; }};
    std::unique_ptr<KeyValueStore> store;
    FakeAudioPlayer* audio;
    std::unique_ptr<PlayerProvider> player;
    QStringList notices;
    int guestLimits = 0;
};

class TestPlayerProvider : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    // The folder is shared by the whole class, so a new number for each run keeps one test from
    // restoring what another one saved.
    int _storeNumber = 0;
    QString _storePath;

    // A store file holding the given texts under their keys.
    void prepareStore(const QList<std::pair<QString, QString>>& texts)
    {
        // This store is local and gone when the function returns, before the Rig opens the same
        // file. Call it before building the Rig, since the record is read at the start.
        KeyValueStore store(_storePath);
        QVERIFY(QCoro::waitFor(store.ready()));
        for (const auto& [key, text] : texts)
            store.setString(key, text);
    }

private slots:
    // Qt Test calls init before each data row too, so rows do not share a record either.
    void init() { _storePath = _dir.filePath(u"store-%1.sqlite"_s.arg(++_storeNumber)); }

    // --- saved state ---

    void firstStartHasTheInitialState()
    {
        Rig rig(_storePath);
        const PlayerProvider& p = *rig.player;
        QVERIFY(p.queue().isEmpty());
        QCOMPARE(p.currentIndex(), -1);
        QVERIFY(!p.current().isValid());
        QCOMPARE(p.volume(), 0.8);
        QVERIFY(!p.muted());
        QVERIFY(!p.shuffle());
        QCOMPARE(p.repeatMode(), Repeat::Off);
        QVERIFY(!p.session()->isLoggedIn());
        QVERIFY(!p.session()->serverBase());
        QVERIFY(rig.audio->requests.isEmpty()); // nothing is loaded at start
    }

    // Each row gives raw record text for one or both keys, and a null text leaves its key out. The
    // members are read one by one: a bad value falls back to its own default and costs the others
    // nothing.
    void restoreReadsEveryMemberThatReadsWell_data()
    {
        QTest::addColumn<QString>("v4Text");
        QTest::addColumn<QString>("v3Text");
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("shuffle");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("queueLength");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("favorites");
        QTest::addColumn<QString>("playerVolume"); // the volume request sent to the audio player, or none

        // %1 is track a and %2 is track b, so idx 1 and the current track both name b, and a is
        // the one favourite.
        const QString full =
            json(R"({"queue":[%1,%2],"idx":1,"current":%2,"volume":0.5,"muted":false,"shuffle":true,)"
                 R"("repeat":2,"serverBase":null,"favorites":[%1],"isLoggedIn":true,"username":"ann"})")
                .arg(trackJson(u"a"_s), trackJson(u"b"_s));
        QTest::newRow("complete record") << full << QString() << 0.5 << false << true << 2 << true << 2 << 1
                                         << QStringList{u"a"_s} << u"volume 0.5"_s;
        QTest::newRow("only the older key") << QString() << full << 0.5 << false << true << 2 << true << 2
                                            << 1 << QStringList{u"a"_s} << u"volume 0.5"_s;
        // The presence of the current key decides, not whether it can be read: the good v3 text
        // beside it is not used and everything stays at its default.
        QTest::newRow("unreadable current key hides the older one")
            << u"not json"_s << full << 0.8 << false << false << 0 << false << 0 << -1 << QStringList()
            << u"volume 0.8"_s;
        QTest::newRow("an array is not a record") << u"[1]"_s << QString() << 0.8 << false << false << 0
                                                  << false << 0 << -1 << QStringList() << u"volume 0.8"_s;
        // Repeat modes run from 0 to 2, so 3 leaves repeat at 0 while volume, mute, shuffle and
        // the login are still taken. The player keeps 0.3 as the volume but sends 0, because it is
        // muted.
        QTest::newRow("repeat 3 keeps its default, the rest is read")
            << json(
                   R"({"queue":[%1],"idx":0,"volume":0.3,"muted":true,"shuffle":true,"repeat":3,"isLoggedIn":true})")
                   .arg(trackJson(u"a"_s))
            << QString() << 0.3 << true << true << 0 << true << 1 << 0 << QStringList() << u"volume 0"_s;
        QTest::newRow("a wrong volume keeps the queue and the likes")
            << json(R"({"queue":[%1,%2],"idx":1,"volume":"loud","favorites":[%1],"isLoggedIn":true})")
                   .arg(trackJson(u"a"_s), trackJson(u"b"_s))
            << QString() << 0.8 << false << false << 0 << true << 2 << 1 << QStringList{u"a"_s}
            << u"volume 0.8"_s;
        // JSON does not tell 1 from 1.0, so a volume without a fraction must be accepted as a
        // number.
        QTest::newRow("integer volume") << json(R"({"volume":1})") << QString() << 1.0 << false << false << 0
                                        << false << 0 << -1 << QStringList() << u"volume 1"_s;
        QTest::newRow("muted plays at zero")
            << json(R"({"volume":0.5,"muted":true})") << QString() << 0.5 << true << false << 0 << false << 0
            << -1 << QStringList() << u"volume 0"_s;
        // Text is not converted even when it spells a number: the volume stays 0.8. The muted
        // member beside it is still read, hence the request for 0.
        QTest::newRow("volume as text")
            << json(R"({"volume":"0.5","muted":true})") << QString() << 0.8 << true << false << 0 << false
            << 0 << -1 << QStringList() << u"volume 0"_s;
        // The index moves with the entries left out before it.
        QTest::newRow("a broken queue track is left out alone")
            << json(R"({"isLoggedIn":true,"queue":[{"title":5}],"idx":3,"favorites":[%1]})")
                   .arg(trackJson(u"a"_s))
            << QString() << 0.8 << false << false << 0 << true << 0 << 2 << QStringList{u"a"_s}
            << u"volume 0.8"_s;
        // The restore does not pull the index into range: 7 stays 7 with a single track. Finding a
        // playable entry is left to the first play, which playAfterARestartStartsTheRestoredQueue
        // covers.
        QTest::newRow("index outside the queue is kept")
            << json(R"({"queue":[%1],"idx":7})").arg(trackJson(u"a"_s)) << QString() << 0.8 << false << false
            << 0 << false << 1 << 7 << QStringList() << u"volume 0.8"_s;
        // For a repeated id the first entry gives the place and the last one the content: a stays
        // before b but takes the title "Newer". The entry with an empty id is dropped.
        QTest::newRow("same id twice in the favourites")
            << json(R"({"favorites":[%1,%2,{"id":"a","title":"Newer"},{"id":"","title":"no id"}]})")
                   .arg(trackJson(u"a"_s), trackJson(u"b"_s))
            << QString() << 0.8 << false << false << 0 << false << 0 << -1 << QStringList{u"a"_s, u"b"_s}
            << u"volume 0.8"_s;
    }
    void restoreReadsEveryMemberThatReadsWell()
    {
        QFETCH(QString, v4Text);
        QFETCH(QString, v3Text);
        QList<std::pair<QString, QString>> texts;
        // A missing key and an unreadable text are different cases, so a key is written only when
        // the row has text for it.
        if (!v4Text.isNull())
            texts.append({v4, v4Text});
        if (!v3Text.isNull())
            texts.append({v3, v3Text});
        prepareStore(texts);

        Rig rig(_storePath);
        const PlayerProvider& p = *rig.player;
        QTEST(p.volume(), "volume");
        QTEST(p.muted(), "muted");
        QTEST(p.shuffle(), "shuffle");
        QTEST(int(p.repeatMode()), "repeat");
        QTEST(p.session()->isLoggedIn(), "loggedIn");
        QTEST(int(p.queue().size()), "queueLength");
        QTEST(p.currentIndex(), "index");
        QStringList favoriteIds;
        for (const Track& t : p.likes()->tracks())
            favoriteIds.append(t.id());
        QTEST(favoriteIds, "favorites");
        QFETCH(QString, playerVolume);
        // Any stored text, readable or not, leads to one volume request and no load. Without a
        // record even the volume is not sent, as firstStartHasTheInitialState checks.
        QCOMPARE(rig.audio->requests, playerVolume.isNull() ? QStringList() : QStringList{playerVolume});
        // The favourites column compares ids alone, so the title that the later duplicate brings
        // is checked here.
        if (QTest::currentDataTag() == "same id twice in the favourites"_L1)
            QCOMPARE(p.likes()->tracks().first().title(), u"Newer"_s);
    }

    // The first save after reading the older key carries its values over to the current one: 0.4
    // arrives there beside the toggled shuffle, while the older text stays exactly as it was.
    void theOlderKeyIsOnlyRead()
    {
        const QString older = json(R"({"volume":0.4,"shuffle":false})");
        prepareStore({{v3, older}});
        Rig rig(_storePath);
        rig.player->toggleShuffle();
        // The toggle only schedules a save; this writes it now instead of waiting for the delay.
        rig.player->flushPendingSave();
        QCOMPARE(rig.saved().value("volume"_L1).toDouble(), 0.4);
        QCOMPARE(rig.saved().value("shuffle"_L1).toBool(), true);
        QCOMPARE(rig.store->getString(v3), std::optional<QString>(older));
    }

    // The order is checked on the stored text, because QJsonObject sorts its keys and would hide a
    // wrong one.
    void theSavedRecordHasItsMembersInOrder()
    {
        // (moc reads "//" inside a raw string as a comment, so this one is escaped by hand)
        prepareStore(
            {{v4, u"{\"serverBase\":\"http://other.test\",\"favorites\":[%1]}"_s.arg(trackJson(u"f"_s))}});
        Rig rig(_storePath);
        // The restored serverBase takes the place of the default address when a relative cover
        // path is resolved.
        QCOMPARE(rig.shared.addresses.coverUrl(track(u"x"_s, {}, u"/c.jpg"_s)), u"http://other.test/c.jpg"_s);
        rig.player->playList(tracks(2), 1);
        rig.player->session()->setLoggedIn(true, u"ann"_s);

        // No flush is needed here: setLoggedIn writes the record at once, and the queue that
        // playList changed just before goes with it.
        const QString text = *rig.store->getString(v4);
        static const QStringList order = {u"queue"_s,     u"idx"_s,        u"current"_s, u"volume"_s,
                                          u"muted"_s,     u"shuffle"_s,    u"repeat"_s,  u"serverBase"_s,
                                          u"favorites"_s, u"isLoggedIn"_s, u"username"_s};
        qsizetype at = 0;
        for (const QString& member : order) {
            const qsizetype found = text.indexOf(u"\"%1\":"_s.arg(member));
            // The opening brace is at 0, so even the first member must be found beyond it. A
            // missing member gives -1 and fails the same check as one out of order.
            QVERIFY2(found > at, qPrintable(member));
            at = found;
        }
        // The comma after the number pins the whole value, so 0.8 has to be written in its short
        // form and not as a long fraction.
        QVERIFY(text.contains(json(R"("volume":0.8,)")));
        QVERIFY(text.contains(json(R"("repeat":0,)")));
        const QJsonObject saved = rig.saved();
        QCOMPARE(saved.value("idx"_L1).toInt(), 1);
        QCOMPARE(saved.value("current"_L1).toObject().value("id"_L1).toString(), u"1"_s);
        QCOMPARE(saved.value("queue"_L1).toArray().size(), 2);
        QCOMPARE(saved.value("favorites"_L1).toArray().first().toObject().value("id"_L1).toString(), u"f"_s);
        QCOMPARE(saved.value("serverBase"_L1).toString(), u"http://other.test"_s);
        QCOMPARE(saved.value("username"_L1).toString(), u"ann"_s);
    }

    // Each save writes the lists as they are now, after every kind of change to them.
    void eachSaveWritesTheListsAsTheyAreNow()
    {
        Rig rig(_storePath);
        // Flushes before reading, so each comparison sees the latest change and not the record of
        // the step before.
        const auto savedIds = [&rig](const char* member) {
            rig.player->flushPendingSave();
            QStringList ids;
            for (const QJsonValue& entry : rig.saved().value(QLatin1StringView(member)).toArray())
                ids.append(entry.toObject().value("id"_L1).toString());
            return ids;
        };
        rig.player->playList(tracks(2), 0);
        // Shuffle is on for the first save and off again for the second. Both must hold the queue
        // in its own order, not in the order of play.
        rig.player->toggleShuffle();
        QCOMPARE(savedIds("queue"), QStringList({u"0"_s, u"1"_s}));
        rig.player->addToQueue(track(u"x"_s));
        rig.player->toggleShuffle();
        QCOMPARE(savedIds("queue"), QStringList({u"0"_s, u"1"_s, u"x"_s}));

        // Every change of the likes saves by itself, whoever makes it: a like, an unlike, the
        // service's list.
        rig.shared.likes.toggle(u"1"_s, track(u"1"_s));
        // A flush with nothing pending writes nothing, so the new list can appear here only if the
        // like itself scheduled a save. The change goes through the shared likes and not through
        // the player.
        QCOMPARE(savedIds("favorites"), QStringList({u"1"_s}));
        rig.shared.likes.remove(u"1"_s);
        QCOMPARE(savedIds("favorites"), QStringList());
        rig.shared.likes.replace({track(u"s"_s)});
        QCOMPARE(savedIds("favorites"), QStringList({u"s"_s}));

        // Clearing the user state empties both lists, and the emptied lists must reach the store
        // as well; otherwise the next start would bring the old ones back.
        rig.player->session()->clearUserState();
        QCOMPARE(savedIds("queue"), QStringList());
        QCOMPARE(savedIds("favorites"), QStringList());
    }

    // The record is read without a flush, so signing out has to write at once. The user's queue,
    // current track, likes and name must all be gone from it, not only the login flag.
    void signOutStoresAnEmptyUserState()
    {
        Rig rig(_storePath);
        rig.player->playList(tracks(3), 0);
        rig.player->session()->setLoggedIn(true, u"ann"_s);
        rig.player->session()->clearUserState();
        rig.player->session()->setLoggedIn(false);

        QCOMPARE(rig.audio->requests.last(), u"stop"_s);
        const QJsonObject saved = rig.saved();
        QCOMPARE(saved.value("queue"_L1).toArray().size(), 0);
        QCOMPARE(saved.value("idx"_L1).toInt(), -1);
        // A missing member would read as undefined, which is not null, so this also demands that
        // the member is written.
        QVERIFY(saved.value("current"_L1).isNull());
        QCOMPARE(saved.value("favorites"_L1).toArray().size(), 0);
        QCOMPARE(saved.value("isLoggedIn"_L1).toBool(), false);
        QVERIFY(saved.value("username"_L1).isNull());
    }

    // A login wants to save at once, but before the restore the player's queue is still empty, and
    // writing it would wipe the stored one. The save has to wait for the restore and then hold
    // both the stored lists and the early login.
    void saveBeforeTheRestoreEndsKeepsTheStoredQueue()
    {
        prepareStore({{v4, json(R"({"queue":[%1,%2],"idx":1,"favorites":[%1]})")
                               .arg(trackJson(u"a"_s), trackJson(u"b"_s))}});
        Rig rig(_storePath, false);
        // Makes sure the test really runs inside the window; with a store that is ready already it
        // would prove nothing.
        QVERIFY(!rig.store->isReady());
        rig.player->session()->setLoggedIn(true, u"ann"_s); // the session check can answer this early
        QCoro::waitFor(rig.player->restored());

        QVERIFY(rig.player->session()->isLoggedIn());
        QCOMPARE(rig.player->session()->username(), std::optional<QString>(u"ann"_s));
        QCOMPARE(rig.player->queue().size(), 2);
        const QJsonObject saved = rig.saved();
        QCOMPARE(saved.value("queue"_L1).toArray().size(), 2);
        QCOMPARE(saved.value("favorites"_L1).toArray().size(), 1);
        QCOMPARE(saved.value("isLoggedIn"_L1).toBool(), true);
    }

    // Differs from the test above in the clearUserState call: once the state was cleared, the
    // restore must not bring back the queue and likes of the earlier user, and the record then
    // names bob.
    void signInBeforeTheRestoreEndsDropsTheStoredQueue()
    {
        prepareStore({{v4, json(R"({"queue":[%1],"idx":0,"favorites":[%1]})").arg(trackJson(u"a"_s))}});
        Rig rig(_storePath, false);
        // The clear comes first and the login second, so what is dropped is the stored state and
        // not the new user's.
        rig.player->session()->clearUserState();
        rig.player->session()->setLoggedIn(true, u"bob"_s);
        QCoro::waitFor(rig.player->restored());

        QVERIFY(rig.player->queue().isEmpty());
        QVERIFY(rig.player->likes()->tracks().isEmpty());
        QCOMPARE(rig.saved().value("username"_L1).toString(), u"bob"_s);
    }

    // Changes in quick succession share one delayed write. The spy counts the store's flushes, so
    // a write per change shows up as a count above 1.
    void aBurstOfChangesIsOneWrite()
    {
        Rig rig(_storePath);
        QSignalSpy writes(rig.store.get(), &KeyValueStore::flushed);
        for (int i = 0; i < 10; ++i) {
            rig.player->toggleShuffle();
            // Lets the event loop run between the changes, so a save that is merely queued and not
            // delayed would already be in the store at the check below.
            QCoreApplication::processEvents();
        }
        QVERIFY(!rig.store->contains(v4));
        QTRY_VERIFY_WITH_TIMEOUT(rig.store->contains(v4), 5000);
        // Ten toggles bring shuffle back to off; the record holds the last value and not one from
        // the middle of the burst.
        QCOMPARE(rig.saved().value("shuffle"_L1).toBool(), false);
        QTRY_COMPARE(writes.size(), 1);
        // Nothing is pending after the one write: a flush on the way out writes nothing more.
        rig.player->flushPendingSave();
        // Waits until the store has nothing left to write; checking the count sooner could miss a
        // second write still under way.
        QCoro::waitFor(rig.store->flush());
        QCOMPARE(writes.size(), 1);
    }

    // Volume, mute and the queue's additions save by themselves, a burst of them (a dragged
    // volume slider) as one write after the delay.
    void everyKeptValueSavesByItself_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariant>("saved"); // a list by its length
        QTest::newRow("volume") << u"volume"_s << u"volume"_s << QVariant(0.3);
        QTest::newRow("mute") << u"mute"_s << u"muted"_s << QVariant(true);
        // The length is given as qsizetype because that is what QJsonArray::size returns, and the
        // two variants are compared with each other.
        QTest::newRow("a track added to the queue") << u"add"_s << u"queue"_s << QVariant(qsizetype(1));
    }
    void everyKeptValueSavesByItself()
    {
        QFETCH(QString, change);
        QFETCH(QString, member);
        Rig rig(_storePath);
        QSignalSpy writes(rig.store.get(), &KeyValueStore::flushed);
        // Every row runs this loop, but only the volume row changes something in it: 0.9, 0.6 and
        // 0.3 stand for a dragged slider, and 0.3 must be what is saved.
        for (const double volume : {0.9, 0.6, 0.3}) {
            if (change == "volume"_L1)
                rig.player->setVolume(volume);
            QCoreApplication::processEvents();
        }
        if (change == "mute"_L1)
            rig.player->toggleMute();
        else if (change == "add"_L1)
            rig.player->addToQueue(track(u"x"_s));
        QTRY_VERIFY_WITH_TIMEOUT(rig.store->contains(v4), 5000);
        const QJsonValue saved = rig.saved().value(member);
        // A saved list is reduced to its length so that one column can serve for numbers, flags
        // and lists.
        QTEST(saved.isArray() ? QVariant(saved.toArray().size()) : saved.toVariant(), "saved");
        QTRY_COMPARE(writes.size(), 1);
    }

    // --- sources and addresses ---

    void eachTrackPlaysFromItsSource_data()
    {
        // The source is chosen by where the audio is: a file on the device, a downloaded file, a
        // path on the service, or any other address by way of the service's proxy.
        QTest::addColumn<Track>("track");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("location");
        QTest::newRow("service path") << track(u"s"_s, u"/api/stream/s"_s) << int(AudioSource::Kind::Stream)
                                      << base + u"/api/stream/s"_s;
        // The whole address becomes one query value, so its own separators are encoded: "&" turns
        // into %26, a space into %20 and "ü" into its UTF-8 bytes %C3%BC. A bare "&" would cut off
        // y=ü as a parameter of the proxy call.
        QTest::newRow("remote address through the proxy")
            << track(u"r"_s, u"https://cdn.test/a b.mp3?x=1&y=ü"_s) << int(AudioSource::Kind::Stream)
            << base + u"/api/proxy?url=https%3A%2F%2Fcdn.test%2Fa%20b.mp3%3Fx%3D1%26y%3D%C3%BC"_s;
        QTest::newRow("empty url") << track(u"e"_s, u""_s) << int(AudioSource::Kind::Stream)
                                   << base + u"/api/proxy?url="_s;
        // The url is a normal service path; the local file that the lookup finds for this id goes
        // before it.
        QTest::newRow("downloaded") << track(u"dl"_s, u"/api/stream/dl"_s) << int(AudioSource::Kind::File)
                                    << u"/downloads/dl/audio.mp3"_s;
        // The "device:" prefix is taken off and the rest is the file path. The lookup knows
        // nothing of this id, so the url alone decides.
        QTest::newRow("on the device, never proxied")
            << track(u"dev"_s, u"device:/music/a.mp3"_s) << int(AudioSource::Kind::File) << u"/music/a.mp3"_s;
    }
    void eachTrackPlaysFromItsSource()
    {
        QFETCH(Track, track);
        Rig rig(_storePath);
        // Knows the id "dl" and no other, so the other rows show what happens when nothing is
        // downloaded.
        rig.player->setLocalAudioPathLookup([](const QString& id) -> std::optional<QString> {
            if (id == "dl"_L1)
                return u"/downloads/dl/audio.mp3"_s;
            return std::nullopt;
        });
        rig.player->playList({track}, 0);
        QCOMPARE(rig.audio->sources().size(), 1);
        const AudioSource& source = rig.audio->sources().first();
        QTEST(int(source.kind), "kind");
        QTEST(source.location, "location");
    }

    // A relative cover is resolved against the base address. A cover given as a data: url and a
    // missing cover both leave the art unset, and an empty artist leaves the artist unset instead
    // of passing on an empty text.
    void sourcesAreTaggedForTheMediaSession()
    {
        Rig rig(_storePath);
        rig.player->playList({track(u"a"_s, {}, u"/c/a.jpg"_s),
                              track(u"b"_s, {}, u"data:image/png;base64,AA=="_s, {}),
                              track(u"c"_s, {}, std::nullopt)},
                             0);
        const auto& sources = rig.audio->sources();
        QCOMPARE(sources[0].tag.id, u"a"_s);
        QCOMPARE(sources[0].tag.title, u"Title a"_s);
        QCOMPARE(sources[0].tag.artist, std::optional<QString>(u"Artist"_s));
        QCOMPARE(sources[0].tag.art, std::optional<QUrl>(QUrl(base + u"/c/a.jpg"_s)));
        QVERIFY(!sources[1].tag.artist);
        QVERIFY(!sources[1].tag.art);
        QVERIFY(!sources[2].tag.art);
    }

    // --- transport ---

    void playListBoundsTheIndexAndStarts_data()
    {
        // An index past the end is pulled to the last track (10 becomes 2 with three tracks) and a
        // negative one to the first.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside") << 1 << 1;
        QTest::newRow("past the end") << 10 << 2;
        QTest::newRow("negative") << -1 << 0;
    }
    void playListBoundsTheIndexAndStarts()
    {
        QFETCH(int, index);
        QFETCH(int, expected);
        Rig rig(_storePath);
        QSignalSpy currentChanged(rig.player.get(), &PlayerProvider::currentChanged);
        rig.player->playList(tracks(3), index);
        QCOMPARE(rig.player->currentIndex(), expected);
        QCOMPARE(rig.player->current().id(), QString::number(expected));
        // One start is one change of the current track, even when the index had to be corrected.
        QCOMPARE(currentChanged.size(), 1);
        // The list is loaded first, then the loop and shuffle modes are sent, and play comes last,
        // so the first sound already follows the right modes.
        QCOMPARE(rig.audio->requests,
                 (QStringList{u"load 3 @%1"_s.arg(expected), u"loop off"_s, u"shuffle off"_s, u"play"_s}));
        QVERIFY(rig.player->playing());

        rig.audio->requests.clear();
        // An empty list is ignored: it neither stops what plays nor empties the queue.
        rig.player->playList({}, 0);
        QVERIFY(rig.audio->requests.isEmpty());
        QCOMPARE(rig.player->queue().size(), 3);
    }

    // A failed load neither skips to the next track nor starts playing. The index and the current
    // track stay at 1, so a later press of Play can try the same one again.
    void aLoadThatFailsStaysOnItsTrack()
    {
        Rig rig(_storePath);
        rig.audio->failLoadsWith = u"no such file"_s;
        rig.player->playList(tracks(3), 1);
        QCOMPARE(rig.notices, QStringList{u"Не удалось загрузить «Title 1»"_s});
        QCOMPARE(rig.player->currentIndex(), 1);
        QCOMPARE(rig.player->current().id(), u"1"_s);
        QVERIFY(!rig.audio->requests.contains(u"play"_s));
        QTRY_VERIFY(rig.store->contains(v4)); // a failed load still saves
    }

    // The load is still open when the stop arrives and fails only afterwards. That failure is the
    // result of the stop, so the listener must see no notice and nothing may start.
    void aLoadCancelledByAStopSaysNothing_data()
    {
        QTest::addColumn<bool>("sleepTimer");
        QTest::newRow("sign-out") << false;
        QTest::newRow("sleep timer") << true;
    }
    void aLoadCancelledByAStopSaysNothing()
    {
        QFETCH(bool, sleepTimer);
        Rig rig(_storePath);
        // Keeps the load open until settleLoad is called, which gives the stop a load to cancel.
        rig.audio->holdLoads = true;
        rig.player->playList(tracks(2), 0);
        if (sleepTimer) {
            QSignalSpy ended(rig.player->sleepTimer(), &SleepTimer::ended);
            // A start of 0 still ends by way of the event loop, hence the wait for the signal.
            rig.player->sleepTimer()->start(0);
            QVERIFY(ended.wait(2000));
        } else {
            rig.player->session()->clearUserState();
        }
        QCOMPARE(rig.audio->requests.last(), u"stop"_s);
        rig.audio->settleLoad(0, u"replaced by a newer list"_s);
        // The absence of a notice means something only once the player has dealt with the failed
        // load, so this waits for it to finish.
        QTRY_COMPARE(rig.audio->finishedLoads, 1);
        QVERIFY(rig.notices.isEmpty());
        QVERIFY(!rig.audio->requests.contains(u"play"_s));
    }

    // The idle row reports playing as true together with Idle: after a failure the player must not
    // show a spinner only because the play flag is still set.
    void bufferingFollowsThePlayerUntilItStops_data()
    {
        QTest::addColumn<State>("after");
        QTest::addColumn<bool>("buffering");
        QTest::newRow("ready") << State::Ready << false;
        QTest::newRow("stopped on a failure") << State::Idle << false;
        QTest::newRow("waiting for the stream") << State::Buffering << true;
    }
    void bufferingFollowsThePlayerUntilItStops()
    {
        QFETCH(State, after);
        QFETCH(bool, buffering);
        Rig rig(_storePath);
        rig.player->playList(tracks(2), 0);
        rig.audio->reportState(true, State::Buffering);
        QVERIFY(rig.player->buffering());
        QSignalSpy changed(rig.player.get(), &PlayerProvider::bufferingChanged);
        rig.audio->reportState(true, after);
        QCOMPARE(rig.player->buffering(), buffering);
        // The signal belongs to a change of the value: none when buffering goes on, one when it
        // ends.
        QCOMPARE(changed.size(), buffering ? 0 : 1);
    }

    // Two loads overlap and the newer one settles first. The late outcome of the older one, good
    // or bad, must neither start playing, nor show a notice, nor put the older queue back.
    void onlyTheLatestLoadPlaysOrComplains_data()
    {
        QTest::addColumn<QString>("firstOutcome");
        QTest::newRow("first fails late") << u"timed out"_s;
        QTest::newRow("first succeeds late") << QString();
    }
    void onlyTheLatestLoadPlaysOrComplains()
    {
        QFETCH(QString, firstOutcome);
        Rig rig(_storePath);
        rig.audio->holdLoads = true;
        rig.player->playList(tracks(2), 0);
        rig.player->playList(tracks(3), 2);
        // Loads are numbered in the order they were asked for, and one settled without a text
        // succeeds. Number 1 is the list of three tracks.
        rig.audio->settleLoad(1);
        rig.audio->settleLoad(0, firstOutcome);
        QTRY_COMPARE(rig.audio->finishedLoads, 2);

        QVERIFY(rig.notices.isEmpty());
        QCOMPARE(rig.audio->requests.count(u"play"_s), 1);
        QCOMPARE(rig.player->current().id(), u"2"_s);
        QCOMPARE(rig.player->queue().size(), 3);
    }

    // At the end of the list it matters who asks. With repeat off a press on the last track wraps
    // to 0 and plays, while the natural end pauses and stays on 2. With repeat one even a press
    // restarts the same entry.
    void nextFollowsThePlayOrder_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<int>("currentAfter");
        QTest::newRow("middle") << 1 << 0 << false << QStringList{u"seek 0 @2"_s} << 2;
        QTest::newRow("last, pressed, repeat off")
            << 2 << 0 << false << QStringList{u"seek 0 @0"_s, u"play"_s} << 0;
        QTest::newRow("last, at its end, repeat off") << 2 << 0 << true << QStringList{u"pause"_s} << 2;
        QTest::newRow("last, at its end, repeat all") << 2 << 1 << true << QStringList{u"seek 0 @0"_s} << 0;
        QTest::newRow("repeat one restarts") << 1 << 2 << false << QStringList{u"seek 0 @1"_s} << 1;
    }
    void nextFollowsThePlayOrder()
    {
        QFETCH(int, start);
        QFETCH(int, repeat);
        QFETCH(bool, automatic);
        Rig rig(_storePath);
        // The modes cycle from off through all to one, so the column is both the number of presses
        // and the value of the mode.
        for (int i = 0; i < repeat; ++i)
            rig.player->cycleRepeat();
        rig.player->playList(tracks(3), start);
        rig.audio->requests.clear();
        rig.player->next(automatic);
        QTEST(rig.audio->requests, "requests");
        QTEST(rig.player->currentIndex(), "currentAfter");
    }

    // Every edit of the queue reaches the audio player in place (nothing is loaded again), the entry
    // after the current one is the one the queue now names, the saved queue is the one shown, and a
    // remove or a clear can be undone.
    void queueEditsKeepThePlayerInStep_data()
    {
        QTest::addColumn<bool>("shuffle");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<bool>("loaded"); // false: a restored queue that has not been played yet
        QTest::addColumn<int>("start");   // the current index in "0,1,2,3,4"
        QTest::addColumn<QString>("edits");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("current"); // "*": any entry the audio player went on with
        QTest::addColumn<QString>("next");    // "-": none; "*": the shuffle's
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("undone"); // the queue after an undo; empty: nothing to undo

        const QString all = u"0,1,2,3,4"_s;
        for (const bool loaded : {true, false}) {
            // Adds each case twice, once with the queue loaded and once only restored. The queue
            // and the current track must come out the same; the playing flag and the requests
            // differ.
            const auto row = [loaded](const char* name) -> QTestData& {
                return QTest::addRow("%s%s", name, loaded ? "" : ", nothing loaded");
            };
            // The current index drops from 2 to 1 here while the current track stays 2: edits
            // follow the track and not its number.
            row("remove before") << false << 0 << loaded << 2 << u"remove 0"_s << u"1,2,3,4"_s << u"2"_s << u"3"_s
                                 << loaded << all;
            row("remove after") << false << 0 << loaded << 2 << u"remove 4"_s << u"0,1,2,3"_s << u"2"_s << u"3"_s
                                << loaded << all;
            // The entry that moves up into the gap becomes current, 3 in place of 2, and goes on
            // playing if the removed one was playing.
            row("remove the current") << false << 0 << loaded << 2 << u"remove 2"_s << u"0,1,3,4"_s << u"3"_s
                                      << u"4"_s << loaded << all;
            row("remove the current, repeat one") << false << 2 << loaded << 2 << u"remove 2"_s << u"0,1,3,4"_s
                                                  << u"3"_s << u"3"_s << loaded << all;
            // No entry follows and repeat is off, so the current falls back to the new last entry,
            // 3, and playing stops rather than starting a track already heard.
            row("remove the last, current") << false << 0 << loaded << 4 << u"remove 4"_s << u"0,1,2,3"_s
                                            << u"3"_s << u"-"_s << false << all;
            // A move leaves nothing to undo, so the last column stays empty.
            row("move the next to the end") << false << 0 << loaded << 2 << u"move 3 4"_s << u"0,1,2,4,3"_s
                                            << u"2"_s << u"4"_s << loaded << QString();
            row("move the current first") << false << 0 << loaded << 2 << u"move 2 0"_s << u"2,0,1,3,4"_s
                                          << u"2"_s << u"0"_s << loaded << QString();
            // The second track goes behind the first and not in front of it: x and y are heard in
            // the order they were asked for.
            row("play two next") << false << 0 << loaded << 2 << u"next x;next y"_s << u"0,1,2,x,y,3,4"_s
                                 << u"2"_s << u"x"_s << loaded << QString();
            // After "next x" the queue is 0,1,2,x,3,4. Moving index 4 to 0 gives 3,0,1,2,x,4, and
            // y must still land behind x although every position has shifted.
            row("play next after a move") << false << 0 << loaded << 2 << u"next x;move 4 0;next y"_s
                                          << u"3,0,1,2,x,y,4"_s << u"2"_s << u"x"_s << loaded << QString();
            // Clearing keeps the current track, so what plays is not cut off; only the entries
            // around it go.
            row("clear") << false << 0 << loaded << 2 << u"clear"_s << u"2"_s << u"2"_s << u"-"_s << loaded << all;
            // The undo belongs to the last edit alone: adding x after the remove takes it away,
            // since going back would lose x.
            row("remove, then the queue changes") << false << 0 << loaded << 2 << u"remove 0;next x"_s
                                                  << u"1,2,x,3,4"_s << u"2"_s << u"x"_s << loaded << QString();
        }
        // With repeat all the list wraps, so removing the last entry moves on to 0 and keeps
        // playing, unlike the same edit with repeat off.
        QTest::newRow("remove the last, current, repeat all")
            << false << 1 << true << 4 << u"remove 4"_s << u"0,1,2,3"_s << u"0"_s << u"1"_s << true << all;
        QTest::newRow("shuffled, play two next") << true << 0 << true << 2 << u"next x;next y"_s << u"0,1,2,x,y,3,4"_s
                                                 << u"2"_s << u"x"_s << true << QString();
        // Which entry the shuffle goes on with is random, so only the queue and the agreement
        // between player and queue are checked.
        QTest::newRow("shuffled, remove the current")
            << true << 0 << true << 2 << u"remove 2"_s << u"0,1,3,4"_s << u"*"_s << u"*"_s << true << all;
        // The move makes 1,2,3,4,0, and the undo returns to that queue, the one just before the
        // clear, not to the order at the start. With one entry left and repeat all, the next entry
        // is the same one.
        QTest::newRow("shuffled, move and clear") << true << 1 << true << 2 << u"move 0 4;clear"_s << u"2"_s
                                                  << u"2"_s << u"2"_s << true << u"1,2,3,4,0"_s;
    }
    void queueEditsKeepThePlayerInStep()
    {
        QFETCH(bool, shuffle);
        QFETCH(int, repeat);
        QFETCH(bool, loaded);
        QFETCH(int, start);
        QFETCH(QString, edits);
        QFETCH(QString, queue);
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(bool, playing);
        QFETCH(QString, undone);

        QStringList saved;
        for (int i = 0; i < 5; ++i)
            saved.append(trackJson(QString::number(i)));
        // Each arg call fills the lowest numbered places still open, so the calls have to stay in
        // the order of the numbers: %1, %2, then %3 and %4 together, then %5.
        prepareStore({{v4, json(R"({"queue":[%1],"idx":%2,"current":%3,"shuffle":%4,"repeat":%5})")
                               .arg(saved.join(u','))
                               .arg(start)
                               .arg(saved.at(start), shuffle ? u"true"_s : u"false"_s)
                               .arg(repeat)}});
        Rig rig(_storePath);
        // Loads the restored queue. The requests are cleared right after, so the check for "load"
        // below covers the edits alone.
        if (loaded)
            rig.player->replayQueue();
        rig.audio->requests.clear();

        edit(*rig.player, edits);
        const PlayerProvider& p = *rig.player;
        QCOMPARE(ids(p.queue()), queue);
        if (current != u"*")
            QCOMPARE(p.current().id(), current);
        // The current track and the current index are two views of one state and must name the
        // same entry after every edit.
        QCOMPARE(p.current().id(), p.queue().at(p.currentIndex()).id());
        QCOMPARE(p.playing(), playing);
        QVERIFY(rig.audio->requests.filter(u"load"_s).isEmpty()); // nothing is loaded again
        if (loaded) {
            // The audio player's own list has to match the queue in length, position and order.
            // Otherwise a later index sent to it would start another track than the one shown.
            QCOMPARE(rig.audio->sourceCount(), p.queueLength());
            QCOMPARE(rig.audio->currentIndex(), p.currentIndex());
            QStringList order;
            for (const AudioSource& source : rig.audio->sources())
                order.append(source.tag.id);
            QCOMPARE(order.join(u','), queue);
            // Asks the audio player and not the queue, because shuffle and repeat decide there
            // what follows. No value means that playback ends after the current entry.
            const auto following = rig.audio->nextIndex();
            if (next != u"*")
                QCOMPARE(following ? p.queue().at(*following).id() : u"-"_s, next);
        } else {
            // Before the first load there is no list in the audio player to edit, so the edits
            // stay in the queue and send nothing.
            QVERIFY(rig.audio->requests.isEmpty());
        }
        rig.player->flushPendingSave();
        QStringList savedIds;
        for (const auto& entry : rig.saved().value("queue"_L1).toArray())
            savedIds.append(entry.toObject().value("id"_L1).toString());
        QCOMPARE(savedIds.join(u','), queue);

        // Kept as an id because an undo may shift the index. After "remove 2" the current is track
        // 3 at index 2; the undo puts 2 back and 3 stays current, now at index 3.
        const QString currentId = p.current().id();
        QCOMPARE(p.canUndoQueueEdit(), !undone.isEmpty());
        // Called in the rows without an undo as well, where it must leave the queue alone.
        rig.player->undoQueueEdit();
        QCOMPARE(ids(p.queue()), undone.isEmpty() ? queue : undone);
        QCOMPARE(p.current().id(), currentId); // the undo never moves what plays
        QVERIFY(!p.canUndoQueueEdit());
        QVERIFY(rig.audio->requests.filter(u"load"_s).isEmpty());
        if (loaded) {
            QCOMPARE(rig.audio->sourceCount(), p.queueLength());
            QCOMPARE(rig.audio->currentIndex(), p.currentIndex());
        }
    }

    // A restored queue that has not been loaded yet: next, previous and a jump start the entry they
    // name, and the player says it plays only once that entry is loaded.
    void nextPrevAndAJumpBeforeTheFirstLoadStartTheChosenEntry_data()
    {
        // The queue is a, x, b. The load request carries the index chosen, so "load 3 @2" means
        // that b starts directly, without loading the restored entry first.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QString>("load");
        QTest::addColumn<QString>("current");
        QTest::newRow("next") << u"next"_s << 1 << 0 << u"load 3 @2"_s << u"b"_s;
        // A press on the last entry wraps to the first even with repeat off, the same as when the
        // list is loaded.
        QTest::newRow("next at the end") << u"next"_s << 2 << 0 << u"load 3 @0"_s << u"a"_s;
        QTest::newRow("previous") << u"prev"_s << 1 << 0 << u"load 3 @0"_s << u"a"_s;
        // With repeat off there is nothing before the first entry, so it starts itself; with
        // repeat all the row below wraps to the last.
        QTest::newRow("previous at the start") << u"prev"_s << 0 << 0 << u"load 3 @0"_s << u"a"_s;
        QTest::newRow("previous at the start, repeat all") << u"prev"_s << 0 << 1 << u"load 3 @2"_s << u"b"_s;
        QTest::newRow("jump") << u"jump"_s << 0 << 0 << u"load 3 @2"_s << u"b"_s;
    }
    void nextPrevAndAJumpBeforeTheFirstLoadStartTheChosenEntry()
    {
        QFETCH(QString, action);
        QFETCH(int, start);
        QFETCH(int, repeat);
        QFETCH(QString, load);
        QFETCH(QString, current);
        const QString queue = trackJson(u"a"_s) + u',' + trackJson(u"x"_s) + u',' + trackJson(u"b"_s);
        prepareStore({{v4, json(R"({"queue":[%1],"idx":%2,"repeat":%3})").arg(queue).arg(start).arg(repeat)}});
        Rig rig(_storePath);
        // The restore has already sent the volume, and the load has to be the first request seen
        // after this.
        rig.audio->requests.clear();
        // Holds the load open, so the state between the click and the loaded list can be looked
        // at.
        rig.audio->holdLoads = true;
        if (action == u"next")
            rig.player->next();
        else if (action == u"prev")
            rig.player->prev();
        else
            rig.player->jumpToQueueIndex(2);
        QCOMPARE(rig.audio->requests.value(0), load);
        QCOMPARE(rig.player->current().id(), current);
        QVERIFY(!rig.player->playing()); // not while nothing is loaded
        rig.audio->settleLoad(0);
        QTRY_VERIFY(rig.player->playing());
        QCOMPARE(rig.audio->currentIndex(), rig.player->currentIndex());
    }

    // Up to three seconds "previous" goes one entry back; from exactly 3000 ms on it restarts the
    // current one. A request with "@" changes the entry, and a plain "seek 0" stays in it.
    void prevRestartsAfterThreeSeconds_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<QString>("request");
        QTest::newRow("2.9 s goes back") << 1 << 0 << qint64(2900) << u"seek 0 @0"_s;
        QTest::newRow("3.0 s restarts") << 1 << 0 << qint64(3000) << u"seek 0"_s;
        QTest::newRow("first track, repeat all, goes to the last")
            << 0 << 1 << qint64(1000) << u"seek 0 @2"_s;
        // Early in the first track with repeat off there is no entry to go back to, so it restarts
        // even before the three seconds.
        QTest::newRow("first track, repeat off, restarts") << 0 << 0 << qint64(1000) << u"seek 0"_s;
    }
    void prevRestartsAfterThreeSeconds()
    {
        QFETCH(int, start);
        QFETCH(int, repeat);
        QFETCH(qint64, positionMs);
        Rig rig(_storePath);
        for (int i = 0; i < repeat; ++i)
            rig.player->cycleRepeat();
        rig.player->playList(tracks(3), start);
        rig.audio->reportPosition(positionMs);
        rig.audio->requests.clear();
        rig.player->prev();
        QTEST(rig.audio->requests.join(u'|'), "request");
    }

    // The back-end can report the end more than once, here with the play flag first true and then
    // false. Only the first report may act, or repeat one would restart the track twice.
    void theEndOfTheListIsHandledOnce_data()
    {
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("repeat off pauses") << 0 << QStringList{u"pause"_s};
        QTest::newRow("repeat one plays again") << 2 << QStringList{u"seek 0"_s, u"play"_s};
    }
    void theEndOfTheListIsHandledOnce()
    {
        QFETCH(int, repeat);
        Rig rig(_storePath);
        for (int i = 0; i < repeat; ++i)
            rig.player->cycleRepeat();
        rig.player->playList(tracks(3), 2);
        rig.audio->requests.clear();
        rig.audio->reportState(true, State::Completed);
        rig.audio->reportState(false, State::Completed);
        QTEST(rig.audio->requests, "requests");
        QCOMPARE(rig.player->currentIndex(), 2);
    }

    // Shuffle begins with the chosen entry and then visits each of the others once. Six tracks
    // from index 2 and five presses have to give all of 0 to 5, whatever the random order.
    void shuffleKeepsTheQueueAndFollowsTheHeardEntry()
    {
        Rig rig(_storePath);
        rig.player->toggleShuffle();
        rig.player->playList(tracks(6), 2);
        QList<int> heard{rig.player->currentIndex()};
        for (int i = 0; i < 5; ++i) {
            rig.player->next();
            heard.append(rig.player->currentIndex());
            // Checked at every step: the current track has to be the one at the shuffled index,
            // not the next in the queue.
            QCOMPARE(rig.player->current().id(), QString::number(heard.last())); // the entry heard
        }
        QCOMPARE(heard.first(), 2);
        QList<int> sorted = heard;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(rig.player->queue(), tracks(6)); // the queue keeps its order
    }

    // The queue has the indexes 0 and 1, so 5 and -1 name nothing, and 0 is current already. None
    // of the three reports may cause a change signal.
    void indexReportsOutsideTheQueueAreIgnored()
    {
        Rig rig(_storePath);
        rig.player->playList(tracks(2), 0);
        QSignalSpy changed(rig.player.get(), &PlayerProvider::changed);
        emit rig.audio->currentIndexChanged(5);
        emit rig.audio->currentIndexChanged(-1);
        emit rig.audio->currentIndexChanged(0);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(rig.player->currentIndex(), 0);
    }

    // A click in the first seconds after the start must neither be lost nor undone by the restore.
    void playDuringTheRestoreStartsTheRestoredQueue()
    {
        prepareStore(
            {{v4,
              json(R"({"queue":[%1,%2],"idx":1,"current":%2})").arg(trackJson(u"a"_s), trackJson(u"b"_s))}});
        Rig rig(_storePath, false);
        rig.player->togglePlay(); // the restored queue is not there yet
        QVERIFY(rig.audio->requests.isEmpty());
        QCoro::waitFor(rig.player->restored());
        // Play was not pressed a second time: the early click was remembered and carried out on
        // the restored queue, at its stored index.
        QVERIFY(rig.audio->requests.contains(u"load 2 @1"_s));
        QCOMPARE(rig.player->current().id(), u"b"_s);
    }
    void aListPlayedDuringTheRestoreIsNotUndoneByIt()
    {
        prepareStore({{v4, json(R"({"queue":[%1,%2],"idx":1,"current":%2,"shuffle":true})")
                               .arg(trackJson(u"a"_s), trackJson(u"b"_s))}});
        Rig rig(_storePath, false);
        // The new list is played while the record is still being read. Its two tracks must not
        // replace these three afterwards, neither in the player nor in the saved record.
        rig.player->playList(tracks(3), 2);
        // The toggle counts against the stored value and not against the default: stored on,
        // toggled, gives off. Applied to the default it would end up on.
        rig.player->toggleShuffle();
        QCoro::waitFor(rig.player->restored());
        QCOMPARE(rig.player->queue().size(), 3);
        QCOMPARE(rig.player->currentIndex(), 2);
        QCOMPARE(rig.player->current().id(), u"2"_s);
        QVERIFY(!rig.player->shuffle()); // restored on, then toggled
        QVERIFY(rig.audio->requests.contains(u"load 3 @2"_s));
        rig.player->flushPendingSave();
        QCOMPARE(rig.saved().value("queue"_L1).toArray().size(), 3);
    }

    // The stored index 5 lies outside the two tracks, yet the record names b as current. Play has
    // to find b in the queue and load at index 1 rather than trust the number.
    void playAfterARestartStartsTheRestoredQueue()
    {
        prepareStore(
            {{v4,
              json(R"({"queue":[%1,%2],"idx":5,"current":%2})").arg(trackJson(u"a"_s), trackJson(u"b"_s))}});
        Rig rig(_storePath);
        QCOMPARE(rig.player->current().id(), u"b"_s);
        rig.audio->requests.clear();
        rig.player->togglePlay();
        QCOMPARE(rig.audio->requests.first(), u"load 2 @1"_s);
        QVERIFY(rig.audio->requests.contains(u"play"_s));
        QCOMPARE(rig.player->currentIndex(), 1);

        rig.audio->requests.clear();
        // Now that the list is loaded, the same button only pauses and does not load again.
        rig.player->togglePlay();
        QCOMPARE(rig.audio->requests, QStringList{u"pause"_s});
    }

    void jumpToQueueIndexReusesOrRebuildsTheList()
    {
        Rig rig(_storePath);
        rig.player->playList(tracks(3), 0);
        rig.audio->requests.clear();
        rig.player->jumpToQueueIndex(2);
        // The list is loaded already, so the jump is a seek into entry 2 and a play, without a
        // second load.
        QCOMPARE(rig.audio->requests, (QStringList{u"seek 0 @2"_s, u"play"_s}));
        QCOMPARE(rig.player->current().id(), u"2"_s);

        rig.player->jumpToQueueIndex(3);
        rig.player->jumpToQueueIndex(-1);
        // Both calls name an index outside 0 to 2 and add no request to the two above.
        QCOMPARE(rig.audio->requests.size(), 2);

        // Clearing the user state also drops the loaded list, so the next jump has to build it
        // anew from the queue.
        rig.player->session()->clearUserState();
        rig.player->addToQueue(track(u"x"_s)); // nothing loaded: only the queue grows
        rig.player->addToQueue(track(u"y"_s));
        QVERIFY(!rig.audio->requests.filter(u"insert"_s).size());
        rig.audio->requests.clear();
        rig.player->jumpToQueueIndex(1);
        QCOMPARE(rig.audio->requests.first(), u"load 2 @1"_s);
        QCOMPARE(rig.player->current().id(), u"y"_s);

        rig.player->addToQueue(track(u"z"_s));
        // Once a list is loaded, an added track goes into the audio player as well, at the end:
        // index 2 behind x and y.
        QCOMPARE(rig.audio->requests.last(), u"insert z @2"_s);
        QCOMPARE(rig.audio->sourceCount(), 3);
    }

    // The volume is limited to the range from 0 to 1 when it is set. While muted, a new volume is
    // kept but the audio player stays at 0.
    void volumeIsBoundedAndMuteKeepsIt_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("heard");
        QTest::newRow("above 1") << 1.7 << false << 1.0 << 1.0;
        QTest::newRow("below 0") << -1.0 << false << 0.0 << 0.0;
        QTest::newRow("muted") << 0.3 << true << 0.3 << 0.0;
    }
    void volumeIsBoundedAndMuteKeepsIt()
    {
        QFETCH(double, volume);
        QFETCH(bool, muted);
        Rig rig(_storePath);
        if (muted)
            rig.player->toggleMute();
        rig.player->setVolume(volume);
        QTEST(rig.player->volume(), "stored");
        QTEST(rig.audio->volume(), "heard");
        if (muted) {
            rig.player->toggleMute();
            // Unmuting brings back the volume chosen during the mute, 0.3, and not the one from
            // before it.
            QCOMPARE(rig.audio->volume(), volume);
        }
    }

    // Views bind to the fine signals, so each has to stay silent when another value moves. The
    // general signal fires for the volume, the new list and the step to the next track, so at
    // least three times.
    void fineSignalsFireOnlyForTheValueThatMoved()
    {
        Rig rig(_storePath);
        QSignalSpy volumeChanged(rig.player.get(), &PlayerProvider::volumeChanged);
        QSignalSpy currentChanged(rig.player.get(), &PlayerProvider::currentChanged);
        QSignalSpy changed(rig.player.get(), &PlayerProvider::changed);
        rig.player->setVolume(0.5);
        QCOMPARE(volumeChanged.size(), 1);
        QCOMPARE(currentChanged.size(), 0);
        rig.player->playList(tracks(3), 0);
        rig.player->next();
        QCOMPARE(volumeChanged.size(), 1);
        QCOMPARE(currentChanged.size(), 2);
        QVERIFY(changed.size() >= 3);
    }

    // Track rows bind to currentId: it must not move on anything but a change of the current id.
    void currentIdMovesOnlyWithTheCurrentTracksId()
    {
        Rig rig(_storePath);
        QSignalSpy idChanged(rig.player.get(), &PlayerProvider::currentIdChanged);
        QCOMPARE(rig.player->currentId(), QString());

        // The first two entries share the id a, so the step between them moves the index but must
        // not announce a new id.
        rig.player->playList({track(u"a"_s), track(u"a"_s), track(u"b"_s)}, 0);
        QCOMPARE(rig.player->currentId(), u"a"_s);
        QCOMPARE(idChanged.size(), 1);

        rig.audio->reportState(true, State::Ready);
        rig.audio->reportDuration(5000);
        rig.audio->reportPosition(1500);
        rig.player->setVolume(0.3);
        rig.player->addToQueue(track(u"c"_s));
        rig.player->next(); // the same id again at the next entry
        QCOMPARE(rig.player->currentIndex(), 1);
        QCOMPARE(idChanged.size(), 1);

        rig.player->next();
        QCOMPARE(rig.player->currentId(), u"b"_s);
        QCOMPARE(idChanged.size(), 2);

        rig.player->playList(tracks(2), 1); // a new list whose row has another id
        QCOMPARE(rig.player->currentId(), u"1"_s);
        QCOMPARE(idChanged.size(), 3);

        // Losing the current track is a change of the id too: it becomes empty, and rows that
        // showed it as playing have to let go of it.
        rig.player->session()->clearUserState();
        QCOMPARE(rig.player->currentId(), QString());
        QCOMPARE(idChanged.size(), 4);
    }

    // The argument is a fraction of the track's length, so a length that turns unknown must not
    // erase the one already reported, or the seek would have nothing to multiply.
    void seekToUsesTheLengthAndAnnouncesAtOnce()
    {
        Rig rig(_storePath);
        rig.player->session()->setLoggedIn(true); // a guest would be stopped at 10 s
        rig.player->playList(tracks(1), 0);
        rig.audio->reportDuration(200001);
        rig.audio->reportDuration(std::nullopt); // an unknown length keeps the known one
        QSignalSpy announced(rig.player->positionNotifier(), &PlayerPositionNotifier::changed);
        rig.audio->requests.clear();
        rig.player->seekTo(0.5);
        QCOMPARE(rig.audio->requests, QStringList{u"seek 100001"_s}); // 100000.5 rounds away from zero
        // No event loop has run since the seek, so the new position is announced from within the
        // call.
        QCOMPARE(announced.size(), 1);
    }

    // The old position and length belong to the track just left. Both go to 0 until the back-end
    // reports on the new one, and listeners are told about it.
    void aTrackChangeResetsThePosition()
    {
        Rig rig(_storePath);
        rig.player->playList(tracks(2), 0);
        rig.audio->reportDuration(5000);
        rig.audio->reportPosition(1234);
        QSignalSpy announced(rig.player->positionNotifier(), &PlayerPositionNotifier::changed);
        rig.player->next();
        QVERIFY(announced.size() >= 1);
        QCOMPARE(rig.player->positionNotifier()->position(), 0);
        QCOMPARE(rig.player->positionNotifier()->duration(), 0);
    }

    // An error during playback shows a general notice without a title, unlike a failed load, and
    // leaves the current track where it is.
    void errorsWhilePlayingShowTheNotice()
    {
        Rig rig(_storePath);
        rig.player->playList(tracks(2), 0);
        rig.audio->reportError(u"connection reset"_s);
        QCOMPARE(rig.notices, QStringList{u"Проблема с воспроизведением. Проверьте соединение."_s});
        QCOMPARE(rig.player->currentIndex(), 0);

        rig.player->setOnPlayerError({}); // before the root sets it nothing is shown, nothing breaks
        rig.audio->reportError(u"again"_s);
        QCOMPARE(rig.notices.size(), 1);
    }

    // --- guest limit and sleep timer ---

    void theGuestLimitStopsAPlayingGuestAtTenSeconds_data()
    {
        // A guest is stopped at 10000 ms exactly, not only beyond it. The limit needs both a guest
        // and playing music: a paused guest at 90 s and a signed-in listener at 60 s are left
        // alone.
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<bool>("stops");
        QTest::newRow("guest at 9.999 s") << false << true << qint64(9999) << false;
        QTest::newRow("guest at 10.0 s") << false << true << qint64(10000) << true;
        QTest::newRow("paused guest beyond the limit") << false << false << qint64(90000) << false;
        QTest::newRow("signed in") << true << true << qint64(60000) << false;
    }
    void theGuestLimitStopsAPlayingGuestAtTenSeconds()
    {
        QFETCH(bool, loggedIn);
        QFETCH(bool, playing);
        QFETCH(qint64, positionMs);
        QFETCH(bool, stops);
        Rig rig(_storePath);
        rig.player->session()->setLoggedIn(loggedIn);
        rig.player->playList(tracks(1), 0);
        // playList has started the track, so one toggle pauses it before the position is reported.
        if (!playing)
            rig.player->togglePlay();
        rig.audio->requests.clear();
        rig.audio->reportPosition(positionMs);
        // A stopped guest is taken back to the start, and the player reports that position.
        QCOMPARE(rig.player->positionNotifier()->position(), stops ? 0 : positionMs);
        QCOMPARE(rig.guestLimits, stops ? 1 : 0);
        // The pause comes before the seek, so the start of the track is not heard again.
        QCOMPARE(rig.audio->requests, stops ? (QStringList{u"pause"_s, u"seek 0"_s}) : QStringList());
        if (stops) {
            rig.audio->reportPosition(10100); // paused now: a late report does not stop twice
            QCOMPARE(rig.guestLimits, 1);
        }
    }

    void theSleepTimerStopsTheMusicAndEndsTheProgram()
    {
        Rig rig(_storePath);
        rig.player->playList(tracks(1), 0);
        QSignalSpy ended(rig.player->sleepTimer(), &SleepTimer::ended);
        QSignalSpy endsAt(rig.player->sleepTimer(), &SleepTimer::endsAtChanged);
        rig.player->sleepTimer()->start(0);
        QVERIFY(rig.player->sleepTimer()->endsAt());
        QVERIFY(ended.wait(2000));
        QVERIFY(!rig.player->sleepTimer()->endsAt());
        // The end time changes twice: it is set by the start and taken away when the timer has run
        // out.
        QCOMPARE(endsAt.size(), 2);
        QCOMPARE(rig.audio->requests.last(), u"stop"_s);
    }
};

QTEST_GUILESS_MAIN(TestPlayerProvider)
#include "tst_playerprovider.moc"
