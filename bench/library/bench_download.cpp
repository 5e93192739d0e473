// Downloading a 200 MB stream from the local music service: throughput of the downloads store
// against curl in the same run, and how much the resident memory grows while the body arrives (it
// must stay flat: the body goes to disk chunk by chunk).
//
// Usage: bench_download [megabytes]

#include "DevServiceProcess.h"
#include "FakeAudioPlayer.h"
#include "FakeCredentialStore.h"
#include "ProcStatus.h"
#include "SharedState.h"
#include "core/KeyValueStore.h"
#include "library/DownloadsProvider.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <qcorotask.h>

#include <cstdio>

namespace {

// Writes `bytes` bytes of a repeating pattern to `path`. The false of a failed open or a failed
// final flush ends the benchmark before the service starts.
bool writeStream(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, '\0');
    // Gives a pattern that repeats every 251 bytes: 0, 131, 11 (262 % 251), and so on. The largest
    // product, 1048575 * 131, still fits in an int.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 131 % 251);
    // The minimum cuts the last write short when `bytes` is not a multiple of the 1 MiB block, so
    // the file never exceeds the requested size.
    for (qint64 written = 0; written < bytes; written += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), bytes - written));
    return file.flush();
}

// Counts in MiB: 209715200 bytes in 400 ms give 200 / 0.4 = 500. A time of 0 ms gives 0 instead of
// a division by zero.
double megabytesPerSecond(qint64 bytes, qint64 ms)
{
    return ms > 0 ? double(bytes) / (1024.0 * 1024.0) / (double(ms) / 1000.0) : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    const qint64 bytes = megabytes * 1024 * 1024;

    // Declared before the service and the store, so it is destroyed, and its folder removed, only
    // after both are gone.
    QTemporaryDir dir;
    const QString stream = dir.filePath(QStringLiteral("stream.bin"));
    if (!writeStream(stream, bytes)) {
        std::fprintf(stderr, "cannot write the stream file\n");
        return 1;
    }
    DevServiceProcess service;
    if (!service.start({QStringLiteral("--update-code"), QStringLiteral("2"), QStringLiteral("--update-file"),
                        stream})) {
        std::fprintf(stderr, "%s\n", qPrintable(service.error()));
        return 1;
    }
    const QString address = service.baseUrl() + QStringLiteral("/update/stream.bin");

    // curl first, so that both read the file from the page cache.
    QElapsedTimer clock;
    clock.start();
    // With -f an HTTP error becomes a non-zero exit code, so an error page is not timed as a
    // download. The time includes starting the curl process.
    const int curl =
        QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-sf"), QStringLiteral("-o"),
                                                   dir.filePath(QStringLiteral("curl.bin")), address});
    const qint64 curlMs = clock.elapsed();
    if (curl != 0) {
        std::fprintf(stderr, "curl failed (%d)\n", curl);
        return 1;
    }

    // Must come before the objects below, so that a data folder looked up through this variable
    // falls inside the temporary directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    KeyValueStore store(dir.filePath(QStringLiteral("store.sqlite")));
    const QString base = service.baseUrl();
    SharedState shared([base] { return base; });
    PlayerProvider player(shared.forPlayer(&store), new FakeAudioPlayer);
    ApiService api(&shared.session, &shared.addresses, &store, std::make_unique<FakeCredentialStore>());
    DownloadsProvider downloads(&store, &shared.addresses);
    QCoro::waitFor(downloads.init());

    const qint64 rssBefore = statusKiB("VmRSS");
    // Sampled rather than read from VmHWM, whose peak covers the whole life of the process,
    // including the writing of the stream file.
    qint64 rssPeak = rssBefore;
    QTimer sampler;
    // The timer fires on this thread, in the event loop that waitFor runs, so `rssPeak` needs no
    // lock. A peak between two samples 50 ms apart can be missed.
    QObject::connect(&sampler, &QTimer::timeout,
                     [&rssPeak] { rssPeak = std::max(rssPeak, statusKiB("VmRSS")); });
    sampler.start(50);
    const Track track(QStringLiteral("bench"), QStringLiteral("Bench"), QStringLiteral("Bench"), std::nullopt,
                      QStringLiteral("/update/stream.bin"), std::nullopt, 0);
    clock.restart();
    QCoro::waitFor(downloads.download(track, &api));
    const qint64 ourMs = clock.elapsed();
    sampler.stop();

    const auto path = downloads.localAudioPath(QStringLiteral("bench"));
    // Success is judged by the stored file: it must be found under the track's id and have exactly
    // the stream's size.
    if (!path || QFileInfo(*path).size() != bytes) {
        std::fprintf(stderr, "the download failed: %s\n",
                     qPrintable(downloads.lastError().value_or(QString())));
        return 1;
    }
    std::printf("stream: %lld MiB from the local music service\n", static_cast<long long>(megabytes));
    std::printf("curl:      %6lld ms  %7.1f MiB/s\n", static_cast<long long>(curlMs),
                megabytesPerSecond(bytes, curlMs));
    std::printf("downloads: %6lld ms  %7.1f MiB/s (audio, cover and lyrics steps, meta.json)\n",
                static_cast<long long>(ourMs), megabytesPerSecond(bytes, ourMs));
    // The growth cannot be negative, because the peak starts at the value before the download.
    std::printf("resident memory: %lld KiB before, %lld KiB at most during the download (growth %lld KiB)\n",
                static_cast<long long>(rssBefore), static_cast<long long>(rssPeak),
                static_cast<long long>(rssPeak - rssBefore));
    return 0;
}
