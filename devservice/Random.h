#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace devservice {

// A small deterministic generator (SplitMix64): the same seed gives the same catalogue, audio and
// covers on every machine, which the standard distributions do not promise.
class SeededRandom
{
public:
    explicit SeededRandom(std::uint64_t seed) : _state(seed) {}
    std::uint64_t next();
    // A whole number in [low, high].
    std::int64_t between(std::int64_t low, std::int64_t high);
    // A real number in [0, 1).
    double unit();

private:
    std::uint64_t _state;
};

// A stable 64-bit hash of text (FNV-1a), used to seed generators from names.
std::uint64_t stableHash(std::string_view text);

// `bytes` bytes from the system's secure generator, as lower-case hexadecimal.
std::string secureRandomHex(std::size_t bytes);
// Six random decimal digits from the secure generator.
std::string secureDigits6();
// The SHA-256 digest of the data, as lower-case hexadecimal.
std::string sha256Hex(std::string_view data);

} // namespace devservice
