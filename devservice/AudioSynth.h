#pragma once

#include <cstdint>
#include <string>

namespace devservice {

// A track's audio as a WAV file (22050 Hz, mono, 16-bit) that is never stored: any byte range of it is
// computed on request from the track's seed, so seeking reads only what it needs.
class AudioSynth
{
public:
    AudioSynth(std::uint64_t seed, int durationSec);

    std::uint64_t size() const; // the whole file, header included
    // Bytes [offset, offset + length) of the file; the range must lie inside size().
    std::string bytes(std::uint64_t offset, std::uint64_t length) const;

    static constexpr int kSampleRate = 22050;

private:
    std::int16_t _sample(std::uint64_t index) const;
    std::string _header() const;

    std::uint64_t _samples;
    double _beatsPerSecond;
    int _root; // MIDI note of the key
    int _progression;
};

} // namespace devservice
