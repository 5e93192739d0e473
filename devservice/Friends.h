#pragma once

#include "Database.h"
#include "JsonInput.h"

namespace devservice {

// Friendships and friend requests. A request to someone who already asked you makes you friends.
class Friends
{
public:
    explicit Friends(Database& db) : _db(db) {}

    // {"friends", "incoming", "outgoing"}: user summaries
    Json list(std::int64_t userId);
    Json request(std::int64_t userId, const Json& body);
    Json respond(std::int64_t userId, const Json& body);
    // Ends a friendship or withdraws one's own pending request.
    Json remove(std::int64_t userId, const Json& body);

private:
    std::int64_t _other(std::int64_t userId, const Json& body); // the caller holds the lock
    void _befriend(std::int64_t a, std::int64_t b);
    bool _areFriends(std::int64_t a, std::int64_t b);

    Database& _db;
};

} // namespace devservice
