/*
 * Sharing turns the client's track into the normalised form and stores it only if the catalogue
 * lacks its id; finding asks the catalogue first and the table second, so a catalogue entry wins
 * over a stored row.
 */
#include "SharedTracks.h"

#include "ApiError.h"
#include "TrackJson.h"

namespace devservice {

Json SharedTracks::share(const Json& body)
{
    const auto it = body.find("track");
    if (it == body.end())
        throw ApiError(400, "Нужен трек");
    const Json track = normalisedTrack(*it, _catalogue);
    const std::string id = track["id"].get<std::string>();
    // The id returned is the normalised text, so a numeric 42 is stored and looked up as "42".
    if (!_catalogue.byId(id)) {
        auto lock = _db.lock();
        // The first share of an id stands: a later one cannot rewrite what its link shows.
        _db.prepare("INSERT OR IGNORE INTO shared_tracks (id, track_json) VALUES (?, ?)")
            .bind(id, track.dump())
            .run();
    }
    return Json{{"id", id}};
}

Json SharedTracks::find(std::string_view id)
{
    if (const CatalogueTrack* known = _catalogue.byId(id))
        return Json{{"track", known->toJson()}};
    auto lock = _db.lock();
    Statement select = _db.prepare("SELECT track_json FROM shared_tracks WHERE id = ?");
    select.bind(id);
    if (!select.step())
        return Json{{"track", nullptr}};
    return Json{{"track", Json::parse(select.text(0))}};
}

} // namespace devservice
