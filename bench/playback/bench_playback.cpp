// Playback figures: CPU time and resident memory of the engine playing a 60 s file with the
// position notifier attached, side by side with bare `mpv --no-video` on the same file; the timing
// of item boundaries in a gapless list; and the time from playList to the first position report
// of a loopback stream; and the UI-thread time of queue edits in a 10,000-track queue that plays.
// It prints; it never fails on a figure.

#include "ProcStatus.h"
#include "SharedState.h"
#include "WavFile.h"
#include "WavHttpServer.h"
#include "core/KeyValueStore.h"
#include "playback/MpvAudioPlayer.h"
#include "playback/PlayerProvider.h"
#include "playback/QueueModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <qcorotask.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
constexpr int sampleRate = 44100;

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Track benchTrack(const QString& url)
{
    return Track(u"bench"_s, u"Bench tone"_s, u"Sonvira"_s, std::nullopt, url, std::nullopt, 60);
}

// Runs the event loop until `done` holds or the time runs out. It sleeps between its checks, so
// it adds next to nothing to the CPU time measured.
template <typename Done> bool runUntil(Done done, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(100);
    if (!done())
        loop.exec();
    return done();
}

void engineAgainstMpv(const QTemporaryDir& dir, const QString& file)
{
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    int announcements = 0;
    bool finished = false;
    {
        KeyValueStore store(dir.filePath(u"store.sqlite"_s));
        QCoro::waitFor(store.ready());
        auto* audio = new MpvAudioPlayer;
        SharedState shared([] { return u"http://127.0.0.1:9"_s; });
        PlayerProvider player(shared.forPlayer(&store), audio);
        player.session()->setLoggedIn(true, u"bench"_s); // no guest limit
        player.setLocalAudioPathLookup([&file](const QString&) { return std::optional<QString>(file); });
        QObject::connect(player.positionNotifier(), &PlayerPositionNotifier::changed,
                         [&] { ++announcements; });
        QObject::connect(audio, &AudioPlayer::stateChanged, [&](bool, AudioPlayer::ProcessingState state) {
            finished = finished || state == AudioPlayer::ProcessingState::Completed;
        });
        player.playList({benchTrack(u"/bench"_s)}, 0);
        runUntil([&] { return finished; }, 120000);
    }
    const double engineCpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    std::printf("engine: %.1f s of playback, CPU %.3f s, peak RSS %lld KiB, %d position announcements%s\n",
                double(wall.elapsed()) / 1000.0, engineCpu, statusKiB("VmHWM"), announcements,
                finished ? "" : " (did not finish)");

    QProcess mpv;
    mpv.start(u"mpv"_s, {u"--no-video"_s, u"--ao=null"_s, u"--no-config"_s, u"--really-quiet"_s, file});
    if (!mpv.waitForStarted()) {
        std::printf("mpv: not installed, comparison skipped\n");
        return;
    }
    mpv.waitForFinished(120000);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const double mpvCpu = cpuSeconds(RUSAGE_CHILDREN);
    std::printf("mpv --no-video: CPU %.3f s, peak RSS %ld KiB\n", mpvCpu, children.ru_maxrss);
    if (mpvCpu > 0)
        std::printf("CPU ratio engine / mpv: %.2f\n", engineCpu / mpvCpu);
}

void itemBoundaries(const QTemporaryDir& dir)
{
    constexpr int items = 5;
    constexpr int itemMs = 2000;
    QList<AudioSource> sources;
    for (int i = 0; i < items; ++i) {
        const QString path = dir.filePath(u"item-%1.wav"_s.arg(i));
        writeSineWav(path, itemMs, 330 + 110 * i, sampleRate);
        sources.append(AudioSource{AudioSource::Kind::File, path, {}});
    }
    MpvAudioPlayer player;
    QElapsedTimer clock;
    QList<qint64> starts;
    bool finished = false;
    QObject::connect(&player, &AudioPlayer::currentIndexChanged,
                     [&](int) { starts.append(clock.elapsed()); });
    QObject::connect(&player, &AudioPlayer::stateChanged, [&](bool, AudioPlayer::ProcessingState state) {
        finished = finished || state == AudioPlayer::ProcessingState::Completed;
    });
    QCoro::waitFor(player.load(sources, 0));
    clock.start();
    player.play();
    runUntil([&] { return finished; }, 60000);
    // Completion comes when the last item is handed to the audio output, a moment before it is heard.
    std::printf("gapless list of %d x %d ms: completed %lld ms after play (%+lld ms against the sum)\n",
                items, itemMs, clock.elapsed(), clock.elapsed() - items * itemMs);
    // From one item's start to the next one's: a gap at a boundary would make an item last longer.
    for (qsizetype i = 1; i < starts.size(); ++i)
        std::printf("  item %lld lasted %lld ms (%+lld ms)\n", qint64(i + 1), starts[i] - starts[i - 1],
                    starts[i] - starts[i - 1] - itemMs);
}

