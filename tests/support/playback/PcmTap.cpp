/*
 * Captures what mpv plays by giving it a named pipe as its output file, and measures the result. A
 * thread started by the constructor drains the pipe, at a set pace if wanted; samples() stops and
 * joins it before handing out the data, so nothing is added while the data is read. The pcm
 * functions work on interleaved stereo floats, two values to a frame, with from and to in seconds.
 */
#include "PcmTap.h"

#include <QElapsedTimer>

#include <ebur128.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>

PcmTap::PcmTap(double pace) : _path(_dir.filePath(QStringLiteral("out.pcm")).toUtf8()), _pace(pace)
{
    ::mkfifo(_path.constData(), 0600);
    // The pipe has to exist by now, because the thread opens it at once and gives up if that
    // fails.
    _reader = std::thread([this] { read(); });
}

PcmTap::~PcmTap()
{
    samples();
}

// These must agree with read(), which takes the bytes as bare stereo floats with no header.
QList<std::pair<QByteArray, QByteArray>> PcmTap::options() const
{
    return {{"ao", "pcm"},
            {"ao-pcm-file", _path},
            {"ao-pcm-waveheader", "no"},
            {"audio-format", "float"},
            {"audio-channels", "stereo"},
            {"audio-samplerate", QByteArray::number(sampleRate)}};
}

void PcmTap::read()
{
    QElapsedTimer clock;
    std::vector<float> chunk(4096 * 2);
    // mpv may open the file again (a new audio output): each writer is read to its end.
    while (!_stop) {
        const int fd = ::open(_path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        size_t held = 0; // bytes of a frame cut by a read
        for (;;) {
            const ssize_t got =
                ::read(fd, reinterpret_cast<char*>(chunk.data()) + held, chunk.size() * sizeof(float) - held);
            if (got <= 0)
                break;
            // A read may end inside a frame of 8 bytes: 20 bytes give two frames, and the 4 left
            // over move to the front for the next read to complete.
            held += size_t(got);
            const size_t frames = held / (2 * sizeof(float));
            _samples.insert(_samples.end(), chunk.begin(), chunk.begin() + qsizetype(frames * 2));
            held -= frames * 2 * sizeof(float);
            std::memmove(chunk.data(), chunk.data() + frames * 2, held);
            // Started by the first data, so the wait for a writer does not count towards the pace.
            if (!clock.isValid())
                clock.start();
            _frames += qint64(frames);
            if (_pace > 0) {
                // At a pace of 2, one second of sound is due after 500 ms. Sleeping until then
                // lets the pipe fill up, which holds the writer back. A pace of 0 reads as fast as
                // data comes.
                const qint64 due = qint64(double(_frames) * 1000.0 / sampleRate / _pace);
                if (due > clock.elapsed())
                    std::this_thread::sleep_for(std::chrono::milliseconds(due - clock.elapsed()));
            }
        }
        ::close(fd);
    }
}

std::vector<float> PcmTap::samples()
{
    if (_reader.joinable()) {
        // Set before the pipe is opened, so a reader let go by the empty writer finds it and ends.
        // A reader in the middle of a stream first reads on until the writer closes, and the join
        // waits for that.
        _stop = true;
        // A reader waiting for a writer is let go by one that writes nothing.
        const int fd = ::open(_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        _reader.join();
    }
    return _samples;
}

namespace pcm {
namespace {
using Meter = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;

Meter measured(const std::vector<float>& samples, double from, double to, int mode)
{
    Meter meter(ebur128_init(2, PcmTap::sampleRate, mode), [](ebur128_state* s) { ebur128_destroy(&s); });
    // Both ends are cut to the recorded length, and an empty window feeds the meter nothing.
    const size_t first = std::min(samples.size() / 2, size_t(from * PcmTap::sampleRate));
    const size_t last = std::min(samples.size() / 2, size_t(to * PcmTap::sampleRate));
    if (last > first)
        ebur128_add_frames_float(meter.get(), samples.data() + first * 2, last - first);
    return meter;
}
} // namespace

double integratedLufs(const std::vector<float>& samples, double from, double to)
{
    double lufs = 0;
    ebur128_loudness_global(measured(samples, from, to, EBUR128_MODE_I).get(), &lufs);
    return lufs;
}

double truePeakDb(const std::vector<float>& samples, double from, double to)
{
    const Meter meter = measured(samples, from, to, EBUR128_MODE_TRUE_PEAK);
    double peak = 0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double channelPeak = 0;
        ebur128_true_peak(meter.get(), channel, &channelPeak);
        peak = std::max(peak, channelPeak);
    }
    // Full scale, 1.0, gives 0 dB and 0.5 about -6 dB; pure silence gives minus infinity.
    return 20.0 * std::log10(peak);
}

// Uses the first channel only. A constant 0.5 has a mean square of 0.25, about -6 dB. The divisor
// is at least 1, so an empty window gives minus infinity.
double rmsDb(const std::vector<float>& samples, double from, double to)
{
    const size_t first = std::min(samples.size() / 2, size_t(from * PcmTap::sampleRate));
    const size_t last = std::min(samples.size() / 2, size_t(to * PcmTap::sampleRate));
    double sum = 0;
    for (size_t frame = first; frame < last; ++frame)
        sum += double(samples[frame * 2]) * samples[frame * 2];
    return 10.0 * std::log10(sum / double(std::max<size_t>(last - first, 1)));
}

double longestSilenceMs(const std::vector<float>& samples)
{
    size_t run = 0;
    size_t longest = 0;
    for (size_t frame = 0; frame < samples.size() / 2; ++frame) {
        // Both channels must be below 1e-4, that is -80 dB, for a frame to count as silent.
        const bool silent = std::abs(samples[frame * 2]) < 1e-4f && std::abs(samples[frame * 2 + 1]) < 1e-4f;
        run = silent ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return double(longest) * 1000.0 / PcmTap::sampleRate;
}

double seconds(const std::vector<float>& samples)
{
    return double(samples.size() / 2) / PcmTap::sampleRate;
}
} // namespace pcm
