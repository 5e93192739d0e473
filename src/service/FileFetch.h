#pragma once

#include <QString>
#include <QUrl>

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace FileFetch {

// A fraction of the body received, from 0.0 to 1.0.
using Progress = std::function<void(double fraction)>;

struct Failure
{
    enum class Kind {
        Status,     // an answer other than 200
        Connection, // no answer, a broken connection
        Stalled,    // no data moved for the stall time-out
        Slow,       // fewer bytes than the minimum arrived within a rate window
        Deadline,   // the whole fetch took longer than its deadline
        TooLong,    // the body is longer than the bound
        Redirected, // a redirect to another scheme, host or port
        Stopped,    // its Stop was requested
        File,       // the file could not be written
    };
    Kind kind = Kind::Connection;
    QString reason; // never carries the address
    int status = 0; // the HTTP status when the answer had one other than 200, else 0
};

// What a fetch gives up on. Zero turns a bound off.
struct Limits
{
    // No data for this long, before the response begins or in the middle of the body.
    std::chrono::milliseconds stallTimeout{30000};
    // Stands in for a missing Content-Length in the progress.
    qint64 lengthWhenUnknown = 0;
    // A body announced or found longer than this fails, and no more of it is written.
    qint64 maxLength = 0;
    // From the request to the last byte.
    std::chrono::milliseconds deadline{0};
    // Fewer bytes than this within each `rateWindow` from the request on fail the fetch: a body that
    // trickles in never trips the stall time-out.
    qint64 minBytesPerWindow = 0;
    std::chrono::milliseconds rateWindow{30000};
    // A redirect is followed only to the same scheme, host and port.
    bool sameOriginOnly = false;
};

// Lets its owner stop running fetches, which then fail with "stopped" and leave no file. One Stop may
// serve several fetches at once; a stop asked for before a fetch begins stops it at once.
class Stop
{
public:
    void request()
    {
        _requested = true;
        for (const auto& [token, hook] : _hooks)
            hook();
    }
    bool requested() const { return _requested; }
    // A running fetch's hook, from its start to its end.
    int watch(std::function<void()> onRequest)
    {
        _hooks.emplace_back(++_lastToken, std::move(onRequest));
        return _lastToken;
    }
    void unwatch(int token)
    {
        std::erase_if(_hooks, [token](const auto& entry) { return entry.first == token; });
    }

private:
    bool _requested = false;
    int _lastToken = 0;
    std::vector<std::pair<int, std::function<void()>>> _hooks;
};

// Fetches one address into one file with an HTTP client of its own: a plain GET without cookies or
// extra headers. The body goes to disk chunk by chunk as it arrives and is never held whole in
// memory. While the body arrives, `onProgress` is offered received / Content-Length (only when the
// answer has a Content-Length above 0), and 1.0 once the whole body is on disk.
//
// The fetch fails when no data moves for `stallTimeout` (before the response begins or in the middle
// of the body), when the status is not 200 ("HTTP " and the status), when the connection breaks or
// when the file cannot be written. A failed fetch leaves no file behind. Empty on success, else the
// reason, which never carries the address.
QCoro::Task<std::optional<QString>> toFile(QUrl url, QString path, Progress onProgress,
                                           std::chrono::milliseconds stallTimeout,
                                           std::shared_ptr<Stop> stop = nullptr);

// toFile with the failure's kind and status told apart, under `limits`.
QCoro::Task<std::optional<Failure>> fetch(QUrl url, QString path, Progress onProgress, Limits limits,
                                          std::shared_ptr<Stop> stop = nullptr);

} // namespace FileFetch
