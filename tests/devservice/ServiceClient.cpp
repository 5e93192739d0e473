/*
 * Sends requests to the service one at a time and returns each reply as a plain value, so a test
 * can be written as a straight run of steps. The verb helpers all end in send(), which adds the
 * stored cookie, waits for the reply and takes over a new cookie if the reply brings one. The
 * account helpers are built on these, so after a successful sign-up the client's later requests
 * belong to that user. The free functions at the end reduce JSON arrays to lists that are easy to
 * compare.
 */
#include "ServiceClient.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSignalSpy>

namespace {
// Cookies are the client's own business here, never Qt's jar.
class NoCookies : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};
} // namespace

ServiceClient::ServiceClient(QString baseUrl) : _baseUrl(std::move(baseUrl))
{
    // The access manager takes ownership of the jar and deletes it.
    _nam.setCookieJar(new NoCookies);
}

QByteArray ServiceAnswer::header(const QByteArray& name) const
{
    // The first match wins. HTTP header names have no fixed case, so "set-cookie" also answers a
    // request for "Set-Cookie".
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

ServiceAnswer ServiceClient::send(const QByteArray& method, const QString& target, const QByteArray& body,
                                  const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QNetworkRequest request(QUrl(_baseUrl + target));
    // A redirect is handed back as it came, so a test sees its 3xx status and headers instead of
    // the page behind it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // This goes in before the caller's headers: setRawHeader() replaces an earlier value, so a
    // "Cookie" passed in by the caller wins over the stored one.
    if (!_cookie.isEmpty())
        request.setRawHeader("Cookie", _cookie);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = nullptr;
    if (method == "HEAD") {
        reply = _nam.head(request); // as a custom verb Qt would wait for a body
    } else {
        // Qt reads the body while the request runs, so the buffer has to outlive this block. As a
        // child of the reply it is deleted together with it.
        auto* buffer = new QBuffer;
        buffer->setData(body);
        reply = _nam.sendCustomRequest(request, method, buffer);
        buffer->setParent(reply);
    }
    // The check comes first because a spy made after the signal was emitted would wait the full 30
    // seconds for nothing.
    if (!reply->isFinished()) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(30000);
    }
    ServiceAnswer answer;
    // Without an HTTP response the attribute is not set and the status comes out as 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.headers = reply->rawHeaderPairs();
    // A body that is not JSON gives a null document and so an empty object; isJsonObject tells
    // that case from a real "{}".
    const QJsonDocument document = QJsonDocument::fromJson(answer.body);
    answer.isJsonObject = document.isObject();
    answer.json = document.object();
    const QByteArray setCookie = reply->rawHeader("Set-Cookie");
    // "sid=abc; HttpOnly" is stored as "sid=abc".
    if (!setCookie.isEmpty())
        _cookie = setCookie.left(setCookie.indexOf(';'));
    reply->deleteLater();
    return answer;
}

ServiceAnswer ServiceClient::get(const QString& target, const QList<QPair<QByteArray, QByteArray>>& headers)
{
    return send("GET", target, {}, headers);
}

ServiceAnswer ServiceClient::head(const QString& target)
{
    return send("HEAD", target, {}, {});
}

ServiceAnswer ServiceClient::post(const QString& target, const QJsonObject& body)
{
    return send("POST", target, QJsonDocument(body).toJson(QJsonDocument::Compact),
                {{"Content-Type", "application/json; charset=utf-8"}});
}

ServiceAnswer ServiceClient::postRaw(const QString& target, const QByteArray& body,
                                     const QByteArray& contentType)
{
    return send("POST", target, body, {{"Content-Type", contentType}});
}

QString ServiceClient::lastCode(const QString& email)
{
    // Encoding keeps characters such as "+" and "&" in the address from changing the query. The
    // result is empty when the answer holds no code.
    return get(QStringLiteral("/dev/last-code?email=") + QString::fromUtf8(QUrl::toPercentEncoding(email)))
        .json.value(QStringLiteral("code"))
        .toString();
}

bool ServiceClient::advanceClock(std::chrono::milliseconds by)
{
    return post(QStringLiteral("/dev/clock"), {{"advance_ms", qint64(by.count())}}).json.value("ok").toBool();
}

bool ServiceClient::signUp(const QString& username, const QString& password)
{
    const QString email = username.toLower() + QStringLiteral("@example.com");
    const ServiceAnswer registered = post(QStringLiteral("/api/auth/register"),
                                          {{"username", username}, {"password", password}, {"email", email}});
    if (registered.json.contains(QStringLiteral("error")))
        return false;
    const ServiceAnswer verified =
        post(QStringLiteral("/api/auth/verify"), {{"email", email}, {"code", lastCode(email)}});
    // The answer to the confirmation has already set the cookie in send(), so no separate sign-in
    // follows.
    return verified.json.value(QStringLiteral("user")).isObject();
}

bool ServiceClient::signUpWithoutEmail(const QString& username, const QString& password)
{
    const ServiceAnswer registered =
        post(QStringLiteral("/api/auth/register"), {{"username", username}, {"password", password}});
    if (registered.json.contains(QStringLiteral("error")))
        return false;
    const ServiceAnswer login =
        post(QStringLiteral("/api/auth/login"), {{"username", username}, {"password", password}});
    return login.json.value(QStringLiteral("user")).isObject();
}

QStringList usernames(const QJsonValue& users)
{
    QStringList names;
    // A value that is not an array gives an empty list, while an entry without the member adds an
    // empty string and so keeps its place.
    for (const QJsonValue& user : users.toArray())
        names.append(user.toObject().value(QStringLiteral("username")).toString());
    return names;
}

QStringList trackIds(const QJsonValue& tracks)
{
    QStringList ids;
    for (const QJsonValue& track : tracks.toArray())
        ids.append(track.toObject().value(QStringLiteral("id")).toString());
    return ids;
}
