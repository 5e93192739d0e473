// Indexing the music on this computer: a folder of generated tagged files (tiny WAVs in folders of
// 50), scanned cold into a fresh index, then rescanned unchanged; against a plain TagLib loop over
// the same files in the same run; resident memory sampled while the cold scan runs.
//
// Usage: build/bench/library/bench_musicindex [files]

#include "ProcStatus.h"
#include "TaggedFiles.h"
#include "library/MusicIndex.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fileref.h>
#include <tag.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Runs `work` while a thread samples the resident memory; gives the lowest and highest sample.
template <typename Work> std::pair<qint64, qint64> sampled(Work work)
{
    std::atomic<bool> done = false;
    qint64 low = statusKiB("VmRSS");
    qint64 high = low;
    std::thread sampler([&] {
        while (!done) {
            const qint64 now = statusKiB("VmRSS");
            low = std::min(low, now);
            high = std::max(high, now);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    work();
    done = true;
    sampler.join();
    return {low, high};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 5'000;
    QTemporaryDir dir;
    const QString music = dir.path() + u"/Music"_s;
    const QString index = dir.path() + u"/index.sqlite"_s;

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        const QString path = music + u"/album %1/track %2.wav"_s.arg(i / 50).arg(i);
        if (!TaggedFiles::writeWav(path, 40, u"Song %1"_s.arg(i), u"Artist %1"_s.arg(i % 97))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("%d tagged files made in %lld ms\n", count, static_cast<long long>(clock.elapsed()));

    const qint64 before = statusKiB("VmRSS");
    std::optional<MusicIndex::Scan> cold;
    qint64 coldMs = 0;
    const auto [low, high] = sampled([&] {
        clock.restart();
        cold = MusicIndex::scan(music, index);
        coldMs = clock.elapsed();
    });
    if (!cold || cold->songs.size() != count) {
        std::fprintf(stderr, "the scan failed\n");
        return 1;
    }

    clock.restart();
    const std::optional<MusicIndex::Scan> warm = MusicIndex::scan(music, index);
    const qint64 warmMs = clock.elapsed();

    // The same files through TagLib alone: tags and length, nothing kept.
    clock.restart();
    int plain = 0;
    QDirIterator files(music, {u"*.wav"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QByteArray name = QFile::encodeName(files.next());
        const TagLib::FileRef ref(name.constData(), true, TagLib::AudioProperties::Average);
        if (!ref.isNull() && ref.tag() && !ref.tag()->title().isEmpty() && ref.audioProperties())
            ++plain;
    }
    const qint64 plainMs = clock.elapsed();

    const auto perSecond = [](int files, qint64 ms) {
        return files * 1000.0 / double(std::max<qint64>(ms, 1));
    };
    std::printf("cold scan      : %6lld ms, %7.0f files/s (%d read)\n", static_cast<long long>(coldMs),
                perSecond(count, coldMs), cold->read);
    std::printf("rescan, same   : %6lld ms (%d read)\n", static_cast<long long>(warmMs),
                warm ? warm->read : -1);
    std::printf("plain TagLib   : %6lld ms, %7.0f files/s (%d files)\n", static_cast<long long>(plainMs),
                perSecond(plain, plainMs), plain);
    std::printf("index / plain  : %.2f of the plain loop's speed\n",
                perSecond(count, coldMs) / std::max(perSecond(plain, plainMs), 1.0));
    std::printf("resident memory: %.1f MiB before, %.1f to %.1f MiB during the cold scan\n", before / 1024.0,
                low / 1024.0, high / 1024.0);
    return 0;
}
