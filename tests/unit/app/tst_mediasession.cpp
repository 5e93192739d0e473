/*
 * Checks the MPRIS media session from both ends of a D-Bus connection. A rig builds a player on
 * fake audio and publishes its session on the process's session bus connection, while calls and
 * signal listening use a second connection, so messages pass through the daemon although both ends
 * live in one thread. Some tests change the player and compare what the bus announces or returns;
 * others call the bus and compare the player's state, the session's signals or the requests that
 * reached the audio. A listener has to exist before the change it should hear. The service name is
 * fixed, so only one rig can hold it at a time.
 */
#include "FakeAudioPlayer.h"
#include "SharedState.h"
#include "app/PlayerMediaSession.h"
#include "core/KeyValueStore.h"
#include "library/DownloadsProvider.h"
#include "platform/MprisPlayerAdaptor.h"
#include "platform/MprisService.h"
#include "playback/PlayerProvider.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

#include <memory>

using namespace Qt::StringLiterals;

// The media session as a desktop sees it: the test runs under a private session bus and talks to
// the program's name from a connection of its own, through the bus daemon.
namespace {
const QString playerInterface = u"org.mpris.MediaPlayer2.Player"_s;
const QString rootInterface = u"org.mpris.MediaPlayer2"_s;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;

// Derives the texts and addresses from the id, so a test can predict them: id 0 gives "Title 0"
// and "Artist 0". The length of 180 is in seconds and comes out on the bus as 180'000'000
// microseconds.
Track track(const QString& id)
{
    return Track(id, u"Title "_s + id, u"Artist "_s + id, u"https://img.test/"_s + id + u".jpg"_s,
                 u"/api/stream/"_s + id, std::nullopt, 180);
}

// The ids are the list positions, "0" up to count - 1, so a track's id also tells its place in the
// queue as first loaded.
QList<Track> tracks(int count)
{
    QList<Track> list;
    for (int i = 0; i < count; ++i)
        list.append(track(QString::number(i)));
    return list;
}

// An a{sv} as it arrives: wrapped in a QDBusArgument until it is taken apart.
QVariantMap asMap(const QVariant& value)
{
    // A value that was never announced is an invalid QVariant and gives an empty map, so retrying
    // comparisons may call this before the first signal arrives.
    return value.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(value.value<QDBusArgument>())
                                             : value.toMap();
}

// Qt keeps connections by name: the first call opens this one and later calls return it again.
// That is why a listener can undo in its destructor what it connected in its constructor.
QDBusConnection client()
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"client"_s);
}
} // namespace

// What the program's name sends on the bus, as the client hears it.
class BusListener : public QObject
{
    Q_OBJECT

public:
    BusListener()
    {
        client().connect({}, MprisService::objectPath, propertiesInterface, u"PropertiesChanged"_s, this,
                         SLOT(propertiesChanged(QDBusMessage)));
        client().connect({}, MprisService::objectPath, playerInterface, u"Seeked"_s, this,
                         SLOT(seeked(qlonglong)));
        // A round trip through the daemon: the match rules sent before it are in place after it.
        client().interface()->isServiceRegistered(MprisService::serviceName);
    }
    // The client connection outlives each listener, so the subscriptions are taken back here.
    ~BusListener() override
    {
        client().disconnect({}, MprisService::objectPath, propertiesInterface, u"PropertiesChanged"_s, this,
                            SLOT(propertiesChanged(QDBusMessage)));
        client().disconnect({}, MprisService::objectPath, playerInterface, u"Seeked"_s, this,
                            SLOT(seeked(qlonglong)));
    }

    // Each PropertiesChanged of the player interface: the changed properties.
    QList<QVariantMap> changes;
    // Positions from Seeked in order of arrival, in microseconds.
    QList<qlonglong> seeks;

    // The last announced value of `name`.
    QVariant lastAnnounced(const QString& name) const
    {
        // A signal carries only the properties that changed, so the newest one may lack the name;
        // the search goes back to the latest that has it. If none has, the result is an invalid
        // QVariant.
        for (auto it = changes.crbegin(); it != changes.crend(); ++it) {
            if (it->contains(name))
                return it->value(name);
        }
        return {};
    }

private slots:
    void propertiesChanged(const QDBusMessage& message)
    {
        // PropertiesChanged carries the interface name, the changed values and the names of
        // invalidated properties. Signals about other interfaces on the same object are dropped,
        // so a test can count the player's alone.
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() == 3 && arguments[0].toString() == playerInterface)
            changes.append(asMap(arguments[1]));
    }
    void seeked(qlonglong position) { seeks.append(position); }
};

