/*
 * Builds a fixed list of 64 made-up tracks and answers look-ups, searches and recommendations from
 * it. The constructor derives the fields from the track's index and a constant seed, so each start
 * gives the same list apart from the port in some cover addresses. Remainders by different
 * divisors spread the special cases, such as a missing cover, play count or duration text, over
 * the list. Results are pointers into the catalogue's own list, which no method here changes after
 * construction, so they last as long as the catalogue stays in place.
 */
#include "Catalogue.h"

#include "Random.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace devservice {

namespace {

constexpr std::array kArtists = {
    "Кира Светлова",  "Ночные Огни",  "Тихий Причал", "Алиса Вектор",  "Сорок Оттенков", "Белый Шум",
    "Маяк над Рекой", "Неоновый Сад", "Lumen Drift",  "Velvet Harbor", "Northbound",     "Silver Atlas",
    "Orchid Static",  "Cobalt Youth", "Mira Lane",    "Полина Ветер",
};

constexpr std::array kRussianTitles = {
    "Ночной город", "Летний дождь",      "Не уходи",          "Под небом",      "Звёзды над морем",
    "Тёплый ветер", "Последний трамвай", "Мой маяк",          "Север",          "Сны о тебе",
    "Январь",       "Дорога домой",      "Медленно",          "Где-то рядом",   "Огни большого моста",
    "Прощай, лето", "Горизонт",          "Бумажный кораблик", "Танцуй со мной", "Тишина",
    "Река",         "Полночь",           "Сквозь туман",      "Кофе на двоих",  "Весна придёт",
    "Ёлки и снег",  "Небо в алмазах",    "Вечное лето",       "Шёпот",          "Я не боюсь",
    "Облака",       "Свет в окне",
};

constexpr std::array kLatinTitles = {
    "Midnight Run",  "Paper Moons",     "Golden Hour",   "Slow Motion",    "Neon Rain",    "Harbor Lights",
    "Afterglow",     "Quiet Storm",     "City of Glass", "Falling Upward", "Wildfire",     "Northern Lines",
    "Static Hearts", "Blue Velvet Sky", "Echoes",        "Summer Static",  "Lost & Found", "Undertow",
    "Silver Lining", "Runaway",         "Daydreamer",    "Satellite",      "Ocean Drive",  "Low Tide",
    "Caffeine",      "Polaroid",        "Gravity",       "Waves",          "Overdrive",    "Starlight",
    "Holding On",    "Night Swim",
};

constexpr std::size_t kTrackCount = 64;
// Durations, play counts and audio seeds are drawn from this, so another value changes them
// throughout the list.
constexpr std::uint64_t kCatalogueSeed = 0x50A7152E;
// The ".invalid" domain is reserved never to resolve, so these addresses cannot be fetched
// directly; byOutsideUrl() leads from one back to its track.
constexpr const char* kOutsideHost = "https://media.music-partner.invalid/stream/";

// One track's id needs the downloads folder-name rule: it holds ":", a space and Cyrillic letters.
constexpr std::size_t kOddIdIndex = 13;
// One track has no artist line at all.
constexpr std::size_t kNoArtistIndex = 21;

std::string durationText(int seconds)
{
    // Minutes are not split into hours: 125 gives "2:05" and 3600 gives "60:00".
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

// Appends the UTF-8 bytes of one code point.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // The lead byte carries the top bits and each following byte six more: U+0416 becomes D0
        // 96.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

// Lowers Latin A to Z and the Russian capitals, leaving other characters alone, so that texts can
// be compared without regard to case. It needs no locale, and bytes that are not valid UTF-8 do
// not stop it.
std::string foldCase(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > utf8.size() || (lead >= 0x80 && lead < 0xC0))
            length = 1; // a broken sequence: keep the byte as it is
        // The shift leaves the payload bits of the lead byte: for two bytes 0xFF >> 3 is 0x1F, so
        // D0 96 starts as 0x10 and the loop makes it 0x416.
        char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        // Copied raw, because appendUtf8() would take the byte for a code point and write two
        // bytes in its place.
        if (length == 1 && lead >= 0x80) {
            out += utf8[i];
            ++i;
            continue;
        }
        // Both alphabets keep their small letters 0x20 above the capitals, so 0x416 becomes 0x436.
        // The letter Ё lies outside the main Russian range and needs its own case.
        if (c >= U'A' && c <= U'Z')
            c += 0x20;
        else if (c >= U'А' && c <= U'Я')
            c += 0x20;
        else if (c == U'Ё')
            c = U'ё';
        appendUtf8(out, c);
        i += length;
    }
    return out;
}

