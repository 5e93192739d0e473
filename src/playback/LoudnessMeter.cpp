/*
 * Decodes an item with a private mpv whose raw samples go through a pipe to a reader thread, which
 * feeds them to libebur128. The reader starts before playback and is joined only after mpv is
 * destroyed and the write end closed, so the results are read once the meter has stopped changing
 * and no lock is needed. A result is given only for an item played to its end.
 */
#include "playback/LoudnessMeter.h"

#include "playback/MpvLibrary.h"
#include "playback/MpvNode.h"
#include "playback/PlaybackLog.h"

#include <QByteArray>

#include <ebur128.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
constexpr unsigned channels = 2;
constexpr unsigned sampleRate = 48000;

// The libebur128 state and the number of frames fed to it. The state is null when its
// initialisation fails, so it must be checked before readAll() runs.
struct Meter
{
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state{
        ebur128_init(channels, sampleRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK),
        [](ebur128_state* s) { ebur128_destroy(&s); }};
    size_t frames = 0;

    // Reads interleaved float frames from the pipe until its last writer has closed it.
    void readAll(int fd)
    {
        constexpr size_t frameBytes = channels * sizeof(float);
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        std::vector<float> samples;
        size_t held = 0;
        for (;;) {
            // A read can end inside a frame, so the odd bytes wait at the front of the buffer and
            // the next read lands behind them. With 8-byte frames, 1003 bytes give 125 frames and
            // leave 3 bytes held.
            const ssize_t got = ::read(fd, buffer.data() + held, size_t(buffer.size()) - held);
            // A signal may interrupt the read; taking that for the end would cut the measurement
            // short.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return;
            held += size_t(got);
            const size_t whole = held / frameBytes;
            samples.resize(whole * channels);
            // The copy puts the bytes into real float storage, aligned as libebur128 expects.
            std::memcpy(samples.data(), buffer.constData(), whole * frameBytes);
            ebur128_add_frames_float(state.get(), samples.data(), whole);
            frames += whole;
            held -= whole * frameBytes;
            std::memmove(buffer.data(), buffer.constData() + whole * frameBytes, held);
        }
    }
};
} // namespace

namespace loudnessMeter {

std::optional<Loudness> measure(const QString& mpvLibrary, const QString& location,
                                const std::atomic_bool& stop)
{
    const MpvLibrary& library = MpvLibrary::load(mpvLibrary);
    if (!library.error().isEmpty())
        return std::nullopt;
    Meter meter;
    int pipe[2];
    // The state is tested first, so a failure there leaves no descriptors to close. Close-on-exec
    // keeps a program started meanwhile from holding the write end open, which would leave the
    // reader waiting for the end.
    if (!meter.state || ::pipe2(pipe, O_CLOEXEC) < 0)
        return std::nullopt;
    // A larger pipe lets mpv decode in longer runs between the reader's turns.
    ::fcntl(pipe[0], F_SETPIPE_SZ, 1 << 20);
    mpv_handle* mpv = library.create();
    if (!mpv) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return std::nullopt;
    }
    // mpv runs inside this process, so it can open our descriptor by this path. The array must
    // outlive the options, which hold a pointer into it.
    const QByteArray output = "/dev/fd/" + QByteArray::number(pipe[1]);
    const std::pair<const char*, const char*> options[] = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"osc", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"ytdl", "no"},
        {"vid", "no"},
        {"audio-display", "no"},
        {"terminal", "no"},
        {"idle", "yes"},
        {"ao", "pcm"},
        {"ao-pcm-file", output.constData()},
        {"ao-pcm-waveheader", "no"},
        {"untimed", "yes"},
        {"audio-format", "float"},
        {"audio-channels", "stereo"},
        {"audio-samplerate", "48000"},
        {"replaygain", "no"},
        {"network-timeout", "15"},
        {"stream-lavf-o", "reconnect_delay_max=1"},
    };
    for (const auto& [name, value] : options)
        library.setOptionString(mpv, name, value);

    // Without a running reader, mpv would block as soon as the pipe was full.
    std::thread reader([&meter, fd = pipe[0]] { meter.readAll(fd); });
    bool whole = false;
    if (library.initialize(mpv) >= 0) {
        MpvNode load(QVariantList{u"loadfile"_s, location});
        if (library.commandNode(mpv, load.get(), nullptr) >= 0) {
            while (!stop) {
                // The wait times out after a quarter of a second, so a stop request is noticed
                // even when mpv reports nothing.
                const mpv_event* event = library.waitEvent(mpv, 0.25);
                if (event->event_id == MPV_EVENT_SHUTDOWN)
                    break;
                if (event->event_id == MPV_EVENT_END_FILE) {
                    whole = static_cast<const mpv_event_end_file*>(event->data)->reason ==
                            MPV_END_FILE_REASON_EOF;
                    break;
                }
            }
        }
    }
    // mpv closes its end of the pipe as it goes; the reader then sees the end once ours is closed too.
    library.terminateDestroy(mpv);
    ::close(pipe[1]);
    reader.join();
    ::close(pipe[0]);

    double integrated = 0;
    // Anything under 24000 frames, half a second, is not taken as measured.
    if (!whole || meter.frames < sampleRate / 2 ||
        ebur128_loudness_global(meter.state.get(), &integrated) != EBUR128_SUCCESS) {
        qCDebug(lcPlayer) << "Loudness not measured:" << location << "frames" << meter.frames;
        return std::nullopt;
    }
    double peak = 0;
    for (unsigned channel = 0; channel < channels; ++channel) {
        double channelPeak = 0;
        if (ebur128_true_peak(meter.state.get(), channel, &channelPeak) == EBUR128_SUCCESS)
            peak = std::max(peak, channelPeak);
    }
    // The peak is a linear amplitude with 1.0 as full scale: 0.5 becomes about -6 dBTP. Silence
    // has no logarithm and gets minus infinity, which Loudness::gainTo() leaves out of its limit.
    return Loudness{integrated, peak > 0 ? 20.0 * std::log10(peak) : -HUGE_VAL};
}

} // namespace loudnessMeter