void timeToFirstPosition(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(u"stream.wav"_s);
    writeSineWav(path, 5000, 440, sampleRate);
    QFile wav(path);
    wav.open(QIODevice::ReadOnly);
    WavHttpServer server(wav.readAll());
    const QString base = server.url("");

    KeyValueStore store(dir.filePath(u"stream-store.sqlite"_s));
    QCoro::waitFor(store.ready());
    auto* audio = new MpvAudioPlayer;
    SharedState shared([base] { return base; });
    PlayerProvider player(shared.forPlayer(&store), audio);
    player.session()->setLoggedIn(true, u"bench"_s);
    QList<qint64> times;
    for (int run = 0; run < 5; ++run) {
        qint64 firstReportMs = -1;
        QElapsedTimer clock;
        const auto connection = QObject::connect(audio, &AudioPlayer::positionChanged, [&](qint64) {
            if (firstReportMs < 0)
                firstReportMs = clock.elapsed();
        });
        clock.start();
        player.playList({benchTrack(u"/ok.wav"_s)}, 0);
        runUntil([&] { return firstReportMs >= 0; }, 10000);
        times.append(firstReportMs);
        QObject::disconnect(connection);
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "playList to the first position report of a loopback stream: median %lld ms (min %lld, max %lld)\n",
        times[times.size() / 2], times.first(), times.last());
}

// Moves, removes and "play next" in a 10,000-track queue on the engine while it plays, with the
// queue's list model attached: each is timed on the UI thread, from the call to its return (the
// engine's playlist and the model's rows changed).
void queueEdits(const QTemporaryDir& dir, const QString& file)
{
    constexpr int count = 10000;
    constexpr int edits = 50;
    KeyValueStore store(dir.filePath(u"queue-store.sqlite"_s));
    QCoro::waitFor(store.ready());
    auto* audio = new MpvAudioPlayer;
    SharedState shared([] { return u"http://127.0.0.1:9"_s; });
    PlayerProvider player(shared.forPlayer(&store), audio);
    player.session()->setLoggedIn(true, u"bench"_s);
    player.setLocalAudioPathLookup([file](const QString&) { return std::optional(file); });
    QList<Track> tracks;
    for (int i = 0; i < count; ++i)
        tracks.append(Track(u"t%1"_s.arg(i), u"Track %1"_s.arg(i), u"Sonvira"_s, std::nullopt,
                            u"/api/stream/t%1"_s.arg(i), std::nullopt, 60));
    QueueModel model;
    model.setPlayer(&player);
    QElapsedTimer loading;
    loading.start();
    player.playList(tracks, count / 2);
    if (!runUntil([&] { return player.playing() && !player.buffering(); }, 60000)) {
        std::printf("queue edits: the 10,000-track queue did not start\n");
        return;
    }
    std::printf("queue of %d tracks: loaded and playing after %lld ms\n", count, loading.elapsed());

    QRandomGenerator random(20261218);
    const auto measure = [&](const char* what, auto edit) {
        QList<double> times;
        for (int i = 0; i < edits; ++i) {
            QElapsedTimer clock;
            clock.start();
            edit();
            times.append(double(clock.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents(); // mpv's answers, as between two edits of a listener
        }
        std::sort(times.begin(), times.end());
        std::printf("  %s: median %.2f ms, max %.2f ms (%d edits)\n", what, times[edits / 2], times.last(), edits);
    };
    const qint64 before = player.positionNotifier()->position();
    measure("move", [&] {
        player.moveInQueue(int(random.bounded(player.queueLength())), int(random.bounded(player.queueLength())));
    });
    measure("remove", [&] {
        int row = int(random.bounded(player.queueLength()));
        if (row == player.currentIndex())
            row = (row + 1) % player.queueLength();
        player.removeFromQueue(row);
    });
    measure("play next", [&] { player.playNext(tracks.first()); });
    runUntil([&] { return player.positionNotifier()->position() > before + 500; }, 5000);
    std::printf("  the track went on playing: %lld ms -> %lld ms, %d rows\n", before,
                player.positionNotifier()->position(), model.rowCount());
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("SONVIRA_AUDIO_OUTPUT"))
        qputenv("SONVIRA_AUDIO_OUTPUT", "null");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"tone-60s.wav"_s);
    if (!writeSineWav(file, 60000, 440, sampleRate)) {
        std::printf("cannot write %s\n", qPrintable(file));
        return 1;
    }
    std::printf("audio output: %s\n", qgetenv("SONVIRA_AUDIO_OUTPUT").constData());
    engineAgainstMpv(dir, file);
    itemBoundaries(dir);
    timeToFirstPosition(dir);
    queueEdits(dir, file);
    return 0;
}