Json CatalogueTrack::toJson() const
{
    Json json;
    json["id"] = id;
    json["title"] = title;
    json["artist"] = artist;
    json["cover"] = cover ? Json(*cover) : Json(nullptr);
    json["url"] = url;
    // The namespace is needed because the member of the same name, a flag, hides the function
    // here.
    json["duration"] = durationText ? Json(devservice::durationText(durationSec)) : Json(nullptr);
    json["duration_sec"] = durationSec;
    json["source"] = "hitmo";
    // An unknown play count leaves the key out, whereas a missing cover or duration text is sent
    // as null; clients meet both forms.
    if (plays)
        json["plays"] = *plays;
    return json;
}

Catalogue::Catalogue(int port)
{
    SeededRandom random(kCatalogueSeed);
    const std::string ownBase = "http://127.0.0.1:" + std::to_string(port);
    _tracks.reserve(kTrackCount);
    for (std::size_t i = 0; i < kTrackCount; ++i) {
        CatalogueTrack track;
        char key[8];
        std::snprintf(key, sizeof key, "t%03zu", i);
        track.key = key;
        // Ordinary ids are numbers 37 apart: track 2 has 100074.
        track.id = i == kOddIdIndex ? "live:Москва 2019" : std::to_string(100000 + i * 37);
        const std::size_t artist = i % kArtists.size();
        track.artist = i == kNoArtistIndex ? "" : kArtists[artist];
        // Russian-named artists sing mostly Russian titles and the others mostly Latin ones.
        const bool russian = (artist < 8 || artist == 15) != (i % 11 == 5);
        // 7 and 5 share no factor with the 32 titles, so 32 tracks in a row get different indices.
        // Adding i / 32 shifts the second half by one: tracks 0 and 32 have the same artist but
        // take titles 0 and 1, so artist and title together stay unique.
        track.title = russian ? kRussianTitles[(i * 7 + i / 32) % kRussianTitles.size()]
                              : kLatinTitles[(i * 5 + i / 32) % kLatinTitles.size()];
        // Covers come in three forms: a full address on this service, none at all, and for the
        // rest a path relative to it.
        switch (i % 7) {
        case 5:
            track.cover = ownBase + "/covers/" + track.key + ".png";
            break;
        case 6:
            break;
        default:
            track.cover = "/covers/" + track.key + ".png";
            break;
        }
        track.url = i % 8 == 3 ? kOutsideHost + track.key + ".wav" : "/audio/" + track.key + ".wav";
        track.durationSec = static_cast<int>(random.between(60, 240));
        track.durationText = i % 10 != 7;
        // Drawn even for a track that will not show it, so leaving a count out does not shift the
        // random values of the tracks after it.
        const std::int64_t plays = random.between(800, 2'500'000);
        if (i % 9 != 4)
            track.plays = plays;
        // Of four tracks in a row, two have synced lyrics, one plain and one none.
        track.lyrics = i % 4 < 2 ? LyricsKind::Synced : i % 4 == 2 ? LyricsKind::Plain : LyricsKind::None;
        track.seed = random.next();
        _tracks.push_back(std::move(track));
    }
}

const CatalogueTrack* Catalogue::byId(std::string_view id) const
{
    const auto it = std::find_if(_tracks.begin(), _tracks.end(), [&](const auto& t) { return t.id == id; });
    return it == _tracks.end() ? nullptr : &*it;
}

const CatalogueTrack* Catalogue::byKey(std::string_view key) const
{
    const auto it = std::find_if(_tracks.begin(), _tracks.end(), [&](const auto& t) { return t.key == key; });
    return it == _tracks.end() ? nullptr : &*it;
}

const CatalogueTrack* Catalogue::byOutsideUrl(std::string_view url) const
{
    // Relative addresses are refused even when they match, so only tracks on the outside host can
    // be found this way.
    const auto it = std::find_if(_tracks.begin(), _tracks.end(),
                                 [&](const auto& t) { return t.url == url && !t.url.starts_with('/'); });
    return it == _tracks.end() ? nullptr : &*it;
}

