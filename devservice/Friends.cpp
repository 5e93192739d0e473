/*
 * Manages friendships, stored as two mirrored rows, and requests, stored as one row from sender to
 * receiver. The public methods take the database lock and the private helpers rely on it. Those
 * that change something resolve the other user through _other() and write inside a transaction, so
 * an exception before commit() undoes the work.
 */
#include "Friends.h"

#include "ApiError.h"
#include "Users.h"

namespace devservice {

namespace {
// Expects a statement that is already bound and has a user id in column 0; the list keeps that
// statement's row order.
Json summaries(Database& db, Statement& ids)
{
    Json list = Json::array();
    while (ids.step())
        list.push_back(userSummaryJson(db, ids.integer(0)));
    return list;
}
} // namespace

Json Friends::list(std::int64_t userId)
{
    auto lock = _db.lock();
    // The id breaks ties between equal times, which keeps the order stable from call to call.
    Statement friends =
        _db.prepare("SELECT friend_id FROM friends WHERE user_id = ? ORDER BY since_ms, friend_id");
    friends.bind(userId);
    Statement incoming =
        _db.prepare("SELECT from_id FROM friend_requests WHERE to_id = ? ORDER BY created_ms, from_id");
    incoming.bind(userId);
    Statement outgoing =
        _db.prepare("SELECT to_id FROM friend_requests WHERE from_id = ? ORDER BY created_ms, to_id");
    outgoing.bind(userId);
    Json answer;
    answer["friends"] = summaries(_db, friends);
    answer["incoming"] = summaries(_db, incoming);
    answer["outgoing"] = summaries(_db, outgoing);
    return answer;
}

std::int64_t Friends::_other(std::int64_t userId, const Json& body)
{
    const std::string username = trimmed(text(body, "username"));
    if (username.empty())
        throw ApiError(400, "Укажите юзернейм");
    const std::optional<std::int64_t> other = userIdByName(_db, username);
    if (!other)
        throw ApiError(404, "Пользователь не найден");
    // Comparing ids instead of names catches the user's own account however the name was typed.
    if (*other == userId)
        throw ApiError(400, "Нельзя добавить в друзья самого себя");
    return *other;
}

// One direction is enough to check, because _befriend() writes both rows and remove() deletes
// both.
bool Friends::_areFriends(std::int64_t a, std::int64_t b)
{
    Statement select = _db.prepare("SELECT 1 FROM friends WHERE user_id = ? AND friend_id = ?");
    select.bind(a, b);
    return select.step();
}

// Clears pending requests in both directions, then writes the pair: for users 3 and 7 the rows are
// (3, 7) and (7, 3) with the same time. The caller must have a transaction open, or a failure
// could leave half of this done.
void Friends::_befriend(std::int64_t a, std::int64_t b)
{
    const std::int64_t now = nowMs();
    _db.prepare(
           "DELETE FROM friend_requests WHERE (from_id = ?1 AND to_id = ?2) OR (from_id = ?2 AND to_id = ?1)")
        .bind(a, b)
        .run();
    _db.prepare(
           "INSERT OR IGNORE INTO friends (user_id, friend_id, since_ms) VALUES (?1, ?2, ?3), (?2, ?1, ?3)")
        .bind(a, b, now)
        .run();
}

Json Friends::request(std::int64_t userId, const Json& body)
{
    auto lock = _db.lock();
    const std::int64_t other = _other(userId, body);
    if (_areFriends(userId, other))
        throw ApiError(409, "Вы уже друзья");
    Statement theirs = _db.prepare("SELECT 1 FROM friend_requests WHERE from_id = ? AND to_id = ?");
    theirs.bind(other, userId);
    // Declared after the lock, so on an exception the rollback runs before the mutex is released.
    Database::Transaction transaction(_db);
    // Crossing requests count as consent: if 7 has already asked 3, a request from 3 to 7 makes
    // them friends at once.
    if (theirs.step()) {
        _befriend(userId, other);
        transaction.commit();
        return Json{{"ok", true}, {"status", "friends"}};
    }
    _db.prepare("INSERT OR IGNORE INTO friend_requests (from_id, to_id, created_ms) VALUES (?, ?, ?)")
        .bind(userId, other, nowMs())
        .run();
    // No changed row means the same request was already there, because (from_id, to_id) is the
    // primary key.
    if (_db.changes() == 0)
        throw ApiError(409, "Заявка уже отправлена");
    transaction.commit();
    return Json{{"ok", true}, {"status", "requested"}};
}

Json Friends::respond(std::int64_t userId, const Json& body)
{
    // A missing answer is refused and not taken as a decline, which would delete the request.
    const std::optional<bool> accept = optionalBool(body, "accept");
    if (!accept)
        throw ApiError(400, "Поле «accept» должно быть true или false");
    auto lock = _db.lock();
    const std::int64_t other = _other(userId, body);
    Statement theirs = _db.prepare("SELECT 1 FROM friend_requests WHERE from_id = ? AND to_id = ?");
    // The other user is bound as the sender, so nobody can accept a request they sent themselves.
    theirs.bind(other, userId);
    if (!theirs.step())
        throw ApiError(404, "Заявки от этого пользователя нет");
    Database::Transaction transaction(_db);
    if (*accept)
        _befriend(userId, other);
    else
        _db.prepare("DELETE FROM friend_requests WHERE from_id = ? AND to_id = ?").bind(other, userId).run();
    transaction.commit();
    return Json{{"ok", true}};
}

Json Friends::remove(std::int64_t userId, const Json& body)
{
    auto lock = _db.lock();
    const std::int64_t other = _other(userId, body);
    Database::Transaction transaction(_db);
    _db.prepare(
           "DELETE FROM friends WHERE (user_id = ?1 AND friend_id = ?2) OR (user_id = ?2 AND friend_id = ?1)")
        .bind(userId, other)
        .run();
    // Saved now because the next delete overwrites the count. Ending a friendship gives 2, and
    // withdrawing a sent request gives 1. A request received from the other user is not touched
    // here; respond() handles those.
    int removed = _db.changes();
    _db.prepare("DELETE FROM friend_requests WHERE from_id = ? AND to_id = ?").bind(userId, other).run();
    removed += _db.changes();
    if (removed == 0)
        throw ApiError(404, "Этого пользователя нет ни в друзьях, ни в заявках");
    transaction.commit();
    return Json{{"ok", true}};
}

} // namespace devservice
