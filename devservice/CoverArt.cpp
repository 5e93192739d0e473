/*
 * Turns an artist and title into a square PNG and keeps the latest results in a list guarded by a
 * mutex. png() looks for a finished picture first and, on a miss, lets go of the lock, has _draw()
 * paint one and puts it at the front of the list. _draw() takes its colours and disc positions
 * from one seeded generator, then blends them pixel by pixel before encoding.
 */
#include "CoverArt.h"

#include "PngEncoder.h"
#include "Random.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace devservice {

namespace {
struct Colour
{
    double r, g, b;
};

// HSV with hue in [0, 1) to RGB in [0, 1].
Colour fromHsv(double h, double s, double v)
{
    // i picks one of six hue sectors and f is the position inside it. Hue 0.5 gives i = 3 and f =
    // 0, so q equals v and the result is {p, v, v}, a cyan.
    const double i = std::floor(h * 6.0);
    const double f = h * 6.0 - i;
    const double p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    switch (static_cast<int>(i) % 6) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

struct Disc
{
    double x, y, radius, alpha;
    Colour colour;
};
} // namespace

std::string CoverArt::png(std::string_view artist, std::string_view title, int size)
{
    size = std::clamp(size, kMinSize, kMaxSize);
    // The key uses the clamped size, so requests for 5 and 32 share one entry.
    const std::string key = std::string(artist) + '\n' + std::string(title) + '\n' + std::to_string(size);
    {
        std::lock_guard lock(_mutex);
        const auto it =
            std::find_if(_recent.begin(), _recent.end(), [&](const auto& e) { return e.first == key; });
        if (it != _recent.end()) {
            // Splicing relinks the node without copying the PNG, and the iterator stays valid for
            // the return.
            _recent.splice(_recent.begin(), _recent, it);
            return it->second;
        }
    }
    // The seed leaves out the size, so one track keeps its composition at different sizes. Drawing
    // happens unlocked so that other callers can still read the list.
    std::string drawn = _draw(stableHash(std::string(artist) + '\n' + std::string(title)), size);
    std::lock_guard lock(_mutex);
    _recent.emplace_front(key, drawn);
    if (_recent.size() > kKept)
        _recent.pop_back();
    return drawn;
}

std::string CoverArt::_draw(std::uint64_t seed, int size)
{
    SeededRandom random(seed);
    const double hue = random.unit();
    const Colour from = fromHsv(hue, 0.55 + 0.3 * random.unit(), 0.85);
    const Colour to =
        fromHsv(std::fmod(hue + 0.25 + 0.3 * random.unit(), 1.0), 0.7, 0.25 + 0.2 * random.unit());
    std::array<Disc, 4> discs{};
    for (auto& disc : discs) {
        disc = {random.unit(), random.unit(), 0.12 + 0.3 * random.unit(), 0.18 + 0.3 * random.unit(),
                fromHsv(std::fmod(hue + 0.5 * random.unit(), 1.0), 0.4, 1.0)};
    }

    RgbImage image{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 3)};
    std::size_t at = 0;
    for (int y = 0; y < size; ++y) {
        const double v = (y + 0.5) / size;
        for (int x = 0; x < size; ++x) {
            const double u = (x + 0.5) / size;
            const double mix = std::clamp((u + v) / 2.0, 0.0, 1.0);
            Colour c{from.r + (to.r - from.r) * mix, from.g + (to.g - from.g) * mix,
                     from.b + (to.b - from.b) * mix};
            for (const Disc& disc : discs) {
                // On the rim the disc has half its alpha; it reaches full alpha one pixel inside
                // and zero one pixel outside.
                const double distance = std::hypot(u - disc.x, v - disc.y);
                // A disc with a soft edge, one pixel-ish wide at any size.
                const double cover =
                    std::clamp((disc.radius - distance) * size / 2.0 + 0.5, 0.0, 1.0) * disc.alpha;
                c = {c.r + (disc.colour.r - c.r) * cover, c.g + (disc.colour.g - c.g) * cover,
                     c.b + (disc.colour.b - c.b) * cover};
            }
            image.pixels[at++] = static_cast<std::uint8_t>(std::lround(c.r * 255));
            image.pixels[at++] = static_cast<std::uint8_t>(std::lround(c.g * 255));
            image.pixels[at++] = static_cast<std::uint8_t>(std::lround(c.b * 255));
        }
    }
    return encodePng(image);
}

} // namespace devservice