const CatalogueTrack* Catalogue::byCoverAddress(std::string_view address) const
{
    // The address must match as stored, whether relative or full; tracks without a cover are
    // passed over.
    const auto it = std::find_if(_tracks.begin(), _tracks.end(),
                                 [&](const auto& t) { return t.cover && *t.cover == address; });
    return it == _tracks.end() ? nullptr : &*it;
}

const CatalogueTrack* Catalogue::byArtistAndTitle(std::string_view artist, std::string_view title) const
{
    // Only the arguments are trimmed; the catalogue's own texts are compared as they stand. Should
    // several tracks match, the first one wins.
    const std::string a = foldCase(trimmed(artist));
    const std::string t = foldCase(trimmed(title));
    const auto it = std::find_if(_tracks.begin(), _tracks.end(), [&](const auto& track) {
        return foldCase(track.artist) == a && foldCase(track.title) == t;
    });
    return it == _tracks.end() ? nullptr : &*it;
}

std::vector<const CatalogueTrack*> Catalogue::popular(std::size_t limit) const
{
    std::vector<const CatalogueTrack*> result;
    for (const auto& track : _tracks)
        result.push_back(&track);
    // Tracks without a play count rank as -1, below those with one. The stable sort leaves equals
    // in catalogue order, so the answer is the same each time.
    std::stable_sort(result.begin(), result.end(), [](const CatalogueTrack* a, const CatalogueTrack* b) {
        return a->plays.value_or(-1) > b->plays.value_or(-1);
    });
    // The smaller of the two sizes is taken because growing the vector would fill it with null
    // pointers.
    result.resize(std::min(limit, result.size()));
    return result;
}

std::vector<const CatalogueTrack*> Catalogue::search(std::string_view query, std::size_t limit) const
{
    std::vector<const CatalogueTrack*> result;
    const std::string needle = foldCase(trimmed(query));
    // An empty string is found in every text, so without this a blank query would return tracks
    // regardless of their names.
    if (needle.empty())
        return result;
    for (const auto& track : _tracks) {
        if (result.size() >= limit)
            break;
        if (foldCase(track.title).find(needle) != std::string::npos ||
            foldCase(track.artist).find(needle) != std::string::npos)
            result.push_back(&track);
    }
    return result;
}

// Draws up to `count` different tracks at random, favouring liked artists. The same seed with the
// same likes and exclusions gives the same list in the same order.
std::vector<const CatalogueTrack*> Catalogue::wave(const std::map<std::string, int>& likedArtists,
                                                   const std::vector<std::string>& exclude,
                                                   std::uint64_t seed, std::size_t count) const
{
    std::vector<std::pair<const CatalogueTrack*, double>> pool;
    for (const auto& track : _tracks) {
        const auto liked = likedArtists.find(track.artist);
        // Two likes for the artist give 1 + 3 * 2 = 7 against 1 for an artist without likes. An
        // excluded track drops to a tenth, here 0.7, so it becomes rare but can still fill the
        // list when little else is left.
        double weight = 1.0 + 3.0 * (liked == likedArtists.end() ? 0 : liked->second);
        if (std::find(exclude.begin(), exclude.end(), track.id) != exclude.end())
            weight /= 10.0;
        pool.emplace_back(&track, weight);
    }
    SeededRandom random(seed);
    std::vector<const CatalogueTrack*> result;
    while (result.size() < count && !pool.empty()) {
        // Summed anew in each round, since the track drawn last has left the pool.
        double total = 0;
        for (const auto& [track, weight] : pool)
            total += weight;
        double pick = random.unit() * total;
        std::size_t chosen = 0;
        // Walks along the weights until the pick falls inside one. With weights 1, 7, 1 and a pick
        // of 5, the first takes off 1 and the remaining 4 lies within 7, so the second is chosen.
        // The bound on `chosen` leaves the last track as the answer if rounding carries the pick
        // past the end.
        while (chosen + 1 < pool.size() && pick >= pool[chosen].second) {
            pick -= pool[chosen].second;
            ++chosen;
        }
        result.push_back(pool[chosen].first);
        // Removing the track keeps it from being drawn twice; once the pool is empty the result is
        // simply shorter than `count`.
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(chosen));
    }
    return result;
}

} // namespace devservice
