/*
 * Derives a seed from the listener and a round number, so the same round repeats the same seed,
 * and lets the catalogue draw with it; refreshing moves the round on.
 */
#include "Wave.h"

#include "Random.h"

namespace devservice {

Json Wave::tracks(std::optional<std::int64_t> userId, bool refresh)
{
    std::map<std::string, int> artists;
    std::vector<std::string> liked;
    std::uint64_t seed = 0;
    if (userId) {
        // Held across the Locked calls below and released before the catalogue draws.
        auto lock = _db.lock();
        // Raised before it is read: a refresh at round 3 seeds with 4.
        if (refresh)
            _db.prepare("UPDATE users SET wave_round = wave_round + 1 WHERE id = ?").bind(*userId).run();
        Statement round = _db.prepare("SELECT wave_round FROM users WHERE id = ?");
        round.bind(*userId);
        const std::int64_t value = round.step() ? round.integer(0) : 0;
        seed = stableHash("wave:" + std::to_string(*userId) + ":" + std::to_string(value));
        artists = _favorites.likedArtistsLocked(*userId);
        liked = _favorites.likedIdsLocked(*userId);
    } else {
        // Guests share one counter, held in memory; without a refresh they use round 0.
        seed = stableHash("wave:guest:" + std::to_string(refresh ? ++_guestRound : 0));
    }
    Json list = Json::array();
    for (const CatalogueTrack* track : _catalogue.wave(artists, liked, seed, kLength))
        list.push_back(track->toJson());
    return Json{{"tracks", std::move(list)}};
}

} // namespace devservice
