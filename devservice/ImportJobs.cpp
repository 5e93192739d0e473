/*
 * Simulates a timed import without a background worker: a job is one row holding a start time and
 * a digest, and its progress is worked out from the clock on each request. The start call writes
 * the row, status turns elapsed time into a stage, and _planOf derives the same totals from the
 * digest on every call. Saving the likes happens lazily, either when status first sees a finished
 * job or when applyFinished sweeps the listener's due jobs. Both take the database lock and then
 * call _applyLocked, which expects it to be held already.
 */
#include "ImportJobs.h"

#include "ApiError.h"
#include "Random.h"

#include <algorithm>

namespace devservice {

namespace {
// Stage boundaries in steps: reading [0, 1), metadata [1, 2), matching [2, 4), saving [4, 5), done.
constexpr int kMatchingStart = 2;
constexpr int kSavingStart = 4;
// Both status and applyFinished use this boundary, so the two paths agree on when a job is done.
constexpr int kDoneAt = 5;
} // namespace

// Totals are recomputed rather than stored, so the order of the random draws is part of the
// result: swapping them would change the numbers of a job already under way.
ImportJobs::Plan ImportJobs::_planOf(std::string_view tokenHash) const
{
    SeededRandom random(stableHash(tokenHash));
    Plan plan;
    plan.total = static_cast<int>(random.between(20, 120));
    const auto found = static_cast<int>(plan.total * (0.55 + 0.35 * random.unit()));
    // The catalogue size is a cap because _applyLocked draws tracks without putting them back and
    // could not deliver more matches than there are tracks.
    plan.matched = std::min({found, plan.total, static_cast<int>(_catalogue.tracks().size())});
    return plan;
}

Json ImportJobs::start(std::int64_t userId, const Json& body)
{
    // A missing, null or blank token ends up as "" and gets the same 400.
    const std::string token = trimmed(text(body, "token"));
    if (token.empty())
        throw ApiError(400, "Нужен токен Яндекс Музыки");
    if (token.size() > 4096)
        throw ApiError(400, "Слишком длинный токен");
    // The token itself is never stored; its digest keeps the job's outcome tied to it. Whether it
    // fails is decided here, from the token's own text.
    const std::string tokenHash =
        (asciiLower(token).find("error") != std::string::npos ? "fail:" : "ok:") + sha256Hex(token);
    const std::string jobId = secureRandomHex(8);
    auto lock = _db.lock();
    _db.prepare("INSERT INTO import_jobs (id, user_id, token_hash, started_ms) VALUES (?, ?, ?, ?)")
        .bind(jobId, userId, tokenHash, nowMs())
        .run();
    return Json{{"ok", true}, {"job", jobId}};
}

Json ImportJobs::status(std::int64_t userId, std::string_view jobId)
{
    auto lock = _db.lock();
    Statement select =
        _db.prepare("SELECT token_hash, started_ms, applied FROM import_jobs WHERE id = ? AND user_id = ?");
    select.bind(jobId, userId);
    if (!select.step())
        throw ApiError(404, "Задача импорта не найдена");
    const std::string tokenHash = select.text(0);
    // Elapsed time in units of one step, fractions kept. With a step of 2000 ms, a job started
    // 5000 ms ago is at 2.5 steps: in matching, with progress (2.5 - 2) / 2 = 0.25, so a plan of
    // 80 tracks shows 20 done.
    const double steps =
        static_cast<double>(nowMs() - select.integer(1)) / static_cast<double>(_step.count());
    const bool applied = select.integer(2) != 0;
    const bool fails = tokenHash.starts_with("fail:");
    const Plan plan = _planOf(tokenHash);

    // Tested before the stages, so a failing job reports "reading" during the first step and the
    // error from then on.
    if (fails && steps >= 1)
        return Json{{"state", "error"},
                    {"total", 0},
                    {"done", 0},
                    {"matched", 0},
                    {"error", "Яндекс Музыка не приняла токен: войдите заново"}};
    if (steps < 1)
        return Json{{"state", "reading"}, {"total", 0}, {"done", 0}, {"matched", 0}};
    if (steps < kMatchingStart)
        return Json{{"state", "metadata"}, {"total", plan.total}, {"done", 0}, {"matched", 0}};
    if (steps < kSavingStart) {
        const double progress = (steps - kMatchingStart) / (kSavingStart - kMatchingStart);
        const auto done = static_cast<int>(plan.total * progress);
        const auto matched = static_cast<int>(plan.matched * progress);
        return Json{{"state", "matching"}, {"total", plan.total}, {"done", done}, {"matched", matched}};
    }
    if (steps < kDoneAt)
        return Json{
            {"state", "saving"}, {"total", plan.total}, {"done", plan.total}, {"matched", plan.matched}};
    if (!applied)
        _applyLocked(jobId, userId, tokenHash);
    return Json{{"state", "done"}, {"total", plan.total}, {"done", plan.total}, {"matched", plan.matched}};
}

void ImportJobs::_applyLocked(std::string_view jobId, std::int64_t userId, std::string_view tokenHash)
{
    const Plan plan = _planOf(tokenHash);
    std::vector<const CatalogueTrack*> pool;
    for (const auto& track : _catalogue.tracks())
        pool.push_back(&track);
    // The changed seed gives the picks a sequence of their own, apart from the draws _planOf makes
    // with the plain hash.
    SeededRandom random(stableHash(tokenHash) ^ 0x5EED);
    // The likes and the applied flag are committed together, so a job is not marked as saved
    // without its likes.
    Database::Transaction transaction(_db);
    for (int i = 0; i < plan.matched && !pool.empty(); ++i) {
        const auto index =
            static_cast<std::size_t>(random.between(0, static_cast<std::int64_t>(pool.size()) - 1));
        _favorites.addLocked(userId, pool[index]->toJson());
        // Removing the pick keeps one job from drawing the same track twice.
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
    }
    _db.prepare("UPDATE import_jobs SET applied = 1 WHERE id = ?").bind(jobId).run();
    transaction.commit();
}

void ImportJobs::applyFinished(std::int64_t userId)
{
    auto lock = _db.lock();
    Statement select = _db.prepare(
        "SELECT id, token_hash FROM import_jobs WHERE user_id = ? AND applied = 0 AND started_ms <= ?");
    // The same test as steps >= kDoneAt in status, solved for the start time: with a 2000 ms step,
    // jobs started at least 10000 ms ago are due.
    select.bind(userId, nowMs() - kDoneAt * _step.count());
    // The rows are collected first because the loop below updates the table this select is
    // reading.
    std::vector<std::pair<std::string, std::string>> due;
    while (select.step())
        due.emplace_back(select.text(0), select.text(1));
    for (const auto& [jobId, tokenHash] : due) {
        // Marking a failed job as applied keeps later sweeps from selecting it again.
        if (tokenHash.starts_with("fail:"))
            _db.prepare("UPDATE import_jobs SET applied = 1 WHERE id = ?")
                .bind(jobId)
                .run(); // nothing to save
        else
            _applyLocked(jobId, userId, tokenHash);
    }
}

} // namespace devservice
