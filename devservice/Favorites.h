#pragma once

#include "Catalogue.h"
#include "Database.h"

#include <map>
#include <vector>

namespace devservice {

// Each listener's liked tracks, newest like first.
class Favorites
{
public:
    Favorites(Database& db, const Catalogue& catalogue) : _db(db), _catalogue(catalogue) {}

    Json list(std::int64_t userId);
    // {"track": ...} → {"liked": the state after the toggle}
    Json toggle(std::int64_t userId, const Json& body);

    // The caller holds the database lock for these.
    void addLocked(std::int64_t userId, const Json& track); // no change when already liked
    std::map<std::string, int> likedArtistsLocked(std::int64_t userId);
    std::vector<std::string> likedIdsLocked(std::int64_t userId);

private:
    Database& _db;
    const Catalogue& _catalogue;
};

} // namespace devservice
