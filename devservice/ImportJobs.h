#pragma once

#include "Catalogue.h"
#include "Database.h"
#include "Favorites.h"

#include <chrono>

namespace devservice {

// Imports of likes by an access token, simulated: a job moves through "reading", "metadata",
// "matching" (two stages long, "done" growing) and "saving" to "done", one stage per step time,
// with totals that depend on the token alone. A token that contains "error" fails after reading.
// The matched tracks are added to the listener's favourites once the job is done.
class ImportJobs
{
public:
    ImportJobs(Database& db, const Catalogue& catalogue, Favorites& favorites, std::chrono::milliseconds step)
        : _db(db), _catalogue(catalogue), _favorites(favorites), _step(step)
    {
    }

    // {"token"} → {"ok": true, "job"}
    Json start(std::int64_t userId, const Json& body);
    // {"state", "total", "done", "matched"} (and "error" for a failed job)
    Json status(std::int64_t userId, std::string_view jobId);
    // Saves the likes of the listener's finished jobs that were not saved yet.
    void applyFinished(std::int64_t userId);

private:
    struct Plan
    {
        bool fails = false;
        int total = 0;
        int matched = 0;
    };
    Plan _planOf(std::string_view tokenHash) const;
    void _applyLocked(std::string_view jobId, std::int64_t userId, std::string_view tokenHash);

    Database& _db;
    const Catalogue& _catalogue;
    Favorites& _favorites;
    std::chrono::milliseconds _step;
};

} // namespace devservice
