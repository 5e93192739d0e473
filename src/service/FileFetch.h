#pragma once

#include <QString>
#include <QUrl>

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace FileFetch {

// A fraction of the body received, from 0.0 to 1.0.
using Progress = std::function<void(double fraction)>;

struct Failure
{
    QString reason; // never carries the address
    int status = 0; // the HTTP status when the answer had one other than 200, else 0
};

// Lets its owner stop a running fetch, which then fails with "stopped" and leaves no file. A stop
// asked for before the fetch begins stops it at once.
class Stop
{
public:
    void request()
    {
        _requested = true;
        if (_onRequest)
            _onRequest();
    }
    bool requested() const { return _requested; }
    // The fetch's hook, set while it runs.
    void setOnRequest(std::function<void()> onRequest) { _onRequest = std::move(onRequest); }

private:
    bool _requested = false;
    std::function<void()> _onRequest;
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

// toFile with the failure's status told apart, and `lengthWhenUnknown` (when above 0) standing in for
// a missing Content-Length in the progress.
QCoro::Task<std::optional<Failure>> fetch(QUrl url, QString path, Progress onProgress,
                                          std::chrono::milliseconds stallTimeout, qint64 lengthWhenUnknown,
                                          std::shared_ptr<Stop> stop = nullptr);

} // namespace FileFetch
