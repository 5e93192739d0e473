#pragma once

#include "JsonInput.h"

#include <cstdint>
#include <optional>
#include <string>

namespace devservice {

struct UpdateSettings
{
    std::int64_t versionCode = 0;
    std::string versionName;
    std::string notes;
    bool mandatory = false;
    std::string file; // the package served; none: the check offers nothing to download
};

// The update offer: what GET /api/update answers, and the package file it points to, whose size
// and SHA-256 are read from the file once at start.
class Updates
{
public:
    // Throws std::runtime_error when the package file cannot be read.
    explicit Updates(UpdateSettings settings);

    Json check() const;
    // The file behind a service path, if that path is the package's.
    std::optional<std::string> fileFor(std::string_view path) const;
    std::uint64_t size() const { return _size; }

private:
    UpdateSettings _settings;
    std::string _path; // "/update/<name>"
    std::string _sha256;
    std::uint64_t _size = 0;
};

} // namespace devservice
