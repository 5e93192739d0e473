// The program's root, without its window, doing one kind of disk write over and over until it is
// killed: tst_crashsafety starts it, kills it with SIGKILL at random moments and reads what it says;
// or making one change and waiting for the system to ask it to end, as the program does (main.cpp).
//
//   crash_child save|burst|download|quit <data dir>
//
// Every start first says what it found on disk, one line each:
//   opened <damaged copy or -> <record error or -> <likes> <queue length> <current queue index>
//   volume <the player's volume>
//   burst <value of each burst key, in key order, - for none>
//   listed <track id> <audio bytes>            (one per download the program lists)
// and then, over and over:
//   save:     saving <index> / saved <index>     the player's record with 10,000 likes and a long queue
//   burst:    writing <n> / written <n>          200 store writes posted at once, and the record
//   download: fetching <id> / downloaded <id> <bytes>, then the download is removed again
// or once:
//   quit:     changed                            the volume is set to 0.25, its save still pending
#include "FakeCredentialStore.h"
#include "app/SonviraApp.h"
#include "core/KeyValueStore.h"
#include "core/NextEmission.h"
#include "core/Settings.h"
#include "library/DownloadsProvider.h"
#include "library/LikeService.h"
#include "platform/QuitSignals.h"
#include "playback/PlayerProvider.h"
#include "playback/PlayerStateRecord.h"
#include "service/ApiService.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include <qcorotask.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLikes = 10'000;
constexpr int kQueue = 2'000;
constexpr int kBurstKeys = 200;

void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QString burstKey(int index)
{
    return u"crash.burst.%1"_s.arg(index, 3, 10, QChar(u'0'));
}

QList<Track> tracks(const QString& prefix, int count)
{
    QList<Track> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(Track(u"%1%2"_s.arg(prefix).arg(i), u"Песня %1"_s.arg(i), u"Исполнитель %1"_s.arg(i % 97),
                          u"/covers/%1.png"_s.arg(i), u"/stream/%1%2"_s.arg(prefix).arg(i), u"3:05"_s, 185));
    return list;
}

// What the last run left on disk, as the program reads it at start.
void reportOpened(SonviraApp& root)
{
    KeyValueStore* store = root.store();
    PlayerProvider* player = root.player();
    const PlayerStateRecord::Saved saved =
        PlayerStateRecord::read(settings::find(*store, settings::playerState).value_or(QByteArray()));
    const QString damaged = store->damagedCopyPath().isEmpty() ? u"-"_s : store->damagedCopyPath();
    const QString recordError = store->contains(settings::playerState.name) && saved.error
                                    ? QString(*saved.error).replace(u' ', u'_')
                                    : u"-"_s;
    say(u"opened %1 %2 %3 %4 %5"_s.arg(damaged, recordError)
            .arg(player->likes()->count())
            .arg(player->queueLength())
            .arg(player->currentIndex()));
    say(u"volume "_s + QString::number(player->volume()));
    QStringList burst;
    for (int i = 0; i < kBurstKeys; ++i)
        burst.append(store->getString(burstKey(i)).value_or(u"-"_s));
    say(u"burst "_s + burst.join(u' '));
    for (const DownloadedTrack& item : root.downloads()->items())
        say(u"listed %1 %2"_s.arg(item.track.id()).arg(QFileInfo(item.audioPath).size()));
}

// The current index of the player's record as the store holds it.
std::optional<int> savedIndex(const KeyValueStore& store)
{
    return PlayerStateRecord::read(settings::find(store, settings::playerState).value_or(QByteArray()))
        .currentIndex;
}

QCoro::Task<> saveForever(SonviraApp& root)
{
    PlayerProvider* player = root.player();
    if (player->likes()->count() != kLikes) {
        root.likes()->syncFavorites(tracks(u"like"_s, kLikes));
        player->playList(tracks(u"queue"_s, kQueue), 0);
    }
    // Every step moves the current item, which the record keeps.
    for (int step = 1;; ++step) {
        const int index = step % kQueue;
        say(u"saving %1"_s.arg(index));
        player->jumpToQueueIndex(index);
        // The player writes its record a moment after the jump has landed; the write is what counts.
        while (savedIndex(*root.store()) != index) {
            player->flushPendingSave();
            co_await nextEmission(root.store(), &KeyValueStore::flushed, std::chrono::seconds(1));
        }
        auto flushing = root.store()->flush();
        co_await flushing;
        say(u"saved %1"_s.arg(index));
    }
}

QCoro::Task<> burstForever(SonviraApp& root)
{
    KeyValueStore* store = root.store();
    PlayerProvider* player = root.player();
    const int first = store->getString(burstKey(0)).value_or(u"0"_s).toInt() + 1;
    for (int round = first;; ++round) {
        say(u"writing %1"_s.arg(round));
        for (int i = 0; i < kBurstKeys; ++i) {
            store->setString(burstKey(i), QString::number(round));
            if (i % 50 == 0)
                player->toggleShuffle();
        }
        player->flushPendingSave();
        auto flushing = store->flush();
        co_await flushing;
        say(u"written %1"_s.arg(round));
    }
}

QCoro::Task<> downloadForever(SonviraApp& root)
{
    DownloadsProvider* downloads = root.downloads();
    ApiService* api = root.api();
    auto asking = api->getPopular();
    const QList<Track> popular = co_await asking;
    if (popular.isEmpty()) {
        say(u"no tracks"_s);
        QCoreApplication::exit(2);
        co_return;
    }
    const Track track = popular.constFirst();
    for (;;) {
        say(u"fetching "_s + track.id());
        auto downloading = downloads->download(track, api);
        co_await downloading;
        const std::optional<QString> listed = downloads->localAudioPath(track.id());
        say(u"downloaded %1 %2"_s.arg(track.id()).arg(listed ? QFileInfo(*listed).size() : -1));
        auto removing = downloads->remove(track.id());
        co_await removing;
    }
}

QCoro::Task<> run(SonviraApp& root, QString mode)
{
    auto opening = root.store()->ready();
    co_await opening;
    auto restoring = root.player()->restored();
    co_await restoring;
    // The root started reading the downloads folder; this scan ends with what is on disk.
    auto scanning = root.downloads()->scan();
    co_await scanning;
    reportOpened(root);
    if (mode == "save"_L1) {
        auto work = saveForever(root);
        co_await work;
    } else if (mode == "burst"_L1) {
        auto work = burstForever(root);
        co_await work;
    } else if (mode == "download"_L1) {
        auto work = downloadForever(root);
        co_await work;
    } else if (mode == "quit"_L1) {
        root.player()->setVolume(0.25);
        say(u"changed"_s);
        co_return; // the program runs until it is asked to end
    }
    QCoreApplication::exit(2);
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(u"Sonvira"_s);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: crash_child save|burst|download|quit <data dir>\n", stderr);
        return 2;
    }
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);
    SonviraApp root(
        {arguments.at(2) + u"/store.sqlite"_s, std::nullopt, std::make_unique<FakeCredentialStore>()});
    QTimer::singleShot(0, &root, [&root, mode = arguments.at(1)] { run(root, mode); });
    return QGuiApplication::exec();
}
