#include "HttpSupport.h"

#include "ApiError.h"

#include <algorithm>
#include <charconv>
#include <memory>

namespace devservice {

namespace {
constexpr std::uint64_t kChunk = 64 * 1024;
constexpr const char* kJsonType = "application/json; charset=utf-8";
// The largest body over the limit that is read off rather than refused unread.
constexpr std::uint64_t kMaxDrainedBody = 64 * 1024 * 1024;

// The one byte range of a "bytes=a-b", "bytes=a-" or "bytes=-n" header, clipped to the size;
// nullopt when it cannot be satisfied. Several ranges are answered with the first one only.
struct ByteRange
{
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

std::optional<std::uint64_t> number(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Answers {"error": message} and then has httplib close the connection: a content provider that
// reports failure after writing the whole body is its one way to be told to.
void sendErrorAndClose(httplib::Response& res, int status, const std::string& message)
{
    auto body = std::make_shared<const std::string>(
        Json{{"error", message}}.dump(-1, ' ', false, Json::error_handler_t::replace));
    res.status = status;
    res.set_header("Connection", "close");
    res.set_content_provider(body->size(), kJsonType,
                             [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 sink.write(body->data() + offset, length);
                                 return false;
                             });
}

std::optional<ByteRange> parseRange(std::string_view header, std::uint64_t size)
{
    if (!header.starts_with("bytes=") || size == 0)
        return std::nullopt;
    std::string_view spec = header.substr(6);
    spec = spec.substr(0, spec.find(','));
    const std::string first = trimmed(spec.substr(0, spec.find('-')));
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::string last = trimmed(spec.substr(dash + 1));
    if (first.empty()) {
        const auto suffix = number(last);
        if (!suffix || *suffix == 0)
            return std::nullopt;
        return ByteRange{size - std::min(*suffix, size), size - 1};
    }
    const auto from = number(first);
    if (!from || *from >= size)
        return std::nullopt;
    if (last.empty())
        return ByteRange{*from, size - 1};
    const auto to = number(last);
    if (!to || *to < *from)
        return std::nullopt;
    return ByteRange{*from, std::min(*to, size - 1)};
}
} // namespace

void sendJson(httplib::Response& res, const Json& body, int status)
{
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), kJsonType);
}

void sendError(httplib::Response& res, int status, const std::string& message)
{
    sendJson(res, Json{{"error", message}}, status);
}

bool refuseUnreadableBody(const httplib::Request& req, httplib::Response& res)
{
    if (req.has_header("Transfer-Encoding")) {
        sendErrorAndClose(res, 411, "Нужна длина тела запроса");
        return true;
    }
    if (!req.has_header("Content-Length"))
        return false;
    const std::string declared = trimmed(req.get_header_value("Content-Length"));
    const std::string_view digits = std::string_view(declared).substr(declared.starts_with('-') ? 1 : 0);
    const bool isNumber = !digits.empty() && std::all_of(digits.begin(), digits.end(),
                                                         [](char c) { return c >= '0' && c <= '9'; });
    if (!isNumber) {
        sendErrorAndClose(res, 400, "Неверный запрос");
        return true;
    }
    // A length over the limit that a client may really be sending is left to httplib, which reads the
    // body off as it comes and then answers 413: closing at once, with the body still arriving, would
    // reset the connection under the client before it could read the answer.
    const std::optional<std::uint64_t> length = number(declared);
    if (!length || *length > kMaxDrainedBody) {
        sendErrorAndClose(res, 413, "Слишком большой запрос");
        return true;
    }
    return false;
}

void sendBytes(const httplib::Request& req, httplib::Response& res, std::uint64_t size,
               const char* contentType, ByteSource source)
{
    res.set_header("Accept-Ranges", "bytes");
    std::uint64_t offset = 0;
    std::uint64_t length = size;
    if (req.has_header("Range")) {
        const std::optional<ByteRange> range = parseRange(req.get_header_value("Range"), size);
        if (!range) {
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            sendError(res, 416, "Запрошенный диапазон вне файла");
            return;
        }
        offset = range->first;
        length = range->last - range->first + 1;
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                            std::to_string(range->last) + "/" + std::to_string(size));
    } else {
        res.status = 200;
    }
    // The provider is asked for [at, at + count) of what is sent; the range's own offset is added
    // here. It hands over one piece a call, so a server that stops ends a long body between pieces.
    res.set_content_provider(
        static_cast<std::size_t>(length), contentType,
        [source = std::move(source), offset](std::size_t at, std::size_t count, httplib::DataSink& sink) {
            const std::string piece = source(offset + at, std::min<std::uint64_t>(kChunk, count));
            return sink.write(piece.data(), piece.size());
        });
}

std::string sessionCookie(const httplib::Request& req)
{
    const std::string header = req.get_header_value("Cookie");
    std::string_view rest = header;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string pair = trimmed(rest.substr(0, end));
        if (pair.starts_with("sid="))
            return pair.substr(4);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return {};
}

std::string sessionCookieHeader(const std::string& token)
{
    return "sid=" + token + "; Path=/; HttpOnly; SameSite=Lax; Max-Age=2592000";
}

std::string expiredSessionCookieHeader()
{
    return "sid=; Path=/; HttpOnly; SameSite=Lax; Max-Age=0";
}

std::int64_t integerParam(const httplib::Request& req, const char* name, std::int64_t fallback,
                          std::int64_t low, std::int64_t high)
{
    if (!req.has_param(name))
        return fallback;
    const std::string text = req.get_param_value(name);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return text.starts_with('-') ? low : high;
    if (error != std::errc() || end != text.data() + text.size())
        throw ApiError(400, std::string("Параметр «") + name + "» должен быть целым числом");
    return std::clamp(value, low, high);
}

std::string htmlEscaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string uriComponent(std::string_view text)
{
    static const std::string_view kKept = "-_.!~*'()";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            kKept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            static const char* kHex = "0123456789ABCDEF";
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

} // namespace devservice
