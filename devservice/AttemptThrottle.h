#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace devservice {

// Limits sign-in and code attempts over a sliding minute of the service's clock (which --dev-clock
// moves), per account and per client address. An attempt is let through only when both have
// attempts left, and only what is let through is counted, so a refused flood does not prolong the
// wait of the one who stops.
class AttemptThrottle
{
public:
    // 0 for either limit: that limit is off.
    AttemptThrottle(int perAccount, int perAddress);

    // Counts the attempt, or throws ApiError 429 when the account or the address has used up its
    // minute. `account` is the name or address as the account is looked up (already normalised).
    void admit(const std::string& account, const std::string& address);

    static constexpr std::int64_t kWindowMs = 60 * 1000;
    static constexpr int kDefaultPerAccount = 10;

private:
    using Times = std::deque<std::int64_t>;
    static void forgetOld(Times& times, std::int64_t now);
    // Forgets the times that left the window; true when another attempt fits under `limit`.
    static bool hasRoom(Times& times, int limit, std::int64_t now);
    void sweep(std::int64_t now);

    const int _perAccount;
    const int _perAddress;
    std::mutex _mutex;
    std::unordered_map<std::string, Times> _accounts;
    std::unordered_map<std::string, Times> _addresses;
    std::int64_t _nextSweep = 0;
};

} // namespace devservice
