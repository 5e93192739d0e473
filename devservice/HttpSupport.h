#pragma once

#include "JsonInput.h"

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace devservice {

// Writes a JSON answer with the status.
void sendJson(httplib::Response& res, const Json& body, int status = 200);
// Writes {"error": message} with the status.
void sendError(httplib::Response& res, int status, const std::string& message);

// A request whose body this service will not read: a Content-Length that is negative, beyond any
// upload (over 64 MiB) or not a number, or a body sent in chunks (the app always sends a length).
// Answers at once (413, 400, 411) and closes the connection, whose unread body would otherwise be
// taken for the next request; true when it answered.
bool refuseUnreadableBody(const httplib::Request& req, httplib::Response& res);

// Bytes [offset, offset + length) of a body that is produced on demand.
using ByteSource = std::function<std::string(std::uint64_t offset, std::uint64_t length)>;
// Serves a body of `size` bytes that honours Range (206 with Content-Range, 416 when unsatisfiable);
// the body is produced piece by piece, only for the bytes asked for.
void sendBytes(const httplib::Request& req, httplib::Response& res, std::uint64_t size,
               const char* contentType, ByteSource source);

// The value of the "sid" cookie of the request, "" when there is none.
std::string sessionCookie(const httplib::Request& req);
// A Set-Cookie value that opens the session, and one that ends it in the browser.
std::string sessionCookieHeader(const std::string& token);
std::string expiredSessionCookieHeader();

// A whole-number query parameter: the fallback when missing, clamped to [low, high]; throws ApiError
// when it is not a number.
std::int64_t integerParam(const httplib::Request& req, const char* name, std::int64_t fallback,
                          std::int64_t low, std::int64_t high);

// Text for HTML: & < > " ' escaped.
std::string htmlEscaped(std::string_view text);
// Text as one URI component: all but letters, digits and - _ . ! ~ * ' ( ) percent-encoded.
std::string uriComponent(std::string_view text);

} // namespace devservice
