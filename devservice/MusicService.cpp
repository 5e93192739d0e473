/*
 * Wires the HTTP server to the services this class owns. A request first passes the pre-routing
 * check, then its route's handler, which typically resolves the session cookie to a user, parses
 * the body, calls one service and sends its JSON. Refusals travel as ApiError and are turned into
 * answers by guarded; other exceptions reach the server-wide exception handler, and bare error
 * statuses get their text from the error handler. Audio and update packages are streamed through a
 * ByteSource, which runs after the handler has returned and so has to own what it reads from.
 */
#include "MusicService.h"

#include "ApiError.h"
#include "AudioSynth.h"
#include "HttpSupport.h"
#include "Lyrics.h"
#include "RequestLog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

namespace devservice {

namespace {
using httplib::Request;
using httplib::Response;

// Runs a handler and turns its refusals into JSON error answers.
template <typename Handler> httplib::Server::Handler guarded(Handler handler)
{
    // Only ApiError is caught, so anything else goes on to the exception handler set in install
    // and becomes a 500. A handler can therefore throw at any depth to refuse a request.
    return [handler = std::move(handler)](const Request& req, Response& res) {
        try {
            handler(req, res);
        } catch (const ApiError& error) {
            sendError(res, error.status(), error.what());
        }
    };
}

// Hands the bytes out no faster than `kbps` kilobits a second, counted from the first piece asked for,
// so that a track takes about as long to arrive as to play and a connection can break in the middle.
ByteSource paced(ByteSource source, int kbps)
{
    using Clock = std::chrono::steady_clock;
    // Held by shared pointer because the source is called many times, possibly through copies of
    // the function object, and they have to advance one common count. Each call of paced makes a
    // new one, so separate responses do not slow each other down.
    struct Pace
    {
        std::optional<Clock::time_point> start;
        std::uint64_t sent = 0;
    };
    auto pace = std::make_shared<Pace>();
    // One kilobit is 1000 bits, or 125 bytes. At 320 kbps this is 40000 bytes a second: the first
    // 64 KiB piece goes out at once and the second about 1.64 seconds after the start. The rate
    // has to be above zero, since it is divided by below; _serveAudio checks that before calling.
    const double bytesPerSecond = kbps * 125.0;
    return [source = std::move(source), pace, bytesPerSecond](std::uint64_t offset, std::uint64_t length) {
        if (!pace->start)
            pace->start = Clock::now();
        // Waits for a moment counted from the start rather than for a fixed pause, so time spent
        // producing or sending a piece is not added on top. A transfer that is behind schedule
        // does not sleep at all until it has caught up.
        std::this_thread::sleep_until(*pace->start +
                                      std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(pace->sent / bytesPerSecond)));
        std::string piece = source(offset, length);
        // Counts what was really produced, and not the offset, so a range from the middle of a
        // track starts without a wait.
        pace->sent += piece.size();
        return piece;
    };
}

// Creates the folder as a side effect. It runs while the constructor prepares the argument for
// _db, so the folder exists before the database is opened in it.
std::string dataFile(const std::string& dir)
{
    std::filesystem::create_directories(dir);
    return (std::filesystem::path(dir) / "devservice.sqlite").string();
}

// Both HTML pages append this inside a style element they have opened and have to close
// themselves.
const char* const kPageStyle =
    "body{font-family:sans-serif;background:#101014;color:#eee;text-align:center;padding:48px 16px}"
    "a{color:#7cf29a}code{color:#aaa}";
} // namespace

// Members are initialised in the order the class declares them, whatever the order here. The
// services share one database and catalogue, and the imports add to the same _favorites object
// that the routes use, so a member needed by another's constructor has to be declared ahead of it.
MusicService::MusicService(const Options& options, int port)
    : _options(options), _db(dataFile(options.dataDir)), _catalogue(port), _mailbox(options.devMail),
      _attempts(AttemptThrottle::kDefaultPerAccount, options.attemptsPerAddress),
      _accounts(_db, _mailbox, _attempts, options.codeLifetime), _favorites(_db, _catalogue),
      _shared(_db, _catalogue), _wave(_db, _catalogue, _favorites), _friends(_db), _profiles(_db),
      _imports(_db, _catalogue, _favorites, options.importStep),
      _updateKey(UpdateSigningKey::inFolder(options.dataDir)), _updates(options.update, _updateKey)
{
}

