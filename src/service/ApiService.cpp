/*
 * Turns calls into HTTP requests to the music service and its answers into tracks, JSON objects or
 * session changes. The operations are coroutines or thin wrappers whose requests all pass through
 * _send, which waits for ready(), adds the held cookie, reports the outcome to the connection,
 * keeps a new cookie and decodes the body. An operation then either lets a ServiceError reach its
 * caller or catches it and gives an empty result. The cookie and the session state are shared by
 * all of them, and the service may be destroyed during a wait, so coroutines hold a QPointer to it
 * where they go on to use members.
 */
#include "service/ApiService.h"

#include "core/ServiceAddresses.h"
#include "core/SessionState.h"

#include "core/JsonRead.h"
#include "core/OrderedJson.h"
#include "core/UriEncoding.h"
#include "service/CredentialStore.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>

#include <qcoronetworkreply.h>
#include <qcorosignal.h>

#include <algorithm>

// The failure lines of quiet operations; off unless QT_LOGGING_RULES turns "sonvira.api.debug" on.
Q_LOGGING_CATEGORY(lcApi, "sonvira.api", QtInfoMsg)

using namespace Qt::StringLiterals;
using Kind = ServiceError::Kind;

// Every awaited task is a named local: g++ 12 can destroy the temporaries of a co_await
// expression twice when the awaited task throws.

namespace {

// Sent with GET requests, which have no body; the next one goes with JSON bodies.
const QByteArray jsonType = "application/json";
const QByteArray jsonBodyType = "application/json; charset=utf-8";
const QString importNotStarted = u"Не удалось запустить импорт"_s;
const QString copiedNotice = u"Скопировано в буфер обмена"_s;

// Scheme, host and port: the service a cookie belongs to. Empty for an address without a host.
QString originOf(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    // Filling in the default port makes an https address with :443 and one without a port the same
    // origin. Another scheme without a port gets -1.
    const int defaultPort = scheme == "https"_L1 ? 443 : scheme == "http"_L1 ? 80 : -1;
    return u"%1://%2:%3"_s.arg(scheme, url.host().toLower()).arg(url.port(defaultPort));
}

// The cookie a response sets: the first Set-Cookie header (Qt joins several with line breaks),
// cut at its first ";". None when there is none or it could not go back out as a header.
std::optional<QString> cookieFrom(const QByteArray& setCookie)
{
    // split() gives at least one element even for empty input, so constFirst() is valid. "sid=ab;
    // Path=/" ends as "sid=ab": the attributes are dropped, and where the cookie may go is decided
    // by its origin alone.
    QByteArray value = setCookie.split('\n').constFirst();
    if (const qsizetype semicolon = value.indexOf(';'); semicolon >= 0)
        value.truncate(semicolon);
    value = value.trimmed();
    // A control character such as a line break would end the header early. Where char is signed,
    // bytes from 0x80 up are negative and are turned down as well.
    const bool printable =
        std::all_of(value.cbegin(), value.cend(), [](char c) { return c >= 0x20 && c != 0x7f; });
    if (value.isEmpty() || !printable)
        return std::nullopt;
    return QString::fromLatin1(value);
}

// The "username" of a user object, when it is a text.
std::optional<QString> usernameOf(const QJsonValue& user)
{
    const QJsonValue name = user.toObject().value("username"_L1);
    return name.isString() ? std::optional(name.toString()) : std::nullopt;
}

// Signing in, verifying an e-mail and renaming change the session only when this is false.
bool refused(const QJsonObject& answer)
{
    return ServiceAnswer::refusal(answer).has_value();
}

void logFailure(const QString& operation, const ServiceError& failure)
{
    qCDebug(lcApi).noquote() << operation + u" error: "_s + failure.message();
}

OrderedJsonObject trackBody(const Track& track)
{
    return OrderedJsonObject().insert(u"track"_s, track.toJson());
}

} // namespace

