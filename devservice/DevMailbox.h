#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace devservice {

// Stands in for e-mail. With development mail on (--dev-mail) a sent code is written to the log and
// kept for GET /dev/last-code; without it the code goes nowhere and only the fact is logged.
class DevMailbox
{
public:
    explicit DevMailbox(bool enabled) : _enabled(enabled) {}

    bool enabled() const { return _enabled; }
    void sendCode(const std::string& email, const std::string& code);
    std::optional<std::string> lastCode(const std::string& email) const;

private:
    bool _enabled;
    mutable std::mutex _mutex;
    std::map<std::string, std::string> _codes;
};

} // namespace devservice
