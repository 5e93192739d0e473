#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace devservice {

// Limits sign-in and code attempts over a sliding minute of the service's clock (which --dev-clock
// moves): the failed ones per account and client address together, and all of them per client
// address. So wrong passwords sent from elsewhere never lock the owner out of the account, while
// guesses at one account from one address are held to the per-account limit and an address to its
// own. An attempt is let through only when both have room, and only what is let through is
// counted, so a refused flood does not prolong the wait of the one who stops.
class AttemptThrottle
{
public:
    // 0 for either limit: that limit is off.
    AttemptThrottle(int perAccount, int perAddress);

    // Counts the attempt against the address, or throws ApiError 429 when the address has used up
    // its minute or the account has had its minute's failures from that address. `account` is the
    // name or address as the account is looked up (already normalised).
    void admit(const std::string& account, const std::string& address);
    // Counts an admitted attempt that failed (a wrong password or code, an unknown account).
    void failed(const std::string& account, const std::string& address);

    static constexpr std::int64_t kWindowMs = 60 * 1000;
    static constexpr int kDefaultPerAccount = 10;

private:
    using Times = std::deque<std::int64_t>;
    static void forgetOld(Times& times, std::int64_t now);
    static std::string pairKey(const std::string& account, const std::string& address);
    // Forgets the times that left the window; true when another attempt fits under `limit`.
    static bool hasRoom(Times& times, int limit, std::int64_t now);
    void sweep(std::int64_t now);

    const int _perAccount;
    const int _perAddress;
    std::mutex _mutex;
    std::unordered_map<std::string, Times> _failures; // by account and address together
    std::unordered_map<std::string, Times> _addresses;
    std::int64_t _nextSweep = 0;
};

} // namespace devservice
