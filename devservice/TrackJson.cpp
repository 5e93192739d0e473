/*
 * Turns an untrusted JSON value into a track record. The id is settled first, because a catalogue
 * hit ends the work there; otherwise each member is checked and copied in turn, and the first one
 * of a wrong type throws. Members not named here are dropped.
 */
#include "TrackJson.h"

#include "ApiError.h"

#include <cmath>

namespace devservice {

namespace {
const char* const kNoTrack = "Некорректный трек";

std::string idText(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer() || value.is_number_unsigned())
        return value.dump();
    if (value.is_number_float()) {
        // A whole number written as a float gets the same id as its integer form: 42.0 becomes
        // "42", while 42.5 keeps its JSON text. The 1e15 bound keeps the cast within range.
        const double number = value.get<double>();
        return number == std::floor(number) && std::abs(number) < 1e15
                   ? std::to_string(static_cast<long long>(number))
                   : value.dump();
    }
    return value.dump(); // booleans, arrays and objects as their JSON text
}

// The text member, or nullopt when missing or null; anything else is no track.
std::optional<std::string> textOf(const Json& track, const char* name)
{
    const auto it = track.find(name);
    if (it == track.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string() || it->get_ref<const std::string&>().size() > 4096)
        throw ApiError(400, kNoTrack);
    return it->get<std::string>();
}
} // namespace

Json normalisedTrack(const Json& value, const Catalogue& catalogue)
{
    if (!value.is_object())
        throw ApiError(400, kNoTrack);
    std::string id;
    // "key" is consulted only when "id" is missing or null; an empty "id" does not fall back to it
    // and is refused below.
    if (const auto it = value.find("id"); it != value.end() && !it->is_null())
        id = idText(*it);
    else if (const auto key = value.find("key"); key != value.end() && !key->is_null())
        id = idText(*key);
    if (id.empty() || id.size() > 512)
        throw ApiError(400, "У трека нет id");
    // The client's other members are not even checked here, so a malformed title does no harm to a
    // known id.
    if (const CatalogueTrack* known = catalogue.byId(id))
        return known->toJson();

    Json track;
    track["id"] = id;
    // The default replaces a missing or null title only; an empty string sent by the client stays
    // empty.
    track["title"] = textOf(value, "title").value_or("Без названия");
    track["artist"] = textOf(value, "artist").value_or("");
    const auto cover = textOf(value, "cover");
    track["cover"] = cover ? Json(*cover) : Json(nullptr);
    track["url"] = textOf(value, "url").value_or("");
    const auto duration = textOf(value, "duration");
    track["duration"] = duration ? Json(*duration) : Json(nullptr);
    std::int64_t seconds = 0;
    if (const auto it = value.find("duration_sec"); it != value.end() && !it->is_null()) {
        if (!it->is_number())
            throw ApiError(400, kNoTrack);
        const double number = it->get<double>();
        // Checked before the cast, since converting a double that does not fit the integer is
        // undefined. The fraction is then cut towards zero: 215.9 gives 215.
        if (!std::isfinite(number) || std::abs(number) > 1e9)
            throw ApiError(400, kNoTrack);
        seconds = static_cast<std::int64_t>(std::trunc(number));
    }
    track["duration_sec"] = seconds;
    track["source"] = textOf(value, "source").value_or("hitmo");
    // Unlike the members above, an absent count adds no member at all, and a float such as 5.0 is
    // refused.
    if (const auto it = value.find("plays"); it != value.end() && !it->is_null()) {
        if (!it->is_number_integer() && !it->is_number_unsigned())
            throw ApiError(400, kNoTrack);
        track["plays"] = *it;
    }
    return track;
}

} // namespace devservice