// An empty result means an anonymous visitor, which routes such as the wave, a public profile or
// "me" accept.
std::optional<std::int64_t> MusicService::_userOf(const Request& req)
{
    return _accounts.userOf(sessionCookie(req));
}

// Reports a missing session by throwing, so it belongs in handlers wrapped by guarded. Handlers
// that also read a body call it first, and a signed-out client gets 401 even when its JSON is
// broken.
std::int64_t MusicService::_requireUser(const Request& req)
{
    const std::optional<std::int64_t> user = _userOf(req);
    if (!user)
        throw ApiError(401, "Войдите в аккаунт");
    return *user;
}

// The installed handlers capture this object by pointer, so it has to outlive the server's use of
// them.
void MusicService::install(httplib::Server& server)
{
    server.set_payload_max_length(kMaxBody);
    server.set_pre_routing_handler([](const Request& req, Response& res) {
        RequestLog::markStart();
        // Ranges are answered by sendBytes alone, from the Range header; the ranges that httplib
        // parsed are dropped so that it never cuts an answer (a JSON error, a page) on its own. The
        // request is httplib's own mutable object, handed to handlers as const.
        const_cast<Request&>(req).ranges.clear();
        // Handled ends the request here with the answer already written; Unhandled lets routing go
        // on.
        return refuseUnreadableBody(req, res) ? httplib::Server::HandlerResponse::Handled
                                              : httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_error_handler([](const Request&, Response& res) {
        // Leaves answers that already have content alone. The length is checked as well as the
        // body because answers from a content provider, such as the refusals of
        // refuseUnreadableBody, keep an empty body string and only have a length.
        if (!res.body.empty() || res.content_length_ > 0)
            return;
        // What is left are statuses without any text, such as the 404 for a path no route matches;
        // they get the same JSON shape as the service's own errors.
        switch (res.status) {
        case 404:
            sendError(res, 404, "Не найдено");
            break;
        case 413:
            sendError(res, 413, "Слишком большой запрос");
            break;
        case 416:
            sendError(res, 416, "Запрошенный диапазон вне файла");
            break;
        case 400:
            sendError(res, 400, "Неверный запрос");
            break;
        default:
            sendError(res, res.status, "Ошибка запроса");
            break;
        }
    });
    // The details go to stderr only, while the client gets a general message. A thrown object that
    // is no std::exception is logged as "unknown".
    server.set_exception_handler([](const Request& req, Response& res, std::exception_ptr failure) {
        std::string what = "unknown";
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::fprintf(stderr, "error in %s %s: %s\n", req.method.c_str(), req.path.c_str(), what.c_str());
        sendError(res, 500, "Внутренняя ошибка сервера");
    });
    RequestLog::install(server);
    _installCatalogue(server);
    _installAccounts(server);
    _installSocial(server);
    _installFiles(server);
}

void MusicService::_installCatalogue(httplib::Server& server)
{
    // The handlers below capture this helper by value, because they run long after this function
    // has returned.
    const auto list = [](const std::vector<const CatalogueTrack*>& tracks) {
        Json array = Json::array();
        for (const CatalogueTrack* track : tracks)
            array.push_back(track->toJson());
        return array;
    };
    server.Get("/api/popular", guarded([this, list](const Request& req, Response& res) {
                   // A missing limit gives 50, 0 is raised to 1, 500 is lowered to 100, and "abc"
                   // is refused with 400.
                   const auto limit = integerParam(req, "limit", 50, 1, 100);
                   sendJson(res, Json{{"tracks", list(_catalogue.popular(static_cast<std::size_t>(limit)))}});
               }));
    server.Get("/api/wave", guarded([this](const Request& req, Response& res) {
                   sendJson(res, _wave.tracks(_userOf(req), req.get_param_value("refresh") == "1"));
               }));
    server.Get("/api/search", guarded([this, list](const Request& req, Response& res) {
                   const auto limit = integerParam(req, "limit", 40, 1, 100);
                   sendJson(res, Json{{"results", list(_catalogue.search(req.get_param_value("q"),
                                                                         static_cast<std::size_t>(limit)))}});
               }));
    server.Get("/api/track", guarded([this](const Request& req, Response& res) {
                   sendJson(res, _shared.find(req.get_param_value("id")));
               }));
    server.Post("/api/track", guarded([this](const Request& req, Response& res) {
                    sendJson(res, _shared.share(parseJsonObject(req.body)));
                }));
    server.Get("/api/lyrics", guarded([this](const Request& req, Response& res) {
                   // The result is null when the catalogue has no such track; lyricsOf turns that
                   // into a "found": false answer with status 200, not an error.
                   const CatalogueTrack* track = _catalogue.byArtistAndTitle(req.get_param_value("artist"),
                                                                             req.get_param_value("track"));
                   // The protocol has no report of plays, so a signed-in listener's lyrics request for a
                   // catalogue track, which the player makes for the track it plays, counts as a listen.
                   if (const auto user = _userOf(req); user && track)
                       _profiles.recordListen(*user, *track);
                   sendJson(res, lyricsOf(track));
               }));
    server.Get("/api/favorites", guarded([this](const Request& req, Response& res) {
                   const std::int64_t user = _requireUser(req);
                   // Runs before the list is read so that the likes of a finished import show up
                   // even if the client stopped polling its status. It releases the database lock
                   // on return, before list is called.
                   _imports.applyFinished(user);
                   sendJson(res, _favorites.list(user));
               }));
    server.Post("/api/favorites/toggle", guarded([this](const Request& req, Response& res) {
                    const std::int64_t user = _requireUser(req);
                    sendJson(res, _favorites.toggle(user, parseJsonObject(req.body)));
                }));
}

void MusicService::_installAccounts(httplib::Server& server)
{
    // Shared by verify and login, the two routes that open a session. The token goes out in the
    // cookie header, next to the JSON answer.
    const auto signIn = [](Response& res, const SignedIn& signedIn) {
        res.set_header("Set-Cookie", sessionCookieHeader(signedIn.sessionToken));
        sendJson(res, signedIn.answer);
    };
    server.Post("/api/auth/register", guarded([this](const Request& req, Response& res) {
                    sendJson(res, _accounts.registerUser(parseJsonObject(req.body)));
                }));
    server.Post("/api/auth/verify", guarded([this, signIn](const Request& req, Response& res) {
                    // The client's address goes along with the body here and at login, but not at
                    // registration or resend.
                    signIn(res, _accounts.verify(parseJsonObject(req.body), req.remote_addr));
                }));
    server.Post("/api/auth/resend", guarded([this](const Request& req, Response& res) {
                    sendJson(res, _accounts.resend(parseJsonObject(req.body)));
                }));
    server.Post("/api/auth/login", guarded([this, signIn](const Request& req, Response& res) {
                    signIn(res, _accounts.login(parseJsonObject(req.body), req.remote_addr));
                }));
    server.Get("/api/auth/me", guarded([this](const Request& req, Response& res) {
                   sendJson(res, _accounts.me(_userOf(req)));
               }));
    server.Post("/api/auth/logout", guarded([this](const Request& req, Response& res) {
                    const std::string token = sessionCookie(req);
                    // Signing out without a cookie is no error: the service call is skipped, but
                    // the client still gets the expiring cookie and an "ok".
                    if (!token.empty())
                        _accounts.logout(token);
                    res.set_header("Set-Cookie", expiredSessionCookieHeader());
                    sendJson(res, Json{{"ok", true}});
                }));
    server.Post("/api/auth/username", guarded([this](const Request& req, Response& res) {
                    const std::int64_t user = _requireUser(req);
                    sendJson(res, _accounts.changeUsername(user, parseJsonObject(req.body)));
                }));
    // Decided once, at installation: with the mailbox off the route does not exist and the path
    // gets the ordinary 404.
    if (_mailbox.enabled()) {
        server.Get("/dev/last-code", guarded([this](const Request& req, Response& res) {
                       // Letter case and surrounding spaces in the query do not matter to the
                       // lookup.
                       const auto code = _mailbox.lastCode(asciiLower(trimmed(req.get_param_value("email"))));
                       if (!code)
                           throw ApiError(404, "Писем на этот адрес не было");
                       sendJson(res, Json{{"code", *code}});
                   }));
    }
    if (_options.devClock) {
        // Registered only when the option is on, like the mailbox route above.
        server.Post("/dev/clock", guarded([](const Request& req, Response& res) {
                        // A year at most per request, more than any code lifetime or import stage.
                        constexpr std::int64_t kMaxAdvanceMs = 366LL * 24 * 3600 * 1000;
                        // Parsed inside the handler so that a broken body becomes a 400 through
                        // guarded.
                        const Json body = parseJsonObject(req.body);
                        const auto advance = body.find("advance_ms");
                        // The order of the tests matters: the member has to exist before its type
                        // is looked at, and be an integer before it is compared. A text value, 1.5
                        // and even 1.0 are refused, as is 0, so a request can move the clock
                        // forward only.
                        if (advance == body.end() || !advance->is_number_integer() || *advance < 1 ||
                            *advance > kMaxAdvanceMs)
                            throw ApiError(400, "advance_ms: нужно целое число миллисекунд, от 1 до года");
                        advanceClock(advance->get<std::int64_t>());
                        sendJson(res, Json{{"ok", true}, {"now_ms", nowMs()}});
                    }));
    }
}

void MusicService::_installSocial(httplib::Server& server)
{
    server.Post("/api/profile", guarded([this](const Request& req, Response& res) {
                    const std::int64_t user = _requireUser(req);
                    sendJson(res, _profiles.update(user, parseJsonObject(req.body)));
                }));
    server.Post("/api/settings/avatar", guarded([this](const Request& req, Response& res) {
                    const std::int64_t user = _requireUser(req);
                    // The request body is the picture itself, not a form, and its type is taken
                    // from the Content-Type header.
                    sendJson(res, _profiles.uploadImage(user, ImageKind::Avatar,
                                                        req.get_header_value("Content-Type"), req.body));
                }));
    server.Post("/api/settings/banner", guarded([this](const Request& req, Response& res) {
                    const std::int64_t user = _requireUser(req);
                    sendJson(res, _profiles.uploadImage(user, ImageKind::Banner,
                                                        req.get_header_value("Content-Type"), req.body));
                }));
    server.Post("/api/settings/banner/delete", guarded([this](const Request& req, Response& res) {
                    sendJson(res, _profiles.removeImage(_requireUser(req), ImageKind::Banner));
                }));
    server.Get("/api/friends", guarded([this](const Request& req, Response& res) {
                   sendJson(res, _friends.list(_requireUser(req)));
               }));
    server.Post("/api/friends/request", guarded([this](const Request& req, Response& res) {
                    const std::int64_t user = _requireUser(req);
                    sendJson(res, _friends.request(user, parseJsonObject(req.body)));
                }));
    server.Post("/api/friends/respond", guarded([this](const Request& req, Response& res) {
                    const std::int64_t user = _requireUser(req);
                    sendJson(res, _friends.respond(user, parseJsonObject(req.body)));
                }));
    server.Post("/api/friends/remove", guarded([this](const Request& req, Response& res) {
                    const std::int64_t user = _requireUser(req);
                    sendJson(res, _friends.remove(user, parseJsonObject(req.body)));
                }));
    // The pattern takes everything after the prefix as the name, slashes included. The viewer may
    // be anonymous; the profile service is told who is asking, if anyone.
    server.Get(R"(/api/users/(.+))", guarded([this](const Request& req, Response& res) {
                   sendJson(res, _profiles.publicProfile(_userOf(req), req.matches[1].str()));
               }));
    server.Post("/api/import/yandex", guarded([this](const Request& req, Response& res) {
                    const std::int64_t user = _requireUser(req);
                    sendJson(res, _imports.start(user, parseJsonObject(req.body)));
                }));
    server.Get("/api/import/status", guarded([this](const Request& req, Response& res) {
                   const std::int64_t user = _requireUser(req);
                   sendJson(res, _imports.status(user, req.get_param_value("job")));
               }));
    server.Get("/api/update", guarded([this](const Request& req, Response& res) {
                   sendJson(res, _updates.check(req.get_param_value("platform")));
               }));
}

// Serves a track's generated sound for both the audio and the proxy route, so ranges and pacing
// work the same for each.
void MusicService::_serveAudio(const Request& req, Response& res, const CatalogueTrack& track)
{
    const AudioSynth synth(track.seed, track.durationSec);
    // The synth is captured by value: the server asks for the pieces after this function has
    // returned, when the local one is gone.
    ByteSource source = [synth](std::uint64_t offset, std::uint64_t length) {
        return synth.bytes(offset, length);
    };
    // Wraps the source before sendBytes gets it, so only the bytes of the requested range are
    // paced. A rate of 0 or less sends at full speed.
    if (_options.audioRateKbps > 0)
        source = paced(std::move(source), _options.audioRateKbps);
    sendBytes(req, res, synth.size(), "audio/wav", std::move(source));
}

// Common end of the three routes that draw covers; clients may keep the picture for a day.
void MusicService::_serveCover(Response& res, std::string_view artist, std::string_view title, int size)
{
    res.set_header("Cache-Control", "public, max-age=86400");
    res.set_content(_covers.png(artist, title, size), "image/png");
}

void MusicService::_installFiles(httplib::Server& server)
{
    server.Get(R"(/audio/([A-Za-z0-9_-]+)\.wav)", guarded([this](const Request& req, Response& res) {
                   const CatalogueTrack* track = _catalogue.byKey(req.matches[1].str());
                   // Tracks whose address does not begin with a slash are hosted outside as far as
                   // the catalogue goes. They are not found here, even with a valid key, and are
                   // reached through the proxy route.
                   if (!track || !track->url.starts_with('/'))
                       throw ApiError(404, "Трек не найден");
                   _serveAudio(req, res, *track);
               }));
    server.Get(R"(/covers/([A-Za-z0-9_-]+)\.png)", guarded([this](const Request& req, Response& res) {
                   const CatalogueTrack* track = _catalogue.byKey(req.matches[1].str());
                   // A track listed without a cover gets 404 here, although /api/cover can draw
                   // one from its artist and title.
                   if (!track || !track->cover)
                       throw ApiError(404, "Обложка не найдена");
                   _serveCover(res, track->artist, track->title, 600);
               }));
    server.Get("/api/cover", guarded([this](const Request& req, Response& res) {
                   // The size is read first, so one that is not a number is refused even for a
                   // known cover address; numbers outside the range are clamped.
                   const int size = static_cast<int>(
                       integerParam(req, "size", 600, CoverArt::kMinSize, CoverArt::kMaxSize));
                   // A known cover address draws that track's cover; nothing is ever fetched from elsewhere.
                   if (const CatalogueTrack* track = _catalogue.byCoverAddress(req.get_param_value("url")))
                       return _serveCover(res, track->artist, track->title, size);
                   const std::string artist = req.get_param_value("artist");
                   const std::string title = req.get_param_value("title");
                   // One of the two is enough to draw from.
                   if (artist.empty() && title.empty())
                       throw ApiError(400, "Нужны исполнитель или название");
                   _serveCover(res, artist, title, size);
               }));
    server.Get("/api/proxy", guarded([this](const Request& req, Response& res) {
                   // Not an open proxy: only the outside addresses of this catalogue, served from here.
                   const std::string url = req.get_param_value("url");
                   // Audio addresses are tried before covers. The request is passed on so that a
                   // Range header also works through this route.
                   if (const CatalogueTrack* track = _catalogue.byOutsideUrl(url))
                       return _serveAudio(req, res, *track);
                   if (const CatalogueTrack* track = _catalogue.byCoverAddress(url))
                       return _serveCover(res, track->artist, track->title, 600);
                   throw ApiError(403, "Этот адрес не из каталога");
               }));
    // The first group is the whole file name with its extension, as the second one is nested in
    // it. Only hex digits and one of two extensions match, so the name cannot contain a slash.
    server.Get(R"(/media/([0-9a-f]+\.(png|jpg)))", guarded([this](const Request& req, Response& res) {
                   const auto media = _profiles.media(req.matches[1].str());
                   if (!media)
                       throw ApiError(404, "Картинка не найдена");
                   // Each upload gets a new address, so an address never changes its picture.
                   res.set_header("Cache-Control", "public, max-age=31536000, immutable");
                   res.set_content(media->bytes, media->mime.c_str());
               }));
    server.Get(R"(/update/([A-Za-z0-9._-]+))", guarded([this](const Request& req, Response& res) {
                   // Looked up by the full request path, not by the captured file name.
                   const Updates::Package* package = _updates.packageAt(req.path);
                   if (!package)
                       throw ApiError(404, "Файл обновления не найден");
                   // A copy for the source below, which runs after this handler and so does not
                   // depend on the package pointer.
                   const std::string path = package->file;
                   sendBytes(req, res, package->size, package->mediaType.c_str(),
                             [path](std::uint64_t offset, std::uint64_t length) {
                                 // Opened anew for each piece, so no file handle is kept between
                                 // calls. A range starting at byte 100000 first seeks to 100000
                                 // and reads at most 64 KiB.
                                 std::ifstream in(path, std::ios::binary);
                                 in.seekg(static_cast<std::streamoff>(offset));
                                 std::string bytes(length, '\0');
                                 in.read(bytes.data(), static_cast<std::streamsize>(length));
                                 // Cuts the buffer to what was really read: a missing or shortened
                                 // file yields fewer bytes instead of zero padding.
                                 bytes.resize(
                                     static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
                                 return bytes;
                             });
               }));
    server.Get(R"(/t/(.+))", [this](const Request& req, Response& res) {
        const std::string id = req.matches[1].str();
        // A missing "track" member reads as null, so it takes the same not-found branch as an
        // explicit null. The value is copied out before the temporary answer goes away.
        const Json found = _shared.find(id)["track"];
        std::string html = "<!doctype html><html lang=\"ru\"><head><meta charset=\"utf-8\">"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><style>";
        html += kPageStyle;
        if (found.is_object()) {
            const std::string title = found["title"].get<std::string>();
            const std::string artist = found["artist"].get<std::string>();
            html += "</style><title>" + htmlEscaped(title) + " — sonvira</title></head><body><h1>" +
                    htmlEscaped(title) + "</h1><p>" + htmlEscaped(artist) + "</p>";
            res.status = 200;
        } else {
            html += "</style><title>sonvira</title></head><body><h1>Трек не найден</h1>";
            // The page counts as content, so the error handler does not replace it with JSON.
            res.status = 404;
        }
        // The link to the app is offered even for an unknown track. The id is first
        // percent-encoded for the address and then escaped for the attribute, as uriComponent
        // keeps the apostrophe; "a/b" becomes "a%2Fb" in the link but stays "a/b" in the visible
        // text.
        html += "<p><a href=\"sonvira://t/" + htmlEscaped(uriComponent(id)) +
                "\">Открыть в sonvira</a></p><p><code>sonvira://t/" + htmlEscaped(id) +
                "</code></p></body></html>";
        res.set_content(html, "text/html; charset=utf-8");
    });
    server.Get("/", [](const Request&, Response& res) {
        std::string html = "<!doctype html><html lang=\"ru\"><head><meta charset=\"utf-8\"><style>";
        html += kPageStyle;
        html += "</style><title>sonvira</title></head><body><h1>sonvira</h1>"
                "<p>Локальный музыкальный сервис для разработки: каталог, аккаунты, избранное, друзья, "
                "импорт и обновления.</p><p><code>/api/popular</code></p></body></html>";
        res.set_content(html, "text/html; charset=utf-8");
    });
}

} // namespace devservice
