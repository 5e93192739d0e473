#pragma once

#include "Catalogue.h"
#include "Database.h"
#include "Favorites.h"

#include <atomic>
#include <optional>

namespace devservice {

// The personal wave: a draw from the catalogue that leans towards the artists a listener liked and
// away from tracks already liked. A listener's wave stays the same until refreshed; guests get a
// fixed one, and a fresh one on each refresh.
class Wave
{
public:
    Wave(Database& db, const Catalogue& catalogue, Favorites& favorites)
        : _db(db), _catalogue(catalogue), _favorites(favorites)
    {
    }

    // {"tracks": [...]}
    Json tracks(std::optional<std::int64_t> userId, bool refresh);

    static constexpr std::size_t kLength = 25;

private:
    Database& _db;
    const Catalogue& _catalogue;
    Favorites& _favorites;
    std::atomic<std::uint64_t> _guestRound{0};
};

} // namespace devservice
