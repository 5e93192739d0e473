#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace devservice {

// Square PNG covers drawn from a track's artist and title: a two-colour gradient with a few soft
// discs, the same picture for the same names. Recently drawn covers are kept in memory.
class CoverArt
{
public:
    std::string png(std::string_view artist, std::string_view title, int size);

    static constexpr int kMinSize = 32;
    static constexpr int kMaxSize = 1000;

private:
    static std::string _draw(std::uint64_t seed, int size);

    std::mutex _mutex;
    std::list<std::pair<std::string, std::string>> _recent; // key, PNG; most recent first
    static constexpr std::size_t kKept = 48;
};

} // namespace devservice
