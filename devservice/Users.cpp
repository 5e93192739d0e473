/*
 * Lookups that turn user rows into the JSON of the answers, plus the rule for names. The two JSON
 * builders read columns by position, so a change to a SELECT list must be matched in the indexes
 * below it. They differ on a missing user: one throws, the other returns blanks.
 */
#include "Users.h"

#include "ApiError.h"

namespace devservice {

std::string mediaPath(const std::string& mediaId)
{
    // Keeps a user without an image from getting a bare "/media/" as the address.
    return mediaId.empty() ? std::string() : "/media/" + mediaId;
}

Json ownUserJson(Database& db, std::int64_t userId)
{
    Statement select = db.prepare("SELECT username, display_name, avatar_media, banner_media, bio, email, "
                                  "private FROM users WHERE id = ?");
    select.bind(userId);
    // An id without a row is answered like a missing sign-in.
    if (!select.step())
        throw ApiError(401, "Войдите в аккаунт");
    return Json{{"username", select.text(0)},
                {"display_name", select.text(1)},
                {"avatar_url", mediaPath(select.text(2))},
                {"banner_url", mediaPath(select.text(3))},
                {"bio", select.text(4)},
                {"email", select.text(5)},
                {"private", select.integer(6) != 0}};
}

Json userSummaryJson(Database& db, std::int64_t userId)
{
    Statement select = db.prepare("SELECT username, display_name, avatar_media FROM users WHERE id = ?");
    select.bind(userId);
    // A missing user does not fail the answer that the summary is part of.
    if (!select.step())
        return Json{{"username", ""}, {"display_name", ""}, {"avatar_url", ""}};
    return Json{{"username", select.text(0)},
                {"display_name", select.text(1)},
                {"avatar_url", mediaPath(select.text(2))}};
}

std::optional<std::int64_t> userIdByName(Database& db, std::string_view username)
{
    // SQLite's NOCASE folds ASCII letters only, which covers the letters isValidUsername admits.
    Statement select = db.prepare("SELECT id FROM users WHERE username = ? COLLATE NOCASE");
    select.bind(username);
    return select.step() ? std::optional(select.integer(0)) : std::nullopt;
}

bool isValidUsername(std::string_view username)
{
    // The size is in bytes, which equals characters for the names that pass the loop below.
    if (username.size() < 3 || username.size() > 32)
        return false;
    for (const char c : username) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace devservice
