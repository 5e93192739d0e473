/*
 * Two groups of helpers share this file: a generator and a text hash whose results depend on
 * nothing but their input, and libsodium's random values and digest, which both leave through
 * toHex.
 */
#include "Random.h"

#include <sodium.h>

#include <vector>

namespace devservice {

namespace {
std::string toHex(const unsigned char* data, std::size_t size)
{
    std::string hex(size * 2, '\0');
    // The extra byte is the string's own terminator, where sodium_bin2hex writes its closing zero.
    sodium_bin2hex(hex.data(), hex.size() + 1, data, size);
    return hex;
}
} // namespace

std::uint64_t SeededRandom::next()
{
    std::uint64_t z = (_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::int64_t SeededRandom::between(std::int64_t low, std::int64_t high)
{
    // Both ends count: 1 to 6 gives a span of 6, remainders 0 to 5. high must not be below low.
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<std::int64_t>(next() % span);
}

double SeededRandom::unit()
{
    return static_cast<double>(next() >> 11) / static_cast<double>(1ULL << 53);
}

std::uint64_t stableHash(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        // Without the cast, non-ASCII bytes would hash differently where char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string secureRandomHex(std::size_t bytes)
{
    std::vector<unsigned char> buffer(bytes);
    randombytes_buf(buffer.data(), buffer.size());
    return toHex(buffer.data(), buffer.size());
}

std::string secureDigits6()
{
    // The bound is exclusive, so 999999 is the largest value; 42 is padded to "000042".
    const std::uint32_t value = randombytes_uniform(1000000);
    std::string digits = std::to_string(value);
    return std::string(6 - digits.size(), '0') + digits;
}

std::string sha256Hex(std::string_view data)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return toHex(digest, sizeof digest);
}

} // namespace devservice
