#include "AttemptThrottle.h"

#include "ApiError.h"
#include "Database.h"

#include <iterator>

namespace devservice {

AttemptThrottle::AttemptThrottle(int perAccount, int perAddress)
    : _perAccount(perAccount), _perAddress(perAddress)
{
}

void AttemptThrottle::forgetOld(Times& times, std::int64_t now)
{
    while (!times.empty() && times.front() <= now - kWindowMs)
        times.pop_front();
}

bool AttemptThrottle::hasRoom(Times& times, int limit, std::int64_t now)
{
    forgetOld(times, now);
    return limit <= 0 || times.size() < static_cast<std::size_t>(limit);
}

std::string AttemptThrottle::pairKey(const std::string& account, const std::string& address)
{
    // An address never holds a line break, so the two parts cannot run into each other.
    return account + '\n' + address;
}

void AttemptThrottle::admit(const std::string& account, const std::string& address)
{
    const std::int64_t now = nowMs();
    std::lock_guard lock(_mutex);
    sweep(now);
    Times& failures = _failures[pairKey(account, address)];
    Times& byAddress = _addresses[address];
    if (!hasRoom(failures, _perAccount, now) || !hasRoom(byAddress, _perAddress, now))
        throw ApiError(429, "Слишком много попыток, попробуйте через минуту");
    byAddress.push_back(now);
}

void AttemptThrottle::failed(const std::string& account, const std::string& address)
{
    const std::int64_t now = nowMs();
    std::lock_guard lock(_mutex);
    _failures[pairKey(account, address)].push_back(now);
}

// Keys whose attempts have all left the window are forgotten once a window, so that a spray of
// names or addresses cannot grow the maps without end.
void AttemptThrottle::sweep(std::int64_t now)
{
    if (now < _nextSweep)
        return;
    _nextSweep = now + kWindowMs;
    for (auto* map : {&_failures, &_addresses}) {
        for (auto it = map->begin(); it != map->end();) {
            forgetOld(it->second, now);
            it = it->second.empty() ? map->erase(it) : std::next(it);
        }
    }
}

} // namespace devservice
