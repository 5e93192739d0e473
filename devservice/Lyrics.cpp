/*
 * Makes up a lyrics record from the track's seed, so the same track gets the same lines and times
 * on every request. The title picks the language pool, and one running clock both spaces the lines
 * and ends the text before the track does. The order of the random draws fixes the outcome, so an
 * added or moved draw changes the lyrics of existing tracks.
 */
#include "Lyrics.h"

#include "Random.h"

#include <array>
#include <cmath>

namespace devservice {

namespace {
constexpr std::array kRussianLines = {
    "Город засыпает, гаснут фонари", "Я иду по краю тёплой темноты",   "Ты говоришь — не уходи",
    "Небо опускается на крыши",      "Мы с тобой одни на целом свете", "Ветер знает все мои слова",
    "Ночь длинней, чем кажется",     "Где-то там горит твоё окно",     "Не считай минуты до утра",
    "Я запомню этот свет",           "Между нами только тишина",       "Пусть играет музыка для нас",
    "Снова лето, снова ты",          "Дождь смывает старые следы",     "Я не боюсь упасть",
    "Слышишь, сердце бьётся в такт",
};

constexpr std::array kLatinLines = {
    "We were running through the night", "Every light was turning gold",  "Hold on, don't let go",
    "The city hums a quiet song",        "I can hear the ocean call",     "Nothing here is what it seems",
    "Falling slowly into place",         "You and I against the tide",    "Take me where the rivers bend",
    "Stay a little longer now",          "All the stars are burning out", "We'll be dancing until dawn",
};

bool isRussian(const CatalogueTrack& track)
{
    // Cyrillic letters start with the UTF-8 lead bytes 0xD0 and 0xD1.
    for (const char c : track.title) {
        // These two lead bytes cover U+0400 to U+047F. Neither value can be a continuation byte,
        // so another script's character is not mistaken for Cyrillic.
        if (static_cast<unsigned char>(c) == 0xD0 || static_cast<unsigned char>(c) == 0xD1)
            return true;
    }
    return false;
}
} // namespace

Json lyricsOf(const CatalogueTrack* track)
{
    if (!track || track->lyrics == LyricsKind::None)
        return Json{{"found", false}};
    SeededRandom random(track->seed ^ 0x1A1A1A1AULL);
    const bool russian = isRussian(*track);
    const std::size_t pool = russian ? kRussianLines.size() : kLatinLines.size();
    const bool synced = track->lyrics == LyricsKind::Synced;

    Json lines = Json::array();
    // The first line starts between 4.0 and 10.0 seconds in.
    double time = 4.0 + static_cast<double>(random.between(0, 60)) / 10.0;
    const int count = static_cast<int>(random.between(10, 18));
    // No line starts in the last three seconds. A very short track may end the loop at once and be
    // reported as found with an empty list.
    for (int i = 0; i < count && time < track->durationSec - 3; ++i) {
        const auto index = static_cast<std::size_t>(random.between(0, static_cast<std::int64_t>(pool) - 1));
        Json line;
        // Plain lyrics leave the time out, but the clock still runs for them and limits how many
        // lines fit.
        if (synced)
            line["time"] = std::round(time * 100.0) / 100.0;
        line["text"] = russian ? kRussianLines[index] : kLatinLines[index];
        lines.push_back(std::move(line));
        time += 3.0 + static_cast<double>(random.between(0, 45)) / 10.0;
    }
    return Json{{"found", true}, {"synced", synced}, {"lines", std::move(lines)}};
}

} // namespace devservice
