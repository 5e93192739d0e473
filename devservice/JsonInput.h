#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace devservice {

using Json = nlohmann::ordered_json;

// The largest JSON request body the service reads.
inline constexpr std::size_t kMaxJsonBody = 64 * 1024;

// Parses a request body that must be a JSON object; throws ApiError (400, 413) otherwise.
Json parseJsonObject(std::string_view body);

// A text member: nullopt when missing or null; throws ApiError(400) for any other type.
std::optional<std::string> optionalText(const Json& object, const char* name);
// A text member that counts as "" when missing or null.
std::string text(const Json& object, const char* name);
// A boolean member: nullopt when missing or null; throws ApiError(400) for any other type.
std::optional<bool> optionalBool(const Json& object, const char* name);

// The number of Unicode characters of UTF-8 text (bytes that do not continue a sequence).
std::size_t characterCount(std::string_view utf8);
// The text without leading and trailing ASCII white space.
std::string trimmed(std::string_view text);
// ASCII letters in lower case, everything else as it is.
std::string asciiLower(std::string_view text);

} // namespace devservice