// A player on the scriptable audio back-end with its media session published on the bus.
class Rig
{
public:
    // Builds from the bottom up, as each object gets pointers to earlier ones. The service is
    // published last, when the session behind it is complete.
    Rig()
    {
        store = std::make_unique<KeyValueStore>(dir.filePath(u"store.sqlite"_s));
        audio = new FakeAudioPlayer;
        player = std::make_unique<PlayerProvider>(shared.forPlayer(store.get()), audio);
        // Waits until the player has finished restoring, so that a test's first command does not
        // run into it.
        QCoro::waitFor(player->restored());
        // A guest's 10 s would stop the long plays below.
        player->session()->setLoggedIn(true, u"listener"_s);
        downloads = std::make_unique<DownloadsProvider>(store.get(), &shared.addresses);
        session = std::make_unique<PlayerMediaSession>(player.get(), &shared.addresses, downloads.get());
        service = std::make_unique<MprisService>(session.get());
        published = service->publish(QDBusConnection::sessionBus());
    }

    // Addresses the service by name and needs no rig object, so it reaches whichever rig holds the
    // name at that moment.
    static QDBusMessage call(const QString& interface, const QString& method,
                             const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(MprisService::serviceName,
                                                              MprisService::objectPath, interface, method);
        message.setArguments(arguments);
        // Waits in an event loop, so that the program's side answers in this same thread.
        return client().call(message, QDBus::BlockWithGui);
    }

