#pragma once

#include "JsonInput.h"
#include "UpdateSigningKey.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace devservice {

struct UpdateSettings
{
    std::int64_t versionCode = 0;
    std::string versionName;
    std::string notes;
    bool mandatory = false;
    // The package offered to a check that names no platform (the phone build, which never names
    // one); none: such a check offers nothing to download.
    std::string file;
    // The package offered to a check naming its platform ("linux": a Debian package); a platform
    // without one is offered nothing to download.
    std::map<std::string, std::string, std::less<>> platformFiles;
};

// The update offer: what GET /api/update answers, and the package files it points to, whose sizes
// and SHA-256 digests are read from the files once at start. Each offer of a package carries the
// signature of "sonvira-update\n<version code>\n<sha256>" made with the service's update key, as the
// publisher's offers carry theirs.
class Updates
{
public:
    struct Package
    {
        std::string file;
        std::string path; // "/update/<name>"
        std::string mediaType;
        std::string sha256;
        std::uint64_t size = 0;
        std::string signature; // base64, over the offer's version code and this digest
    };

    // Throws std::runtime_error when a package file cannot be read, or two packages would be served
    // under one name.
    Updates(UpdateSettings settings, const UpdateSigningKey& key);

    // The offer for a platform; an empty one is the check of a build that names none.
    Json check(std::string_view platform) const;
    // The package served at a service path.
    const Package* packageAt(std::string_view path) const;

private:
    const Package* _packageFor(std::string_view platform) const;

    UpdateSettings _settings;
    std::optional<Package> _default;
    std::map<std::string, Package, std::less<>> _byPlatform;
};

} // namespace devservice