// The cookie store gets a raw pointer to the credentials, so _credentials must be declared before
// _cookies: it is then built first and destroyed last.
ApiService::ApiService(SessionState* session, ServiceAddresses* addresses, KeyValueStore* store,
                       std::unique_ptr<CredentialStore> credentials, Timeouts timeouts, QObject* parent)
    : QObject(parent), _session(session), _addresses(addresses), _credentials(std::move(credentials)),
      _cookies(std::make_unique<SessionCookieStore>(store, _credentials.get())), _timeouts(timeouts),
      _connection(new ServiceConnection(
          session, [this] { _probe(); }, timeouts.probeDelays, this))
{
    // Cookies are handled by hand and only for the service's own origin; a redirect is an answer
    // like any other, so the Cookie header never follows one to another host.
    _network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Not awaited, as a constructor cannot wait: the reading goes on by itself, and requests that
    // need its result wait in ready().
    _loadCookie();
}

// Defined here because the header only declares CredentialStore, and unique_ptr needs the whole
// type to delete it.
ApiService::~ApiService() = default;

QCoro::Task<> ApiService::_loadCookie()
{
    QPointer<ApiService> self(this);
    QCoro::Task<std::optional<SessionCookie>> reading = _cookies->load();
    std::optional<SessionCookie> loaded = co_await reading;
    if (!self)
        co_return;
    // A stored value has to pass the same test as a fresh one and come out unchanged. One with a
    // ";", outer spaces, a control character or text outside Latin-1 is ignored.
    if (loaded && cookieFrom(loaded->value.toLatin1()) == loaded->value)
        _cookie = std::move(loaded);
    // Set before the signal, so that a request made from a slot of cookieLoaded does not wait for
    // a signal already sent. Both also happen when there was no cookie, or requests would wait for
    // ever.
    _ready = true;
    emit cookieLoaded();
}

QCoro::Task<> ApiService::_probe()
{
    // The last member marks the request as plain, so the probe neither waits for ready() nor
    // carries or saves a cookie. Its answer is dropped, as the outcome has been reported by then.
    QCoro::Task<QJsonObject> request = _send({"GET", u"/api/auth/me"_s, {}, jsonType, _timeouts.probe, true});
    try {
        co_await request;
    } catch (const ServiceError& failure) {
        // told to the connection by _send
        logFailure(u"probe"_s, failure);
    }
}

QCoro::Task<> ApiService::ready()
{
    QPointer<ApiService> self(this);
    // cookieLoaded is sent once; waiting for it after the cookie has been read would never end.
    if (!_ready) {
        auto loaded = qCoro(this, &ApiService::cookieLoaded);
        co_await loaded;
        if (!self)
            co_return;
    }
    QCoro::Task<> restoring = _session->restored();
    co_await restoring;
}