    // Get wraps its value in a variant, which is unwrapped here. An error reply holds a text
    // instead, and then the result is an invalid QVariant, which reads as false, zero or an empty
    // string.
    static QVariant property(const QString& name, const QString& interface = playerInterface)
    {
        const QDBusMessage reply = call(propertiesInterface, u"Get"_s, {interface, name});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    static QVariantMap metadata() { return asMap(property(u"Metadata"_s)); }

    // The value must travel as a D-Bus variant. Without the QDBusVariant wrapper it would be sent
    // as its bare type and would not match the signature of Set.
    static QDBusMessage setProperty(const QString& name, const QVariant& value)
    {
        return call(propertiesInterface, u"Set"_s,
                    {playerInterface, name, QVariant::fromValue(QDBusVariant(value))});
    }

    // Members are destroyed from the last to the first: the service goes before the session, the
    // session before the player, and the store before the directory that holds its file. Keep this
    // order, because the objects hold raw pointers to one another.
    QTemporaryDir dir;
    SharedState shared{[] { return u"http://base.test"_s; }};
    std::unique_ptr<KeyValueStore> store;
    // Kept as a plain pointer for scripting the audio; the rig itself does not delete it.
    FakeAudioPlayer* audio;
    std::unique_ptr<PlayerProvider> player;
    std::unique_ptr<DownloadsProvider> downloads;
    std::unique_ptr<PlayerMediaSession> session;
    std::unique_ptr<MprisService> service;
    bool published = false;
};

// A test that needs the bus makes its own rig as a local variable, so the name is free again
// before the next test asks for it.
class TestMediaSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Standard paths lead to test directories from here on, away from the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "run under a private session bus (dbus-run-session)");
        QVERIFY(client().isConnected());
    }

    void ownsItsNameWhileItLives()
    {
        {
            // The inner block ends the rig's life before the last check, which expects the name to
            // be gone from the bus.
            Rig rig;
            QVERIFY(rig.published);
            QVERIFY(client().interface()->isServiceRegistered(MprisService::serviceName));
            QCOMPARE(Rig::property(u"Identity"_s, rootInterface).toString(), u"Sonvira"_s);
            QCOMPARE(Rig::property(u"SupportedUriSchemes"_s, rootInterface).toStringList(),
                     (QStringList{u"sonvira"_s, u"file"_s}));
            QCOMPARE(Rig::property(u"PlaybackStatus"_s).toString(), u"Stopped"_s);
            // With nothing loaded the metadata still has a track id: the path MPRIS reserves for
            // "no track".
            QCOMPARE(Rig::metadata().value(u"mpris:trackid"_s).value<QDBusObjectPath>().path(),
                     u"/org/mpris/MediaPlayer2/TrackList/NoTrack"_s);
            QCOMPARE(Rig::property(u"CanPlay"_s).toBool(), false);

            // A second program on the same bus runs without the name, and the first keeps it.
            {
                // The bus gives a name to a connection, not to an object, so the rival needs a
                // connection of its own to count as another program. It shares the session, as
                // only the name is contested.
                MprisService second(rig.session.get());
                QVERIFY(
                    !second.publish(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"second"_s)));
            }
            QCOMPARE(Rig::property(u"PlaybackStatus"_s).toString(), u"Stopped"_s);
        }
        QVERIFY(!client().interface()->isServiceRegistered(MprisService::serviceName));
    }

    void withoutABusTheSessionStaysOff()
    {
        Rig rig;
        MprisService offline(rig.session.get());
        // A connection object made from an unknown name is simply not connected. Publishing on it
        // reports false, and the session goes on following the player.
        QVERIFY(!offline.publish(QDBusConnection(u"no such bus"_s)));
        rig.player->playList(tracks(2), 0);
        QCOMPARE(rig.session->state().status, MediaSession::Status::Playing);
    }

    void propertiesFollowPlayPauseNextAndSeek()
    {
        Rig rig;
        BusListener bus;
        QCOMPARE(Rig::property(u"PlaybackStatus"_s).toString(), u"Stopped"_s);

        rig.player->playList(tracks(3), 0);
        // Signals arrive through the event loop, so the test waits for them. Property reads are
        // round trips and can be compared at once.
        QTRY_COMPARE(bus.lastAnnounced(u"PlaybackStatus"_s).toString(), u"Playing"_s);
        QVariantMap metadata = Rig::metadata();
        QCOMPARE(metadata.value(u"mpris:trackid"_s).value<QDBusObjectPath>().path(),
                 u"/org/sonvira/track/0"_s);
        QCOMPARE(metadata.value(u"xesam:title"_s).toString(), u"Title 0"_s);
        QCOMPARE(metadata.value(u"xesam:artist"_s).toStringList(), QStringList{u"Artist 0"_s});
        QCOMPARE(metadata.value(u"mpris:length"_s).toLongLong(), 180'000'000LL);
        QCOMPARE(metadata.value(u"mpris:artUrl"_s).toString(), u"https://img.test/0.jpg"_s);
        // The announced map has to equal the one read by Get, entry for entry.
        QCOMPARE(asMap(bus.lastAnnounced(u"Metadata"_s)), metadata);
        QCOMPARE(Rig::property(u"CanGoNext"_s).toBool(), true);
        QCOMPARE(Rig::property(u"CanSeek"_s).toBool(), true);

        rig.player->togglePlay();
        QTRY_COMPARE(bus.lastAnnounced(u"PlaybackStatus"_s).toString(), u"Paused"_s);
        QCOMPARE(Rig::property(u"PlaybackStatus"_s).toString(), u"Paused"_s);

        rig.player->next();
        QTRY_COMPARE(asMap(bus.lastAnnounced(u"Metadata"_s)).value(u"xesam:title"_s).toString(),
                     u"Title 1"_s);
        QCOMPARE(Rig::metadata().value(u"mpris:trackid"_s).value<QDBusObjectPath>().path(),
                 u"/org/sonvira/track/1"_s);

        // The length the audio reports replaces the service's.
        rig.audio->reportDuration(200'500);
        QTRY_COMPARE(asMap(bus.lastAnnounced(u"Metadata"_s)).value(u"mpris:length"_s).toLongLong(),
                     200'500'000LL);

        // Position is read when asked; a seek is told by Seeked.
        rig.audio->reportPosition(4'000);
        QCOMPARE(Rig::property(u"Position"_s).toLongLong(), 4'000'000LL);
        rig.player->seek(90'000);
        // The whole list is compared, so it also shows that neither starting a track, nor next(),
        // nor the reported position above sent a Seeked.
        QTRY_COMPARE(bus.seeks, QList<qlonglong>{90'000'000LL});
    }

    // The controls follow the queue's edits: the current track's data when it was taken out, next and
    // previous while a queue is there, and nothing once the last entry is gone.
    void theSessionFollowsQueueEdits()
    {
        Rig rig;
        BusListener bus;
        rig.player->playList(tracks(3), 0);
        QTRY_COMPARE(bus.lastAnnounced(u"PlaybackStatus"_s).toString(), u"Playing"_s);

        // Entry 0 is the one playing. Taking it out moves on to the next track without leaving the
        // Playing state.
        rig.player->removeFromQueue(0);
        QTRY_COMPARE(asMap(bus.lastAnnounced(u"Metadata"_s)).value(u"xesam:title"_s).toString(), u"Title 1"_s);
        QCOMPARE(Rig::property(u"PlaybackStatus"_s).toString(), u"Playing"_s);
        // Clearing keeps the current track, which is then the only entry. Next and Previous stay
        // available even with this one.
        rig.player->clearQueue();
        QCOMPARE(Rig::metadata().value(u"xesam:title"_s).toString(), u"Title 1"_s);
        QCOMPARE(Rig::property(u"CanGoNext"_s).toBool(), true);
        QCOMPARE(Rig::property(u"CanGoPrevious"_s).toBool(), true);

        // The kept track is now entry 0, so this removes the last one and playback stops.
        rig.player->removeFromQueue(0);
        QTRY_COMPARE(Rig::property(u"CanGoNext"_s).toBool(), false);
        QCOMPARE(Rig::property(u"CanGoPrevious"_s).toBool(), false);
        QCOMPARE(Rig::property(u"PlaybackStatus"_s).toString(), u"Stopped"_s);
    }

    void positionTicksAreNotAnnounced()
    {
        Rig rig;
        BusListener bus;
        rig.player->playList(tracks(2), 0);
        rig.audio->reportDuration(180'000);
        // A change after everything above: once it is heard, nothing of the above is still on its way.
        rig.player->setVolume(0.3);
        QTRY_COMPARE(bus.lastAnnounced(u"Volume"_s).toDouble(), 0.3);
        bus.changes.clear();

        // 30'000 / 250 makes 120 ticks, as half a minute of playing would.
        for (qint64 ms = 250; ms <= 30'000; ms += 250)
            rig.audio->reportPosition(ms);
        QCOMPARE(Rig::property(u"Position"_s).toLongLong(), 30'000'000LL);
        // The bus keeps each sender's order: a tick's announcement would arrive before this one.
        rig.player->setVolume(0.5);
        // If a tick had been announced, it would be the first entry, and the comparison of its
        // content below would fail even if the count were read as 1.
        QTRY_COMPARE(bus.changes.size(), 1);
        QCOMPARE(bus.changes[0], (QVariantMap{{u"Volume"_s, 0.5}}));
        QVERIFY(bus.seeks.isEmpty());
    }

    // Each row gives the state before the call, the call, and the exact requests the audio must
    // receive. Positions and requests are in milliseconds, the arguments in microseconds. The
    // queue holds tracks 0 to 2 and starts at 1, so "@2" marks a move to the next track and "@0"
    // to the previous one.
    void methodsAct_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QStringList>("requests");

        const auto path = [](const QString& id) {
            return QVariant::fromValue(MprisPlayerAdaptor::trackPath(id));
        };
        // The parameter's type makes a literal a 64-bit integer, which the bus methods take; a
        // plain int would be sent with another signature.
        const auto us = [](qlonglong value) { return QVariant::fromValue(value); };
        QTest::newRow("Pause") << true << 0LL << u"Pause"_s << QVariantList{} << QStringList{u"pause"_s};
        // Pause is passed on to the audio even when playback is already paused.
        QTest::newRow("Pause when paused")
            << false << 0LL << u"Pause"_s << QVariantList{} << QStringList{u"pause"_s};
        QTest::newRow("Play") << false << 0LL << u"Play"_s << QVariantList{} << QStringList{u"play"_s};
        QTest::newRow("PlayPause playing")
            << true << 0LL << u"PlayPause"_s << QVariantList{} << QStringList{u"pause"_s};
        QTest::newRow("PlayPause paused")
            << false << 0LL << u"PlayPause"_s << QVariantList{} << QStringList{u"play"_s};
        QTest::newRow("Stop") << true << 5'000LL << u"Stop"_s << QVariantList{}
                              << QStringList{u"pause"_s, u"seek 0"_s};
        QTest::newRow("Next") << true << 0LL << u"Next"_s << QVariantList{} << QStringList{u"seek 0 @2"_s};
        QTest::newRow("Previous") << true << 1'000LL << u"Previous"_s << QVariantList{}
                                  << QStringList{u"seek 0 @0"_s};
        // Previous depends on the position: 1 s into the track it goes back one, 5 s into it the
        // same track starts again.
        QTest::newRow("Previous restarts")
            << true << 5'000LL << u"Previous"_s << QVariantList{} << QStringList{u"seek 0"_s};
        // 4000 ms plus 2'000'000 / 1000 gives 6000.
        QTest::newRow("Seek forward")
            << true << 4'000LL << u"Seek"_s << QVariantList{us(2'000'000)} << QStringList{u"seek 6000"_s};
        // 4000 - 9000 is below zero, so the seek goes to 0.
        QTest::newRow("Seek before the start")
            << true << 4'000LL << u"Seek"_s << QVariantList{us(-9'000'000)} << QStringList{u"seek 0"_s};
        // 170'000 + 20'000 = 190'000 ms lies beyond the 180'000 of the track, and the call acts
        // like Next.
        QTest::newRow("Seek past the end")
            << true << 170'000LL << u"Seek"_s << QVariantList{us(20'000'000)} << QStringList{u"seek 0 @2"_s};
        QTest::newRow("SetPosition") << true << 0LL << u"SetPosition"_s
                                     << QVariantList{path(u"1"_s), us(3'000'000)}
                                     << QStringList{u"seek 3000"_s};
        // The path names track 0 while track 1 is current. Such a late request is ignored.
        QTest::newRow("SetPosition of another track")
            << true << 0LL << u"SetPosition"_s << QVariantList{path(u"0"_s), us(3'000'000)} << QStringList{};
        // Unlike Seek, SetPosition does not move on or clamp: 181 s in a track of 180 s does
        // nothing.
        QTest::newRow("SetPosition past the end")
            << true << 0LL << u"SetPosition"_s << QVariantList{path(u"1"_s), us(181'000'000)}
            << QStringList{};
        // One microsecond below zero would round to 0 ms in an integer division, so the range has
        // to be checked before the conversion.
        QTest::newRow("SetPosition before the start")
            << true << 0LL << u"SetPosition"_s << QVariantList{path(u"1"_s), us(-1)} << QStringList{};
    }

    void methodsAct()
    {
        QFETCH(bool, playing);
        QFETCH(qint64, positionMs);
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QFETCH(QStringList, requests);

        Rig rig;
        rig.player->playList(tracks(3), 1);
        if (!playing)
            rig.player->togglePlay();
        rig.audio->reportDuration(180'000);
        rig.audio->reportPosition(positionMs);
        // Starting, and pausing where the row wants it, also send requests. They are cleared last,
        // so that only those of the call are compared.
        rig.audio->requests.clear();

        const QDBusMessage reply = Rig::call(playerInterface, method, arguments);
        // A call that is ignored still gets a normal reply, not an error.
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(rig.audio->requests, requests);
    }

    void propertiesCanBeSet()
    {
        Rig rig;
        rig.player->playList(tracks(2), 0);

        QCOMPARE(Rig::setProperty(u"Volume"_s, 0.25).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(rig.player->volume(), 0.25);
        // Values above the range are cut to 1.0, not refused.
        Rig::setProperty(u"Volume"_s, 7.0);
        QCOMPARE(rig.player->volume(), 1.0);
        // A volume asked for while muted is heard.
        rig.player->toggleMute();
        // While muted the bus shows a volume of 0, and setting one lifts the mute.
        QCOMPARE(Rig::property(u"Volume"_s).toDouble(), 0.0);
        Rig::setProperty(u"Volume"_s, 0.5);
        QCOMPARE(rig.player->muted(), false);
        QCOMPARE(rig.audio->volume(), 0.5);

        Rig::setProperty(u"LoopStatus"_s, u"Track"_s);
        QCOMPARE(rig.player->repeatMode(), PlayerProvider::RepeatMode::One);
        Rig::setProperty(u"LoopStatus"_s, u"Playlist"_s);
        QCOMPARE(rig.player->repeatMode(), PlayerProvider::RepeatMode::All);
        // An unknown loop value changes nothing: the mode stays as the previous call left it.
        Rig::setProperty(u"LoopStatus"_s, u"Sometimes"_s);
        QCOMPARE(rig.player->repeatMode(), PlayerProvider::RepeatMode::All);
        QCOMPARE(Rig::property(u"LoopStatus"_s).toString(), u"Playlist"_s);

        Rig::setProperty(u"Shuffle"_s, true);
        QCOMPARE(rig.player->shuffle(), true);
        // Setting true twice must leave shuffle on; passing the call on as a toggle would switch
        // it off here.
        Rig::setProperty(u"Shuffle"_s, true);
        QCOMPARE(rig.player->shuffle(), true);

        QCOMPARE(Rig::property(u"Rate"_s).toDouble(), 1.0);
        // MPRIS treats a rate of 0 as a request to pause.
        Rig::setProperty(u"Rate"_s, 0.0);
        QCOMPARE(rig.player->playing(), false);
    }

    void linksAndFilesOpen_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("error"); // empty: opened

        QTest::newRow("track link") << u"sonvira://track/42"_s << QString();
        QTest::newRow("local file") << u"file:///music/song.mp3"_s << QString();
        QTest::newRow("local file with a space") << u"file:///music/my%20song.mp3"_s << QString();
        QTest::newRow("link without a track")
            << u"sonvira://"_s << u"org.freedesktop.DBus.Error.InvalidArgs"_s;
        QTest::newRow("web address") << u"https://example.test/t/42"_s
                                     << u"org.freedesktop.DBus.Error.InvalidArgs"_s;
        QTest::newRow("not an address") << u"::"_s << u"org.freedesktop.DBus.Error.InvalidArgs"_s;
    }

    void linksAndFilesOpen()
    {
        QFETCH(QString, uri);
        QFETCH(QString, error);

        Rig rig;
        QSignalSpy opened(rig.session.get(), &PlayerMediaSession::linkOpened);
        const QDBusMessage reply = Rig::call(playerInterface, u"OpenUri"_s, {uri});
        // A normal reply has an empty error name, so this one comparison covers both opened and
        // refused addresses.
        QCOMPARE(reply.errorName(), error);
        // The session's side has run in this thread by the time the reply is here, so the signals
        // can be counted without waiting. A refused address must not emit any.
        QCOMPARE(opened.size(), error.isEmpty() ? 1 : 0);
        if (!error.isEmpty())
            QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        else
            QCOMPARE(opened[0][0].toString(), uri);
    }

    // Both methods only emit a signal on the session, which is why the test can go on after Quit.
    void raiseAndQuitGoToTheProgram()
    {
        Rig rig;
        QSignalSpy raised(rig.session.get(), &PlayerMediaSession::raiseRequested);
        QSignalSpy quitting(rig.session.get(), &PlayerMediaSession::quitRequested);
        Rig::call(rootInterface, u"Raise"_s);
        QCOMPARE(raised.size(), 1);
        QCOMPARE(quitting.size(), 0);
        Rig::call(rootInterface, u"Quit"_s);
        QCOMPARE(quitting.size(), 1);
    }

    // An element of a D-Bus path may hold only ASCII letters, digits and underscores. Other bytes
    // of the id's UTF-8 form become an underscore and two hex digits: "-" is _2d, and "ё" has the
    // bytes d1 91. The underscore is escaped too, as _5f, so that an id containing "_2d" cannot
    // get the path of one containing "-".
    void trackIdsBecomeObjectPaths_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");

        QTest::newRow("digits") << u"42"_s << u"/org/sonvira/track/42"_s;
        QTest::newRow("punctuation") << u"a-b_c/d"_s << u"/org/sonvira/track/a_2db_5fc_2fd"_s;
        QTest::newRow("Cyrillic") << u"ё"_s << u"/org/sonvira/track/_d1_91"_s;
        QTest::newRow("none") << QString() << u"/org/mpris/MediaPlayer2/TrackList/NoTrack"_s;
    }

    void trackIdsBecomeObjectPaths()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QCOMPARE(MprisPlayerAdaptor::trackPath(id).path(), path);
    }
};

// No window is opened, so an application without a GUI is enough, and the test needs a bus but no
// display.
QTEST_GUILESS_MAIN(TestMediaSession)
#include "tst_mediasession.moc"
