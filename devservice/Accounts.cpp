/*
 * Turns account requests into rows of the users, codes and sessions tables. Input is checked
 * before the database lock is taken, and a refusal leaves as an ApiError. Registration with an
 * address stores a code and mails it; verify() trades that code for a confirmed account and a
 * session, while login() trades a password for a session. The caller gets the plain token or code
 * once, and later lookups hash what the client sends and compare digests. Password hashing is
 * slow, so it is done while the lock is not held.
 */
#include "Accounts.h"

#include "ApiError.h"
#include "Random.h"
#include "Users.h"

#include <sodium.h>

#include <algorithm>
#include <regex>

namespace devservice {

namespace {
const char* const kWrongCredentials = "Неверное имя пользователя или пароль";

std::string hashPassword(const std::string& password)
{
    // libsodium writes a zero-terminated string that carries the salt and cost settings along with
    // the hash, so one column is enough to verify it later. The call fails when it cannot get the
    // memory it needs, hence the 503 rather than a complaint about the password.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw ApiError(503, "Сервер перегружен, попробуйте ещё раз");
    return hash;
}

bool passwordMatches(const std::string& hash, const std::string& password)
{
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string normalisedEmail(const Json& body)
{
    // The address columns are compared with a plain "=", so registration and lookups must fold the
    // address in the same way or an account would not be found again.
    return asciiLower(trimmed(text(body, "email")));
}

void checkEmail(const std::string& email)
{
    static const std::regex pattern(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
    if (email.size() > 254 || !std::regex_match(email, pattern))
        throw ApiError(400, "Некорректный адрес почты");
}

void checkPassword(const std::string& password)
{
    if (characterCount(password) < 4)
        throw ApiError(400, "Пароль должен быть не короче 4 символов");
    // This limit is in bytes, unlike the one above: 1024 bytes hold 1024 Latin letters but only
    // 512 Cyrillic ones in UTF-8.
    if (password.size() > 1024)
        throw ApiError(400, "Слишком длинный пароль");
}

void checkUsername(const std::string& username)
{
    if (!isValidUsername(username))
        throw ApiError(400, "Юзернейм: латиница, цифры и _, от 3 до 32 символов");
}

// The throttle's key of an account: the user when the name or address names one, else what was typed
// (so that guessing at unknown names is counted too).
std::string accountKey(std::optional<std::int64_t> userId, const std::string& typed)
{
    // User 42 becomes "#42" whether the name or the e-mail address was typed, so attempts made
    // both ways add up under one key.
    return userId ? "#" + std::to_string(*userId) : typed;
}

std::string checkedDisplayName(const Json& body)
{
    std::string name = trimmed(text(body, "display_name"));
    // There is no lower limit: an empty display name is accepted.
    if (characterCount(name) > 64)
        throw ApiError(400, "Имя не длиннее 64 символов");
    return name;
}
} // namespace

// Hashes a random password once at start-up, at the same cost as real ones, for login() to check
// unknown names against. A failure to hash throws out of the constructor.
Accounts::Accounts(Database& db, DevMailbox& mailbox, AttemptThrottle& throttle,
                   std::chrono::seconds codeLifetime)
    : _db(db), _mailbox(mailbox), _throttle(throttle), _codeLifetime(codeLifetime),
      _decoyHash(hashPassword(secureRandomHex(16)))
{
}

std::string Accounts::_newCodeFor(std::int64_t userId)
{
    const std::string code = secureDigits6();
    const std::int64_t expires =
        nowMs() + std::chrono::duration_cast<std::chrono::milliseconds>(_codeLifetime).count();
    // A user has at most one code. Asking again overwrites the old digest, so the earlier code
    // stops working, and the expiry and the attempt count start afresh.
    _db.prepare("INSERT INTO codes (user_id, code_hash, expires_ms, attempts) VALUES (?, ?, ?, 0) "
                "ON CONFLICT (user_id) DO UPDATE SET code_hash = excluded.code_hash, "
                "expires_ms = excluded.expires_ms, attempts = 0")
        .bind(userId, sha256Hex(code), expires)
        .run();
    return code;
}

std::string Accounts::_newSession(std::int64_t userId)
{
    // Only the digest is stored, so the token returned here cannot be read back later; userOf()
    // and logout() find the row by hashing the token again.
    const std::string token = secureRandomHex(16);
    _db.prepare("INSERT INTO sessions (token_hash, user_id, created_ms) VALUES (?, ?, ?)")
        .bind(sha256Hex(token), userId, nowMs())
        .run();
    return token;
}

Json Accounts::registerUser(const Json& body)
{
    const std::string username = trimmed(text(body, "username"));
    const std::string password = text(body, "password");
    const std::string email = normalisedEmail(body);
    const std::string displayName = checkedDisplayName(body);
    checkUsername(username);
    checkPassword(password);
    if (!email.empty())
        checkEmail(email);
    const std::string hash = hashPassword(password); // slow: outside the lock

    // Held from the first look-up to the last write, so two registrations cannot both find the
    // same name or address free.
    auto lock = _db.lock();
    Database::Transaction transaction(_db);
    // The id of an unconfirmed account that already has this name. Its row is updated instead of a
    // second one being inserted; a confirmed holder ends the request with 409.
    std::optional<std::int64_t> replaced;
    {
        Statement byName = _db.prepare("SELECT id, verified FROM users WHERE username = ? COLLATE NOCASE");
        byName.bind(username);
        if (byName.step()) {
            if (byName.integer(1) != 0)
                throw ApiError(409, "Это имя пользователя уже занято");
            replaced = byName.integer(0);
        }
    }
    if (!email.empty()) {
        Statement byEmail = _db.prepare("SELECT id, verified FROM users WHERE email = ?");
        byEmail.bind(email);
        // The address may belong to the very account being replaced, as when someone registers
        // again with the same name and address; that is no conflict. Without a replaced account,
        // -1 stands for "no id".
        if (byEmail.step() && byEmail.integer(0) != replaced.value_or(-1)) {
            if (byEmail.integer(1) != 0)
                throw ApiError(409, "Эта почта уже используется");
            // An unconfirmed account gives its address up to the new registration.
            _db.prepare("DELETE FROM users WHERE id = ?").bind(byEmail.integer(0)).run();
        }
    }
    // With no address there is nowhere to send a code, so none is made or mailed.
    const bool confirmed = email.empty();
    std::int64_t userId = 0;
    if (replaced) {
        _db.prepare(
               "UPDATE users SET username = ?, email = ?, password_hash = ?, display_name = ? WHERE id = ?")
            .bind(username, email, hash, displayName, *replaced)
            .run();
        userId = *replaced;
    } else {
        _db.prepare("INSERT INTO users (username, email, password_hash, display_name, verified, created_ms) "
                    "VALUES (?, ?, ?, ?, ?, ?)")
            .bind(username, email, hash, displayName, confirmed, nowMs())
            .run();
        userId = _db.lastInsertId();
    }
    std::string code;
    if (!confirmed)
        code = _newCodeFor(userId);
    transaction.commit();
    // Mailed only after the commit, so no code goes out for a registration that was not stored.
    if (!confirmed)
        _mailbox.sendCode(email, code);
    return Json{{"ok", true}, {"code_sent", !confirmed}};
}

SignedIn Accounts::verify(const Json& body, const std::string& address)
{
    const std::string email = normalisedEmail(body);
    const std::string code = trimmed(text(body, "code"));
    auto lock = _db.lock();
    // Accounts without an address store an empty string, so the second condition keeps a request
    // with an empty address from matching one of them.
    Statement user = _db.prepare("SELECT id, verified FROM users WHERE email = ? AND email <> ''");
    user.bind(email);
    const bool found = user.step();
    const std::string account = accountKey(found ? std::optional(user.integer(0)) : std::nullopt, email);
    // Comes before the answers below, so asking about unknown addresses also uses up the client's
    // allowance.
    _throttle.admit(account, address);
    if (!found) {
        _throttle.failed(account, address);
        throw ApiError(404, "Аккаунт с такой почтой не найден");
    }
    const std::int64_t userId = user.integer(0);
    if (user.integer(1) != 0)
        throw ApiError(409, "Почта уже подтверждена, войдите в аккаунт");

    Statement stored = _db.prepare("SELECT code_hash, expires_ms, attempts FROM codes WHERE user_id = ?");
    stored.bind(userId);
    if (!stored.step())
        throw ApiError(400, "Код не запрашивался, отправьте его ещё раз");
    // A code is still good in the millisecond it expires.
    if (stored.integer(1) < nowMs())
        throw ApiError(400, "Срок действия кода истёк, запросите новый");
    // Five wrong codes bring the count to 5; from then on even the right code is refused until a
    // new one is requested.
    if (stored.integer(2) >= kMaxCodeAttempts)
        throw ApiError(429, "Слишком много попыток, запросите новый код");
    const std::string expected = stored.text(0);
    const std::string given = sha256Hex(code);
    // sodium_memcmp compares equal lengths in constant time, so the sizes must be compared first.
    if (given.size() != expected.size() || sodium_memcmp(given.data(), expected.data(), given.size()) != 0) {
        // Written before a transaction is opened, so the throw below has none to roll back and the
        // failed attempt stays counted.
        _db.prepare("UPDATE codes SET attempts = attempts + 1 WHERE user_id = ?").bind(userId).run();
        _throttle.failed(account, address);
        throw ApiError(400, "Неверный код");
    }

    // Confirming the account, using up the code and opening the session belong together: a failure
    // halfway must not consume the code without signing the user in.
    Database::Transaction transaction(_db);
    _db.prepare("UPDATE users SET verified = 1 WHERE id = ?").bind(userId).run();
    _db.prepare("DELETE FROM codes WHERE user_id = ?").bind(userId).run();
    std::string token = _newSession(userId);
    transaction.commit();
    return {Json{{"ok", true}, {"user", ownUserJson(_db, userId)}}, std::move(token)};
}

Json Accounts::resend(const Json& body)
{
    const std::string email = normalisedEmail(body);
    std::string code;
    {
        // The block ends the lock before the mail is sent, so a slow delivery does not hold up
        // other requests.
        auto lock = _db.lock();
        Statement user = _db.prepare("SELECT id, verified FROM users WHERE email = ? AND email <> ''");
        user.bind(email);
        if (!user.step())
            throw ApiError(404, "Аккаунт с такой почтой не найден");
        if (user.integer(1) != 0)
            throw ApiError(409, "Почта уже подтверждена, войдите в аккаунт");
        code = _newCodeFor(user.integer(0));
    }
    _mailbox.sendCode(email, code);
    return Json{{"ok", true}};
}

SignedIn Accounts::login(const Json& body, const std::string& address)
{
    const std::string name = trimmed(text(body, "username"));
    const std::string password = text(body, "password");
    if (name.empty() || password.empty())
        throw ApiError(400, "Заполните все поля");
    std::optional<std::int64_t> userId;
    std::string hash = _decoyHash;
    bool verified = false;
    {
        auto lock = _db.lock();
        // A name with "@" is taken for the account's e-mail address.
        Statement user = _db.prepare(
            name.find('@') == std::string::npos
                ? "SELECT id, password_hash, verified FROM users WHERE username = ? COLLATE NOCASE"
                : "SELECT id, password_hash, verified FROM users WHERE email = ?");
        // User names are compared without case by the query itself; addresses are stored in lower
        // case, so a typed one is lowered here.
        user.bind(name.find('@') == std::string::npos ? name : asciiLower(name));
        if (user.step()) {
            userId = user.integer(0);
            hash = user.text(1);
            verified = user.integer(2) != 0;
        }
    }
    const std::string account = accountKey(userId, asciiLower(name));
    // Asked before the password is checked, so a refused attempt costs no slow hashing.
    _throttle.admit(account, address);
    // An unknown name is checked against a decoy hash, so the answer takes as long as for an account.
    const bool matches = passwordMatches(hash, password); // slow: outside the lock
    if (!userId || !matches) {
        _throttle.failed(account, address);
        throw ApiError(401, kWrongCredentials);
    }
    // Tested after the password, so only someone who knows it learns that the account awaits
    // confirmation.
    if (!verified)
        throw ApiError(403, "Почта не подтверждена: введите код из письма");
    auto lock = _db.lock();
    std::string token = _newSession(*userId);
    return {Json{{"ok", true}, {"user", ownUserJson(_db, *userId)}}, std::move(token)};
}

std::optional<std::int64_t> Accounts::userOf(std::string_view sessionToken)
{
    if (sessionToken.empty())
        return std::nullopt;
    // Age is counted from sign-in and is not renewed by use: 30 days are 2,592,000,000 ms, and a
    // session created earlier than that before now is not found.
    const std::int64_t oldest =
        nowMs() - std::chrono::duration_cast<std::chrono::milliseconds>(kSessionLifetime).count();
    auto lock = _db.lock();
    Statement session = _db.prepare("SELECT user_id FROM sessions WHERE token_hash = ? AND created_ms >= ?");
    session.bind(sha256Hex(sessionToken), oldest);
    return session.step() ? std::optional(session.integer(0)) : std::nullopt;
}

void Accounts::logout(std::string_view sessionToken)
{
    auto lock = _db.lock();
    // An unknown or already removed token deletes no row and is no error.
    _db.prepare("DELETE FROM sessions WHERE token_hash = ?").bind(sha256Hex(sessionToken)).run();
}

Json Accounts::me(std::optional<std::int64_t> userId)
{
    if (!userId)
        return Json{{"user", nullptr}};
    auto lock = _db.lock();
    return Json{{"user", ownUserJson(_db, *userId)}};
}

Json Accounts::changeUsername(std::int64_t userId, const Json& body)
{
    const std::string username = trimmed(text(body, "username"));
    checkUsername(username);
    auto lock = _db.lock();
    const std::optional<std::int64_t> holder = userIdByName(_db, username);
    // Finding the user as the holder is no conflict, so saving one's present name again succeeds.
    // The lock spans this check and the update, so nobody takes the name in between.
    if (holder && *holder != userId)
        throw ApiError(409, "Это имя пользователя уже занято");
    _db.prepare("UPDATE users SET username = ? WHERE id = ?").bind(username, userId).run();
    return Json{{"ok", true}, {"user", ownUserJson(_db, userId)}};
}

} // namespace devservice
