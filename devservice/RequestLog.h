#pragma once

#include <httplib.h>

#include <cstddef>
#include <cstdint>

namespace devservice {

// The service's request log: one line per answer, "METHOD path status N ms", on stderr.
//
// A request's time is counted from when its handling began; one that httplib refuses before it is
// parsed (a request line over its 8192-byte limit, a malformed head) never reaches a handler, so it
// is counted from the start of its connection or the previous answer on it, and logged with a
// placeholder for the path that httplib did not read.
namespace RequestLog {

// The request on this thread starts now (called when routing begins).
void markStart();
// Sets the server's logger.
void install(httplib::Server& server);
// How many answers were logged so far.
std::uint64_t answered();
// httplib's thread pool of `threads` workers, each connection marked as a start when it is taken up.
httplib::TaskQueue* newThreadPool(std::size_t threads);

} // namespace RequestLog

} // namespace devservice