// Takes the request by value, because the coroutine keeps running after the caller's arguments are
// gone. The steps depend on their order: wait, read the address, send, report the outcome, keep
// the cookie, sort out failures, decode.
QCoro::Task<QJsonObject> ApiService::_send(Request request)
{
    QPointer<ApiService> self(this);
    if (!request.plain) {
        QCoro::Task<> loaded = ready();
        co_await loaded;
        if (!self)
            throw ServiceError(Kind::Connection, u"the client was closed"_s);
    }

    // Read after the wait, since restoring the saved state can change the service's address. The
    // origin stays in a local, so that a cookie is filed under the service that was asked even if
    // the address changes before the answer.
    const QUrl url(_addresses->onService(request.path));
    const QString origin = originOf(url);
    QNetworkRequest outgoing(url);
    // Manual in both directions keeps Qt's own cookie jar out: it adds no cookie to the request
    // and stores none from the answer.
    outgoing.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    outgoing.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    outgoing.setTransferTimeout(request.timeoutMs);
    if (!request.plain)
        outgoing.setRawHeader("Content-Type", request.contentType);
    // The test for an empty origin keeps two addresses without a host from counting as the same
    // service.
    if (!request.plain && _cookie && !origin.isEmpty() && _cookie->origin == origin)
        outgoing.setRawHeader("Cookie", _cookie->value.toLatin1());

    // Whatever is not "GET" goes out as a POST, so another method needs a branch of its own here.
    QPointer<QNetworkReply> reply =
        request.method == "GET" ? _network.get(outgoing) : _network.post(outgoing, request.body);
    // Runs on each way out, thrown errors included. The reply is deleted later rather than at once
    // because this coroutine may be resumed from the reply's own signal.
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    QCoro::Task<bool> finished = qCoro(reply.data()).waitForFinished();
    co_await finished;
    // The replies belong to _network and go with the service, so both pointers are tested before
    // members or the reply are touched.
    if (!self || !reply)
        throw ServiceError(Kind::Connection, u"the client was closed"_s);

    const QNetworkReply::NetworkError error = reply->error();
    // A status of any kind, 500 included, means that the service spoke. Without one, as when the
    // time ran out before a status came, it is reported as unreachable.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (answered)
        _connection->reportAnswered();
    else
        _connection->reportUnreachable();
    // Done before the failure checks, so a cookie is kept even when the body then breaks off or
    // cannot be read.
    if (answered && !request.plain)
        _saveCookie(reply->rawHeader("Set-Cookie"), origin);
    // Qt aborts a request whose transfer time has run out and reports it as cancelled, so a
    // cancelled request counts as a timeout. This must come before the next test, whose range
    // holds both codes and would make them connection errors.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw ServiceError(Kind::Timeout, u"no answer within %1 ms"_s.arg(request.timeoutMs));
    // Error statuses come with an answer to read; only a broken transfer fails here.
    const bool transferBroke =
        (error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError) ||
        error == QNetworkReply::ProtocolFailure;
    // A 404 or a 500 has an error code outside the range above, so its body is still decoded. A
    // connection cut after the status had come is answered and broken at once, and fails here.
    if (!answered || transferBroke) {
        const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
        throw ServiceError(Kind::Connection, u"no answer (%1)"_s.arg(QString::fromLatin1(name)));
    }
    co_return ServiceAnswer::decode(reply->rawHeader("Content-Type"), reply->readAll());
}

// This wrapper and the two for posting and uploading are not coroutines: they fill in a request
// and hand on the task of _send, so a failure appears where the caller awaits it.
QCoro::Task<QJsonObject> ApiService::_get(QString path)
{
    return _send({"GET", std::move(path), {}, jsonType, _timeouts.generic});
}

QCoro::Task<QJsonObject> ApiService::getPlain(QString path, int timeoutMs)
{
    return _send({"GET", std::move(path), {}, jsonType, timeoutMs, true});
}

QCoro::Task<QJsonObject> ApiService::_post(QString path, OrderedJsonObject body)
{
    return _send({"POST", std::move(path), body.toJson(), jsonBodyType, _timeouts.generic});
}

QCoro::Task<QJsonObject> ApiService::_upload(QString path, QByteArray bytes, QString mediaType, int timeoutMs)
{
    return _send({"POST", std::move(path), std::move(bytes), mediaType.toLatin1(), timeoutMs});
}

void ApiService::_saveCookie(const QByteArray& setCookie, const QString& origin)
{
    // An answer that sets no cookie, or one that could not be sent back, leaves the held cookie as
    // it is.
    if (setCookie.isEmpty())
        return;
    const std::optional<QString> value = cookieFrom(setCookie);
    if (!value)
        return;
    _cookie = SessionCookie{*value, origin};
    _cookies->save(*_cookie);
}

// Memory and store are cleared together: with the store alone the next request would still carry
// the cookie, and with memory alone it would return at the next start.
void ApiService::_forgetCookie()
{
    _cookie.reset();
    _cookies->clear();
}

