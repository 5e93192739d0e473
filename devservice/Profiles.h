#pragma once

#include "Catalogue.h"
#include "Database.h"

#include <optional>
#include <string>

namespace devservice {

enum class ImageKind { Avatar, Banner };

struct StoredMedia
{
    std::string mime;
    std::string bytes;
};

// Profiles: names and about text, avatar and banner images, the private flag, public profiles with
// their totals, and the listening that the totals count.
class Profiles
{
public:
    explicit Profiles(Database& db) : _db(db) {}

    // {"display_name"?, "bio"?, "avatar_url"? (only "" to remove), "private"?} → {"ok", "user"}
    Json update(std::int64_t userId, const Json& body);
    // The raw bytes of a PNG or JPEG image, as the content type says and the bytes confirm.
    Json uploadImage(std::int64_t userId, ImageKind kind, std::string_view contentType,
                     std::string_view bytes);
    Json removeImage(std::int64_t userId, ImageKind kind);
    std::optional<StoredMedia> media(std::string_view id);
    // {"user", "private", "totals" (left out when private, unless the owner asks)}
    Json publicProfile(std::optional<std::int64_t> viewerId, std::string_view username);
    // Counts a listen of a catalogue track towards the listener's totals.
    void recordListen(std::int64_t userId, const CatalogueTrack& track);

    static constexpr std::size_t kMaxAvatarBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kMaxBannerBytes = 8 * 1024 * 1024;

private:
    void _setImageLocked(std::int64_t userId, ImageKind kind, const std::string& mediaId);

    Database& _db;
};

} // namespace devservice
