/*
 * Stores each like as a row holding the whole track as JSON, so list() can answer from the table
 * alone. list() and toggle() take the database lock themselves, while the Locked methods rely on
 * the caller's, since the mutex can't be locked twice by one thread.
 */
#include "Favorites.h"

#include "ApiError.h"
#include "TrackJson.h"

namespace devservice {

Json Favorites::list(std::int64_t userId)
{
    auto lock = _db.lock();
    Statement select =
        _db.prepare("SELECT track_json FROM favorites WHERE user_id = ? ORDER BY liked_seq DESC");
    select.bind(userId);
    Json tracks = Json::array();
    while (select.step())
        tracks.push_back(Json::parse(select.text(0)));
    return Json{{"favorites", std::move(tracks)}};
}

Json Favorites::toggle(std::int64_t userId, const Json& body)
{
    const auto it = body.find("track");
    if (it == body.end())
        throw ApiError(400, "Нужен трек");
    const Json track = normalisedTrack(*it, _catalogue);
    const std::string id = track["id"].get<std::string>();
    auto lock = _db.lock();
    // The delete doubles as the test: one removed row means the track was liked, and none means it
    // has to be added. Both steps run under one lock, so no other toggle comes between them.
    _db.prepare("DELETE FROM favorites WHERE user_id = ? AND track_id = ?").bind(userId, id).run();
    if (_db.changes() > 0)
        return Json{{"liked", false}};
    addLocked(userId, track);
    return Json{{"liked", true}};
}

void Favorites::addLocked(std::int64_t userId, const Json& track)
{
    // The new number is one above the listener's highest: after 1, 2 and 5 comes 6, and COALESCE
    // makes the first like 1. A repeated like is ignored and keeps its old place.
    _db.prepare("INSERT OR IGNORE INTO favorites (user_id, track_id, artist, track_json, liked_seq) "
                "VALUES (?1, ?2, ?3, ?4, (SELECT COALESCE(MAX(liked_seq), 0) + 1 FROM favorites WHERE "
                "user_id = ?1))")
        .bind(userId, track["id"].get<std::string>(), track["artist"].get<std::string>(), track.dump())
        .run();
}

std::map<std::string, int> Favorites::likedArtistsLocked(std::int64_t userId)
{
    // Grouping is by exact spelling, so names that differ in case are counted separately.
    Statement select =
        _db.prepare("SELECT artist, COUNT(*) FROM favorites WHERE user_id = ? GROUP BY artist");
    select.bind(userId);
    std::map<std::string, int> artists;
    while (select.step())
        artists[select.text(0)] = static_cast<int>(select.integer(1));
    return artists;
}

std::vector<std::string> Favorites::likedIdsLocked(std::int64_t userId)
{
    Statement select = _db.prepare("SELECT track_id FROM favorites WHERE user_id = ?");
    select.bind(userId);
    std::vector<std::string> ids;
    while (select.step())
        ids.push_back(select.text(0));
    return ids;
}

} // namespace devservice
