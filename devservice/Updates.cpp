#include "Updates.h"

#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace devservice {

namespace {
// The file's name when it is plain enough for a URL path, else a neutral one.
std::string servedName(const std::string& file)
{
    const std::string name = std::filesystem::path(file).filename().string();
    const bool plain =
        !name.empty() &&
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
            std::string::npos &&
        name.front() != '.';
    return plain ? name : "sonvira-update.apk";
}
} // namespace

Updates::Updates(UpdateSettings settings) : _settings(std::move(settings))
{
    if (_settings.file.empty())
        return;
    std::ifstream in(_settings.file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the update file " + _settings.file);
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    char buffer[64 * 1024];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer), got);
        _size += got;
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    _sha256 = hex;
    _path = "/update/" + servedName(_settings.file);
}

Json Updates::check() const
{
    Json answer{{"version_code", _settings.versionCode},
                {"version_name", _settings.versionName},
                {"notes", _settings.notes},
                {"mandatory", _settings.mandatory}};
    if (!_path.empty()) {
        answer["url"] = _path;
        answer["sha256"] = _sha256;
        answer["size"] = _size;
    }
    return answer;
}

std::optional<std::string> Updates::fileFor(std::string_view path) const
{
    if (_path.empty() || path != _path)
        return std::nullopt;
    return _settings.file;
}

} // namespace devservice
