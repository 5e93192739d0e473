/*
 * Computes a short chord tune as a WAV file, a piece at a time. The constructor draws tempo, key
 * and progression from the seed; after that nothing changes, and each sample is a function of its
 * index alone. bytes() maps file positions to header bytes or samples, so pieces requested in any
 * order join without a seam.
 */
#include "AudioSynth.h"

#include "Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace devservice {

namespace {
// 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header; _header() must write
// exactly this many.
constexpr std::uint64_t kHeaderSize = 44;

// Chord roots as steps above the key, four bars each, for a few familiar progressions.
constexpr std::array<std::array<int, 4>, 4> kProgressions = {{
    {0, 7, 9, 5}, // I V vi IV
    {9, 5, 0, 7}, // vi IV I V
    {0, 5, 7, 5}, // I IV V IV
    {0, 9, 5, 7}, // I vi IV V
}};

// Equal-tempered frequencies of the MIDI notes, computed once.
const std::array<double, 128>& noteFrequencies()
{
    static const std::array<double, 128> table = [] {
        std::array<double, 128> result{};
        // Note 69 is 440 Hz and 12 notes double it: note 57 gives 220 Hz, note 81 gives 880 Hz.
        for (std::size_t note = 0; note < result.size(); ++note)
            result[note] = 440.0 * std::pow(2.0, (static_cast<double>(note) - 69.0) / 12.0);
        return result;
    }();
    return table;
}

double frequency(int midi)
{
    return noteFrequencies()[static_cast<std::size_t>(std::clamp(midi, 0, 127))];
}

double sine(double hz, double t)
{
    return std::sin(2.0 * std::numbers::pi * hz * t);
}

void putLE(std::string& out, std::uint32_t value, int bytes)
{
    // Lowest byte first, as WAV requires: 22050 is 0x5622, so four bytes come out as 22 56 00 00.
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
} // namespace

AudioSynth::AudioSynth(std::uint64_t seed, int durationSec)
    : _samples(static_cast<std::uint64_t>(durationSec) * kSampleRate)
{
    // The order of the draws is part of the result: moving or adding one changes the tune a given
    // seed produces.
    SeededRandom random(seed);
    _beatsPerSecond = static_cast<double>(random.between(80, 128)) / 60.0;
    _root = static_cast<int>(random.between(48, 57));
    _progression = static_cast<int>(random.between(0, kProgressions.size() - 1));
}

std::uint64_t AudioSynth::size() const
{
    return kHeaderSize + _samples * 2;
}

std::string AudioSynth::_header() const
{
    const auto dataSize = static_cast<std::uint32_t>(_samples * 2);
    std::string header = "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file, so it is the 44 header bytes less 8,
    // plus the data.
    putLE(header, 36 + dataSize, 4);
    header += "WAVEfmt ";
    putLE(header, 16, 4);              // format chunk size
    putLE(header, 1, 2);               // PCM
    putLE(header, 1, 2);               // mono
    putLE(header, kSampleRate, 4);     // sample rate
    putLE(header, kSampleRate * 2, 4); // byte rate
    putLE(header, 2, 2);               // block align
    putLE(header, 16, 2);              // bits per sample
    header += "data";
    putLE(header, dataSize, 4);
    return header;
}

std::int16_t AudioSynth::_sample(std::uint64_t index) const
{
    const double t = static_cast<double>(index) / kSampleRate;
    const double beats = t * _beatsPerSecond;
    const auto beat = static_cast<std::uint64_t>(beats);
    const double inBeat = beats - static_cast<double>(beat);
    // A chord lasts four beats and the progression repeats after sixteen: beat 17 gives 17 / 4 =
    // 4, and 4 % 4 = 0, the first chord again.
    const int chordRoot = _root + kProgressions[static_cast<std::size_t>(_progression)][(beat / 4) % 4];
    // A minor chord on the sixth step, major elsewhere.
    const int third = (chordRoot - _root) % 12 == 9 ? 3 : 4;
    const std::array<int, 3> chord = {chordRoot, chordRoot + third, chordRoot + 7};

    const double pad =
        (sine(frequency(chord[0]), t) + sine(frequency(chord[1]), t) + sine(frequency(chord[2]), t)) / 3.0;
    // The exponent restarts with the beat, which makes the note sound struck: the bass falls to
    // about 8% by the end of a beat, and the pluck below to under 1%.
    const double bass = sine(frequency(chordRoot - 12), t) * std::exp(-2.5 * inBeat);
    const double pluck = sine(frequency(chord[beat % 3] + 12), t) * std::exp(-6.0 * inBeat);

    const double duration = static_cast<double>(_samples) / kSampleRate;
    // Two seconds of fade at either end, so the track does not start or stop with a click; one
    // second in, the factor is 0.5.
    const double fade = std::clamp(std::min(t, duration - t) / 2.0, 0.0, 1.0);
    // The weights add up to 0.78, which keeps the sum within range before the clamp below.
    const double value = (0.18 * pad + 0.35 * bass + 0.25 * pluck) * fade;
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32000.0));
}

std::string AudioSynth::bytes(std::uint64_t offset, std::uint64_t length) const
{
    std::string out;
    out.reserve(length);
    const std::uint64_t end = offset + length;
    if (offset < kHeaderSize) {
        const std::string header = _header();
        out.append(header, offset, std::min(end, kHeaderSize) - offset);
    }
    std::uint64_t position = std::max(offset, kHeaderSize);
    while (position < end) {
        const std::uint64_t index = (position - kHeaderSize) / 2;
        const auto value = static_cast<std::uint16_t>(_sample(index));
        // A range may begin or end in the middle of a sample. For offset 45 and length 2, the
        // first pass adds the high byte of sample 0 and the second only the low byte of sample 1.
        if ((position - kHeaderSize) % 2 == 0) {
            out += static_cast<char>(value & 0xFF);
            if (position + 1 < end)
                out += static_cast<char>(value >> 8);
            position += 2;
        } else {
            out += static_cast<char>(value >> 8);
            position += 1;
        }
    }
    return out;
}

} // namespace devservice
