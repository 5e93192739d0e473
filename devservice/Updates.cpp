/*
 * Prepares the packages once, in the constructor, and answers from memory afterwards. Each
 * configured file is read, hashed and signed, then kept as the default or under its platform. A
 * check picks a package by platform and hands out its path; packageAt leads from that path back to
 * the same package, which is why paths must be unique.
 */
#include "Updates.h"

#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace devservice {

namespace {

// Names that pass need no escaping in a URL, and the ban on a leading dot also rules out "." and
// "..".
bool plainName(const std::string& name)
{
    return !name.empty() && name.front() != '.' &&
           name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
               std::string::npos;
}

// The file's name when it is plain enough for a URL path, else a neutral one of the same type.
std::string servedName(const std::filesystem::path& file)
{
    const std::string name = file.filename().string();
    if (plainName(name))
        return name;
    // The "x" stands in for a stem, as an extension alone starts with a dot and would fail. "my
    // app.deb" is served as "sonvira-update.deb"; an extension with odd characters is dropped as
    // well.
    const std::string type = file.extension().string();
    return plainName("x" + type) ? "sonvira-update" + type : "sonvira-update";
}

// The media type a desktop's handler opens the package by.
std::string mediaTypeOf(const std::filesystem::path& file)
{
    const std::string type = file.extension().string();
    if (type == ".deb")
        return "application/vnd.debian.binary-package";
    if (type == ".apk")
        return "application/vnd.android.package-archive";
    return "application/octet-stream";
}

Updates::Package read(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the update file " + file);
    Updates::Package package{file, "/update/" + servedName(file), mediaTypeOf(file), {}, 0, {}};
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    char buffer[64 * 1024];
    // The last read usually comes up short and fails, yet still delivers bytes, so gcount decides.
    // A file of 100000 bytes takes two rounds, 65536 and then 34464; without the second test the
    // tail would be missing from the digest and the size.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer), got);
        package.size += got;
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    package.sha256 = hex;
    return package;
}

} // namespace

Updates::Updates(UpdateSettings settings, const UpdateSigningKey& key) : _settings(std::move(settings))
{
    // Uses the member _settings, as the parameter has been moved from by now.
    const auto signedPackage = [&](const std::string& file) {
        Package package = read(file);
        package.signature =
            key.sign("sonvira-update\n" + std::to_string(_settings.versionCode) + "\n" + package.sha256);
        return package;
    };
    // No file means no default package, which is not an error.
    if (!_settings.file.empty())
        _default = signedPackage(_settings.file);
    for (const auto& [platform, file] : _settings.platformFiles) {
        Package package = signedPackage(file);
        // Must come before the emplace, or the package would collide with itself. It covers the
        // default too, so two files both named "app.deb" in different folders stop the start.
        if (packageAt(package.path))
            throw std::runtime_error("two update packages would be served as " + package.path);
        _byPlatform.emplace(platform, std::move(package));
    }
}

Json Updates::check(std::string_view platform) const
{
    Json answer{{"version_code", _settings.versionCode},
                {"version_name", _settings.versionName},
                {"notes", _settings.notes},
                {"mandatory", _settings.mandatory}};
    // Without a package the version details still go out, but none of the four download members
    // do.
    if (const Package* package = _packageFor(platform)) {
        answer["url"] = package->path;
        answer["sha256"] = package->sha256;
        answer["size"] = package->size;
        answer["signature"] = package->signature;
    }
    return answer;
}

// The pointer leads into this object's own members, so it must not outlive the object.
const Updates::Package* Updates::packageAt(std::string_view path) const
{
    if (_default && _default->path == path)
        return &*_default;
    for (const auto& [platform, package] : _byPlatform) {
        if (package.path == path)
            return &package;
    }
    return nullptr;
}

const Updates::Package* Updates::_packageFor(std::string_view platform) const
{
    // The default serves unnamed platforms only; a named platform without a package gets null, not
    // the default.
    if (platform.empty())
        return _default ? &*_default : nullptr;
    const auto found = _byPlatform.find(platform);
    return found == _byPlatform.end() ? nullptr : &found->second;
}

} // namespace devservice
