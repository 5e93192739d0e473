#pragma once

#include "Database.h"
#include "JsonInput.h"

#include <optional>

namespace devservice {

// Reading users as the answers show them. The caller holds the database lock.

// {"username", "display_name", "avatar_url", "banner_url", "bio", "email", "private"}
Json ownUserJson(Database& db, std::int64_t userId);
// {"username", "display_name", "avatar_url"}
Json userSummaryJson(Database& db, std::int64_t userId);
// The id of the user with that name (without case), if any.
std::optional<std::int64_t> userIdByName(Database& db, std::string_view username);
// A stored image's service path, "" for none.
std::string mediaPath(const std::string& mediaId);

// Whether the name is 3 to 32 Latin letters, digits or underscores.
bool isValidUsername(std::string_view username);

} // namespace devservice
