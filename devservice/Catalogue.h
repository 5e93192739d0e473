#pragma once

#include "JsonInput.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devservice {

enum class LyricsKind { Synced, Plain, None };

struct CatalogueTrack
{
    std::string id;
    std::string key; // names its audio and cover files: "/audio/<key>.wav", "/covers/<key>.png"
    std::string title;
    std::string artist;
    std::optional<std::string> cover; // a service path, an absolute address or none
    std::string url;                  // a service path or an outside address (served by the proxy)
    int durationSec = 0;
    bool durationText = true; // whether "duration" is sent as text or as null
    std::optional<std::int64_t> plays;
    LyricsKind lyrics = LyricsKind::None;
    std::uint64_t seed = 0; // drives the synthesised audio and the lyrics

    // The JSON form of the client's track record, members in the record's order.
    Json toJson() const;
};

// The generated, fixed catalogue: the same tracks on every start and machine. Covers with absolute
// addresses name this service's own loopback port, so that the app can load them directly.
class Catalogue
{
public:
    explicit Catalogue(int port);

    const std::vector<CatalogueTrack>& tracks() const { return _tracks; }
    const CatalogueTrack* byId(std::string_view id) const;
    const CatalogueTrack* byKey(std::string_view key) const;
    // The track whose outside audio address this is (what the proxy may fetch).
    const CatalogueTrack* byOutsideUrl(std::string_view url) const;
    // The track whose cover address this is.
    const CatalogueTrack* byCoverAddress(std::string_view address) const;
    // Exact artist and title, compared without case.
    const CatalogueTrack* byArtistAndTitle(std::string_view artist, std::string_view title) const;

    // Most played first; tracks without a play count last, in catalogue order.
    std::vector<const CatalogueTrack*> popular(std::size_t limit) const;
    // Tracks whose title or artist contains the query, compared without case (Latin and Cyrillic).
    std::vector<const CatalogueTrack*> search(std::string_view query, std::size_t limit) const;
    // A weighted draw without repetition: an artist the listener liked n times weighs 1 + 3n, tracks
    // in `exclude` weigh a tenth. The same seed gives the same selection.
    std::vector<const CatalogueTrack*> wave(const std::map<std::string, int>& likedArtists,
                                            const std::vector<std::string>& exclude, std::uint64_t seed,
                                            std::size_t count) const;

private:
    std::vector<CatalogueTrack> _tracks;
};

// Lower case for ASCII and Cyrillic letters of UTF-8 text; other characters stay as they are.
std::string foldCase(std::string_view utf8);

} // namespace devservice
