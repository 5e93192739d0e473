/*
 * Logs each issued code and, when enabled, stores it under a mutex for lastCode() to return.
 */
#include "DevMailbox.h"

#include <cstdio>

namespace devservice {

void DevMailbox::sendCode(const std::string& email, const std::string& code)
{
    if (!_enabled) {
        std::fprintf(stderr,
                     "mail: a confirmation code was issued for %s (start with --dev-mail to read it)\n",
                     email.c_str());
        return;
    }
    std::fprintf(stderr, "mail (development): confirmation code for %s: %s\n", email.c_str(), code.c_str());
    std::lock_guard lock(_mutex);
    // A newer code replaces the earlier one for that address. Lookup compares addresses exactly,
    // including case.
    _codes[email] = code;
}

std::optional<std::string> DevMailbox::lastCode(const std::string& email) const
{
    std::lock_guard lock(_mutex);
    const auto it = _codes.find(email);
    return it == _codes.end() ? std::nullopt : std::optional(it->second);
}

} // namespace devservice
