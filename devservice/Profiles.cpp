/*
 * Keeps the profile side of a user: texts, privacy flag, avatar and banner, recorded listens and
 * the page others see. Every public method here takes the database lock itself. Those that change
 * a profile also open a transaction, so an image row and the column that refers to it change
 * together. Input is checked before the lock is taken, so a rejected update or upload has written
 * nothing.
 */
#include "Profiles.h"

#include "ApiError.h"
#include "Random.h"
#include "Users.h"

namespace devservice {

namespace {
const char* columnOf(ImageKind kind)
{
    return kind == ImageKind::Avatar ? "avatar_media" : "banner_media";
}

// Drops parameters and case: "Image/PNG; q=1" becomes "image/png". Without a semicolon find gives
// npos, and substr then keeps the whole text.
std::string mediaTypeOf(std::string_view contentType)
{
    const std::size_t semicolon = contentType.find(';');
    return asciiLower(trimmed(contentType.substr(0, semicolon)));
}

// Compares only the leading signature bytes with the declared type; the picture is not decoded, so
// a damaged file with a correct start passes.
bool looksLike(std::string_view mime, std::string_view bytes)
{
    if (mime == "image/png")
        return bytes.starts_with("\x89PNG\r\n\x1a\n");
    if (mime == "image/jpeg")
        return bytes.size() >= 3 && bytes.starts_with("\xFF\xD8\xFF");
    return false;
}
} // namespace

// A field that yields no value leaves its column as it is, so a client can send just what changed.
Json Profiles::update(std::int64_t userId, const Json& body)
{
    const std::optional<std::string> displayName = optionalText(body, "display_name");
    const std::optional<std::string> bio = optionalText(body, "bio");
    const std::optional<std::string> avatarUrl = optionalText(body, "avatar_url");
    const std::optional<bool> hidden = optionalBool(body, "private");
    // Length is measured on the trimmed text because that is what gets stored; surrounding spaces
    // do not count towards the 64.
    if (displayName && characterCount(trimmed(*displayName)) > 64)
        throw ApiError(400, "Имя не длиннее 64 символов");
    if (bio && characterCount(trimmed(*bio)) > 500)
        throw ApiError(400, "Текст «О себе» не длиннее 500 символов");
    // An empty avatar_url is the one accepted value, and it means removing the avatar further
    // down.
    if (avatarUrl && !avatarUrl->empty())
        throw ApiError(400, "Аватар меняется только загрузкой картинки");

    auto lock = _db.lock();
    Database::Transaction transaction(_db);
    if (displayName)
        _db.prepare("UPDATE users SET display_name = ? WHERE id = ?")
            .bind(trimmed(*displayName), userId)
            .run();
    if (bio)
        _db.prepare("UPDATE users SET bio = ? WHERE id = ?").bind(trimmed(*bio), userId).run();
    if (hidden)
        _db.prepare("UPDATE users SET private = ? WHERE id = ?").bind(*hidden, userId).run();
    if (avatarUrl)
        _setImageLocked(userId, ImageKind::Avatar, "");
    transaction.commit();
    // The lock is still held after the commit, so the answer is read back before another holder of
    // the lock can change the row.
    return Json{{"ok", true}, {"user", ownUserJson(_db, userId)}};
}

// Deletes the media row the user had for this kind, then stores the new id; an empty id leaves the
// user without an image. It neither locks nor commits, so the caller must hold the lock and have a
// transaction open.
void Profiles::_setImageLocked(std::int64_t userId, ImageKind kind, const std::string& mediaId)
{
    // The column name comes from a fixed pair, never from the request.
    Statement old = _db.prepare(std::string("SELECT ") + columnOf(kind) + " FROM users WHERE id = ?");
    old.bind(userId);
    // An empty column means there was no image, so there is nothing to delete.
    if (old.step() && !old.text(0).empty())
        _db.prepare("DELETE FROM media WHERE id = ?").bind(old.text(0)).run();
    _db.prepare(std::string("UPDATE users SET ") + columnOf(kind) + " = ? WHERE id = ?")
        .bind(mediaId, userId)
        .run();
}

Json Profiles::uploadImage(std::int64_t userId, ImageKind kind, std::string_view contentType,
                           std::string_view bytes)
{
    const std::string mime = mediaTypeOf(contentType);
    if (mime != "image/png" && mime != "image/jpeg")
        throw ApiError(415, "Можно загрузить только PNG или JPEG");
    if (bytes.empty())
        throw ApiError(400, "Пустой файл");
    // Each kind has its own limit, and the message repeats it as text, so a changed constant needs
    // a changed message.
    if (bytes.size() > (kind == ImageKind::Avatar ? kMaxAvatarBytes : kMaxBannerBytes))
        throw ApiError(413, kind == ImageKind::Avatar ? "Аватар не больше 4 МБ" : "Баннер не больше 8 МБ");
    if (!looksLike(mime, bytes))
        throw ApiError(415, "Файл не похож на картинку PNG или JPEG");

    // The extension follows the checked type, not a file name sent by the client. A fresh id also
    // gives each upload its own path.
    const std::string mediaId = secureRandomHex(12) + (mime == "image/png" ? ".png" : ".jpg");
    auto lock = _db.lock();
    Database::Transaction transaction(_db);
    _db.prepare("INSERT INTO media (id, mime, bytes) VALUES (?, ?, ?)")
        .bind(mediaId, mime, Blob{bytes})
        .run();
    _setImageLocked(userId, kind, mediaId);
    transaction.commit();
    return Json{{"ok", true}, {kind == ImageKind::Avatar ? "avatar_url" : "banner_url", mediaPath(mediaId)}};
}

Json Profiles::removeImage(std::int64_t userId, ImageKind kind)
{
    auto lock = _db.lock();
    Database::Transaction transaction(_db);
    _setImageLocked(userId, kind, "");
    transaction.commit();
    return Json{{"ok", true}};
}

std::optional<StoredMedia> Profiles::media(std::string_view id)
{
    auto lock = _db.lock();
    Statement select = _db.prepare("SELECT mime, bytes FROM media WHERE id = ?");
    select.bind(id);
    if (!select.step())
        return std::nullopt;
    return StoredMedia{select.text(0), select.blob(1)};
}

// Privacy hides only the totals: name, images and bio are returned for a private profile too, with
// the flag beside them.
Json Profiles::publicProfile(std::optional<std::int64_t> viewerId, std::string_view username)
{
    auto lock = _db.lock();
    const std::optional<std::int64_t> userId = userIdByName(_db, trimmed(username));
    if (!userId)
        throw ApiError(404, "Пользователь не найден");
    const Json own = ownUserJson(_db, *userId);
    const bool hidden = own["private"].get<bool>();
    Json answer;
    answer["user"] = Json{{"username", own["username"]},
                          {"display_name", own["display_name"]},
                          {"avatar_url", own["avatar_url"]},
                          {"banner_url", own["banner_url"]},
                          {"bio", own["bio"]}};
    answer["private"] = hidden;
    // An anonymous viewer has an empty viewerId, which is not equal to a found user, so a private
    // profile's totals are left out for them and shown to the owner.
    if (!hidden || viewerId == userId) {
        // An aggregate query gives one row even with no listens, so the step result is not tested.
        // SUM would be null then, and COALESCE makes it 0.
        Statement listens =
            _db.prepare("SELECT COUNT(*), COALESCE(SUM(seconds), 0) FROM listens WHERE user_id = ?");
        listens.bind(*userId);
        listens.step();
        Statement likes = _db.prepare("SELECT COUNT(*) FROM favorites WHERE user_id = ?");
        likes.bind(*userId);
        likes.step();
        answer["totals"] = Json{
            {"plays", listens.integer(0)}, {"seconds", listens.integer(1)}, {"favorites", likes.integer(0)}};
    }
    return answer;
}

// Stores the track's full length, not the time really played: two listens to a 200-second track
// add 400 to the seconds in publicProfile.
void Profiles::recordListen(std::int64_t userId, const CatalogueTrack& track)
{
    auto lock = _db.lock();
    _db.prepare("INSERT INTO listens (user_id, track_id, seconds, at_ms) VALUES (?, ?, ?, ?)")
        .bind(userId, track.id, track.durationSec, nowMs())
        .run();
}

} // namespace devservice
