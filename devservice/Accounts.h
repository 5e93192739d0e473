#pragma once

#include "AttemptThrottle.h"
#include "Database.h"
#include "DevMailbox.h"
#include "JsonInput.h"

#include <chrono>
#include <optional>
#include <string>

namespace devservice {

// An answer that also opens a session: the caller sets the cookie from `sessionToken`.
struct SignedIn
{
    Json answer;
    std::string sessionToken;
};

// Accounts, e-mail codes and sessions.
//
// Passwords are kept as libsodium Argon2id hashes; session tokens and codes only as SHA-256 digests,
// so the database holds nothing that signs anyone in. An account registered with an e-mail address
// signs in once its six-digit code is confirmed; one registered without an address can sign in at
// once (there is nothing to confirm). An unconfirmed account can be registered anew under the same
// name, so that a listener who changes the address on the code step is not locked out of the name.
class Accounts
{
public:
    Accounts(Database& db, DevMailbox& mailbox, AttemptThrottle& throttle, std::chrono::seconds codeLifetime);

    Json registerUser(const Json& body);
    // Sign-in and code attempts are throttled per account and per client address.
    SignedIn verify(const Json& body, const std::string& address);
    Json resend(const Json& body);
    SignedIn login(const Json& body, const std::string& address);
    // The signed-in user of a session token, if the session exists and has not expired.
    std::optional<std::int64_t> userOf(std::string_view sessionToken);
    void logout(std::string_view sessionToken);
    Json me(std::optional<std::int64_t> userId);
    Json changeUsername(std::int64_t userId, const Json& body);

    static constexpr std::chrono::hours kSessionLifetime{24 * 30};
    static constexpr int kMaxCodeAttempts = 5;

private:
    std::string _newCodeFor(std::int64_t userId); // the caller holds the lock
    std::string _newSession(std::int64_t userId); // the caller holds the lock

    Database& _db;
    DevMailbox& _mailbox;
    AttemptThrottle& _throttle;
    std::chrono::seconds _codeLifetime;
    std::string _decoyHash; // checked against when the user is unknown, so both cases take as long
};

} // namespace devservice