void ApiService::_signOutLocally()
{
    _forgetCookie();
    // The session is told only if it was signed in. Unlike logout(), this does not call
    // clearUserState().
    if (_session->isLoggedIn())
        _session->setLoggedIn(false);
}

// Session

QCoro::Task<bool> ApiService::checkSession()
{
    QPointer<ApiService> self(this);
    QCoro::Task<> loaded = ready();
    co_await loaded;
    // Without a cookie there is nothing to ask about: no request is made and the session state
    // stays as it is.
    if (!self || !_cookie)
        co_return false;
    if (_cookie->origin != originOf(QUrl(_addresses->baseUrl()))) {
        // The cookie was set by another service than the one configured now: it is not sent
        // there, and the listener starts without a session.
        _signOutLocally();
        co_return false;
    }

    QCoro::Task<QJsonObject> request = _get(u"/api/auth/me"_s);
    QJsonObject answer;
    try {
        answer = co_await request;
    } catch (const ServiceError& failure) {
        // Offline: the cookie and the saved signed-in state stay.
        logFailure(u"checkSession"_s, failure);
        co_return false;
    }
    // An answer that could be read but has no user object ends the session, whatever its HTTP
    // status. Only a thrown failure leaves the session alone.
    const QJsonValue user = answer.value("user"_L1);
    if (user.isObject()) {
        _session->setLoggedIn(true, usernameOf(user));
        co_return true;
    }
    _signOutLocally();
    co_return false;
}

QCoro::Task<> ApiService::logout()
{
    QPointer<ApiService> self(this);
    QCoro::Task<QJsonObject> request = _post(u"/api/auth/logout"_s, OrderedJsonObject());
    try {
        co_await request;
    } catch (const ServiceError& failure) {
        logFailure(u"logout"_s, failure);
    }
    // A service destroyed during the wait also shows up as a ServiceError, which was caught above,
    // so the pointer has to be tested before members are used.
    if (!self)
        co_return;
    // Comes after the request, which needs the cookie to say whose session ends, and also after a
    // failed one. A cookie set by the answer itself is dropped here too.
    _forgetCookie();
    _session->clearUserState();
    _session->setLoggedIn(false);
}

// Catalogue and playback

QCoro::Task<QList<Track>> ApiService::_trackList(QString operation, QString path, QString member)
{
    QCoro::Task<QJsonObject> request = _get(path);
    try {
        const QJsonObject answer = co_await request;
        co_return ServiceAnswer::tracks(answer, member);
    } catch (const ServiceError& failure) {
        logFailure(operation, failure);
    }
    // Reached after a failure; the caller cannot tell this from a list that is really empty.
    co_return {};
}

QCoro::Task<QList<Track>> ApiService::getPopular()
{
    return _trackList(u"getPopular"_s, u"/api/popular?limit=50"_s, u"tracks"_s);
}

QCoro::Task<QList<Track>> ApiService::getWave(bool refresh)
{
    return _trackList(u"getWave"_s, refresh ? u"/api/wave?refresh=1"_s : u"/api/wave"_s, u"tracks"_s);
}

QCoro::Task<QList<Track>> ApiService::search(QString query, int limit)
{
    // Both values go into one arg() call: with two calls, the second would also replace the "%2"
    // of an escape such as "%2F" in the query.
    return _trackList(u"search"_s,
                      u"/api/search?q=%1&limit=%2"_s.arg(uri::component(query), QString::number(limit)),
                      u"results"_s);
}

QCoro::Task<std::optional<Track>> ApiService::getTrack(QString id)
{
    QCoro::Task<QJsonObject> request = _get(u"/api/track?id="_s + uri::component(id));
    try {
        const QJsonObject answer = co_await request;
        const QJsonValue track = answer.value("track"_L1);
        // An answer without a track object ends like a failed request: none, and no debug line.
        if (track.isObject())
            co_return Track::fromJson(track.toObject());
    } catch (const ServiceError&) {
        // Unknown links are ignored silently.
    }
    co_return std::nullopt;
}

