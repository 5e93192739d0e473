#pragma once

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// What an MpvAudioPlayer plays, taken from mpv's pcm output through a pipe as it is written: stereo
// float samples at 48 kHz. mpv writes to a file as fast as it decodes; read at `pace` times real time
// (as a sound card takes it, faster), a change made while playing lands inside the output.
class PcmTap
{
public:
    static constexpr int sampleRate = 48000;

    // 0: read as fast as mpv writes.
    explicit PcmTap(double pace = 0);
    ~PcmTap();
    PcmTap(const PcmTap&) = delete;
    PcmTap& operator=(const PcmTap&) = delete;

    // mpv's options that send its output here.
    QList<std::pair<QByteArray, QByteArray>> options() const;
    qint64 framesRead() const { return _frames; }
    // Once every writer is gone (the player destroyed): the samples, interleaved left and right.
    std::vector<float> samples();

private:
    void read();

    QTemporaryDir _dir;
    QByteArray _path;
    double _pace;
    std::atomic_bool _stop = false;
    std::atomic<qint64> _frames = 0;
    std::vector<float> _samples;
    std::thread _reader;
};

// Figures of stereo samples (interleaved) between two times in seconds.
namespace pcm {
double integratedLufs(const std::vector<float>& samples, double from, double to);
double truePeakDb(const std::vector<float>& samples, double from, double to);
// The level of the left channel, in dB of full scale.
double rmsDb(const std::vector<float>& samples, double from, double to);
// The longest run of samples that are all silent, in ms.
double longestSilenceMs(const std::vector<float>& samples);
double seconds(const std::vector<float>& samples);
} // namespace pcm
