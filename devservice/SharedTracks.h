#pragma once

#include "Catalogue.h"
#include "Database.h"

namespace devservice {

// Tracks by id: the catalogue's, and the ones listeners shared that the catalogue does not hold
// (kept so that a shared link finds its track later).
class SharedTracks
{
public:
    SharedTracks(Database& db, const Catalogue& catalogue) : _db(db), _catalogue(catalogue) {}

    // POST /api/track: {"track": ...} → {"id": ...}
    Json share(const Json& body);
    // GET /api/track?id= → {"track": track or null}
    Json find(std::string_view id);

private:
    Database& _db;
    const Catalogue& _catalogue;
};

} // namespace devservice