QCoro::Task<QString> ApiService::trackShareText(Track track)
{
    const QString plain = track.artist() + u" — "_s + track.title();
    // Music found on the device has no page on the service.
    if (track.id().startsWith("dev"_L1))
        co_return plain;
    // The link needs the id that the service answers with, not the one the track carries, so the
    // track is posted first.
    QCoro::Task<QJsonObject> request = _post(u"/api/track"_s, trackBody(track));
    try {
        const QJsonObject answer = co_await request;
        const QString id = json::anyAsText(answer.value("id"_L1));
        // An answer without an id, such as a refusal, leads to the plain text just as a failure
        // does.
        if (!id.isEmpty())
            co_return plain + u'\n' + _addresses->shareUrl(id);
    } catch (const ServiceError&) {
        // The plain text is shared instead.
    }
    co_return plain;
}

QCoro::Task<> ApiService::shareTrack(Track track)
{
    QPointer<ApiService> self(this);
    QCoro::Task<QString> shareText = trackShareText(std::move(track));
    const QString text = co_await shareText;
    if (!self)
        co_return;
    // The desktop has no share sheet: the text goes to the clipboard.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        // The notice follows the copy and is skipped when there is no clipboard, so it does not
        // announce a copy that was not made.
        clipboard->setText(text);
        emit notice(copiedNotice);
    }
}

QCoro::Task<std::optional<QJsonObject>> ApiService::getLyrics(QString artist, QString title)
{
    const QString path =
        u"/api/lyrics?artist=%1&track=%2"_s.arg(uri::component(artist), uri::component(title));
    // Calls _send itself because _get would apply the generic limit: 10 s by default, against 15 s
    // for lyrics.
    QCoro::Task<QJsonObject> request = _send({"GET", path, {}, jsonType, _timeouts.lyrics});
    try {
        const QJsonObject answer = co_await request;
        co_return answer;
    } catch (const ServiceError& failure) {
        // The kind changes only the debug line; a timeout and another failure both give none.
        if (failure.kind() == Kind::Timeout)
            qCDebug(lcApi).noquote() << u"getLyrics timeout for "_s + artist + u" - "_s + title;
        else
            logFailure(u"getLyrics"_s, failure);
    }
    co_return std::nullopt;
}

// Favourites

QCoro::Task<std::optional<QList<Track>>> ApiService::getFavorites()
{
    QCoro::Task<QJsonObject> request = _get(u"/api/favorites"_s);
    try {
        const QJsonObject answer = co_await request;
        co_return ServiceAnswer::tracks(answer, u"favorites"_s);
    } catch (const ServiceError& failure) {
        logFailure(u"getFavorites"_s, failure);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> ApiService::toggleFavorite(Track track)
{
    QCoro::Task<std::optional<LikeAnswer>> request = toggleFavoriteAnswer(std::move(track));
    const std::optional<LikeAnswer> answer = co_await request;
    if (!answer)
        co_return std::nullopt;
    // NotLiked and Refused both turn into false; a failed request stays none.
    co_return *answer == LikeAnswer::Liked;
}

QCoro::Task<std::optional<ApiService::LikeAnswer>> ApiService::toggleFavoriteAnswer(Track track)
{
    QCoro::Task<QJsonObject> request = _post(u"/api/favorites/toggle"_s, trackBody(track));
    try {
        const QJsonObject answer = co_await request;
        // Only the JSON value true counts, not the text "true" or the number 1. It is tested
        // first, so it wins over an "error" member in the same answer.
        if (answer.value("liked"_L1) == QJsonValue(true))
            co_return LikeAnswer::Liked;
        co_return refused(answer) ? LikeAnswer::Refused : LikeAnswer::NotLiked;
    } catch (const ServiceError& failure) {
        logFailure(u"toggleFavorite"_s, failure);
    }
    co_return std::nullopt;
}

// Accounts

QCoro::Task<QJsonObject> ApiService::registerUser(QString username, QString password, QString email,
                                                  QString displayName)
{
    // Registration does not sign in: the e-mail code does.
    return _post(u"/api/auth/register"_s, OrderedJsonObject()
                                              .insert(u"username"_s, username)
                                              .insert(u"password"_s, password)
                                              .insert(u"email"_s, email)
                                              .insert(u"display_name"_s, displayName));
}

QCoro::Task<QJsonObject> ApiService::verifyEmail(QString email, QString code)
{
    QPointer<ApiService> self(this);
    QCoro::Task<QJsonObject> request =
        _post(u"/api/auth/verify"_s, OrderedJsonObject().insert(u"email"_s, email).insert(u"code"_s, code));
    // Not caught here: a ServiceError goes on to the caller and the session stays as it was.
    const QJsonObject answer = co_await request;
    // By now _send has kept the cookie that came with the answer, so the state changed here
    // matches it. The user state is cleared before the sign-in, so that nothing of an earlier
    // listener is there when the new one is announced.
    if (self && !refused(answer)) {
        _session->clearUserState();
        _session->setLoggedIn(true, usernameOf(answer.value("user"_L1)));
    }
    co_return answer;
}

QCoro::Task<QJsonObject> ApiService::resendCode(QString email)
{
    return _post(u"/api/auth/resend"_s, OrderedJsonObject().insert(u"email"_s, email));
}

QCoro::Task<QJsonObject> ApiService::login(QString username, QString password)
{
    QPointer<ApiService> self(this);
    QCoro::Task<QJsonObject> request =
        _post(u"/api/auth/login"_s,
              OrderedJsonObject().insert(u"username"_s, username).insert(u"password"_s, password));
    const QJsonObject answer = co_await request;
    if (self && !refused(answer)) {
        // The same order as in verifyEmail(), but the name is the one passed in, not one read from
        // the answer.
        _session->clearUserState();
        _session->setLoggedIn(true, username);
    }
    co_return answer;
}

QCoro::Task<std::optional<QJsonObject>> ApiService::getMe()
{
    QCoro::Task<QJsonObject> request = _get(u"/api/auth/me"_s);
    try {
        const QJsonObject answer = co_await request;
        const QJsonValue user = answer.value("user"_L1);
        // A missing or null user is a normal answer for someone not signed in, so it gives none
        // without a debug line. Unlike checkSession(), this leaves the session alone.
        if (user.isUndefined() || user.isNull())
            co_return std::nullopt;
        // Thrown to the handler just below, so that a malformed answer is logged like a failed
        // request and also gives none.
        if (!user.isObject())
            throw ServiceError(Kind::InvalidAnswer, u"\"user\" is not an object"_s);
        co_return answer;
    } catch (const ServiceError& failure) {
        logFailure(u"getMe"_s, failure);
    }
    co_return std::nullopt;
}

QCoro::Task<QJsonObject> ApiService::changeUsername(QString username)
{
    QPointer<ApiService> self(this);
    QCoro::Task<QJsonObject> request =
        _post(u"/api/auth/username"_s, OrderedJsonObject().insert(u"username"_s, username));
    const QJsonObject answer = co_await request;
    // The listener is the same under a new name, so the user state is not cleared as it is at
    // sign-in.
    if (self && !refused(answer))
        _session->setLoggedIn(true, username);
    co_return answer;
}

QCoro::Task<QJsonObject> ApiService::updateProfile(QString displayName, QString bio)
{
    return _post(u"/api/profile"_s,
                 OrderedJsonObject().insert(u"display_name"_s, displayName).insert(u"bio"_s, bio));
}

QCoro::Task<QJsonObject> ApiService::removeAvatar()
{
    // Posts to the same path as updateProfile(), but with the avatar's member alone, so the name
    // and the bio are not sent along.
    return _post(u"/api/profile"_s, OrderedJsonObject().insert(u"avatar_url"_s, u""_s));
}

QCoro::Task<QJsonObject> ApiService::uploadAvatar(QByteArray bytes, QString mediaType)
{
    // Uploads have limits of their own: by default 30 s without data moving here and 40 s for a
    // banner, against 10 s for ordinary requests.
    return _upload(u"/api/settings/avatar"_s, std::move(bytes), std::move(mediaType), _timeouts.avatarUpload);
}

QCoro::Task<QJsonObject> ApiService::uploadBanner(QByteArray bytes, QString mediaType)
{
    return _upload(u"/api/settings/banner"_s, std::move(bytes), std::move(mediaType), _timeouts.bannerUpload);
}

QCoro::Task<QJsonObject> ApiService::removeBanner()
{
    return _post(u"/api/settings/banner/delete"_s, OrderedJsonObject());
}

// Friends and public profiles

QCoro::Task<QJsonObject> ApiService::getFriends()
{
    return _get(u"/api/friends"_s);
}

QCoro::Task<QJsonObject> ApiService::friendRequest(QString username)
{
    return _post(u"/api/friends/request"_s, OrderedJsonObject().insert(u"username"_s, username));
}

QCoro::Task<QJsonObject> ApiService::friendRespond(QString username, bool accept)
{
    return _post(u"/api/friends/respond"_s,
                 OrderedJsonObject().insert(u"username"_s, username).insert(u"accept"_s, accept));
}

QCoro::Task<QJsonObject> ApiService::friendRemove(QString username)
{
    return _post(u"/api/friends/remove"_s, OrderedJsonObject().insert(u"username"_s, username));
}

QCoro::Task<QJsonObject> ApiService::publicProfile(QString username)
{
    // The name is encoded as one path segment, so that a "/" or "?" in it does not change which
    // address is asked.
    return _get(u"/api/users/"_s + uri::component(username));
}

// Import of likes

QCoro::Task<QString> ApiService::startYandexImport(QString token)
{
    QCoro::Task<QJsonObject> request =
        _post(u"/api/import/yandex"_s, OrderedJsonObject().insert(u"token"_s, token));
    QJsonObject answer;
    try {
        answer = co_await request;
    } catch (const ServiceError& error) {
        // A refusal passes on unchanged, with its own text; the failures below keep their kind but
        // get the general one.
        if (error.kind() == Kind::Refused)
            throw;
        // No answer, or one that cannot be read: the listener is told in the import's own words.
        logFailure(u"startYandexImport"_s, error);
        throw ServiceError(error.kind(), importNotStarted);
    }
    const QJsonValue job = answer.value("job"_L1);
    const QString jobId = json::anyAsText(job);
    // A started import needs both "ok": true and a job id. With either missing it counts as
    // refused, even when the answer names no error.
    if (answer.value("ok"_L1) == QJsonValue(true) && !jobId.isEmpty())
        co_return jobId;
    // An absent error and an empty one both fall back to the general text, so the listener does
    // not get an empty message. This throw lies outside the try block and goes straight to the
    // caller.
    const QString error = ServiceAnswer::refusal(answer).value_or(QString());
    throw ServiceError(Kind::Refused, error.isEmpty() ? importNotStarted : error);
}

QCoro::Task<std::optional<QJsonObject>> ApiService::importStatus(QString job)
{
    QCoro::Task<QJsonObject> request = _get(u"/api/import/status?job="_s + uri::component(job));
    try {
        const QJsonObject answer = co_await request;
        // All four members must be there with the right type, so that a caller can read the
        // progress without checking each one. An answer lacking one gives none, like a failed
        // request, and the next poll can try again.
        const bool wellTyped = json::text(answer, "state"_L1) && json::integer(answer, "total"_L1) &&
                               json::integer(answer, "done"_L1) && json::integer(answer, "matched"_L1);
        if (wellTyped)
            co_return answer;
    } catch (const ServiceError&) {
        // Polling goes on; a missed status is not worth a line.
    }
    co_return std::nullopt;
}
