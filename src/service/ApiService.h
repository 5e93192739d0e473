#pragma once

#include "core/QmlRootInstance.h"
#include "core/Track.h"
#include "service/ServiceConnection.h"
#include "service/SessionCookieStore.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class CredentialStore;
class KeyValueStore;
class OrderedJsonObject;
class ServiceAddresses;
class SessionState;

// How long a service request may go without any data moving, in milliseconds.
struct ServiceTimeouts
{
    int generic = 10'000;
    int lyrics = 15'000;
    int avatarUpload = 30'000;
    int bannerUpload = 40'000;
    // The probe of a service that could not be reached, and how often it is sent.
    int probe = 5'000;
    ProbeDelays probeDelays{};
};

// The one client of the music service's HTTP API: the signed-in session (a cookie that survives
// restarts) and every operation of the service.
//
// Every request waits until the stored cookie has been read, asks the base URL anew, sends
// "Content-Type" and, to the origin that set it, the "Cookie", captures any cookie the answer sets,
// and reads the answer as a JSON object whatever its HTTP status. Operations fail in one of three
// ways: quiet (an empty result and one "sonvira.api" debug line), raising (a ServiceError reaches
// the caller) or answer (the service's refusal comes back in the object's "error" member). Every
// outcome, answered or not, is told to connection(), which probes the service while it is away.
class ApiService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using Timeouts = ServiceTimeouts;

    // Starts reading the stored cookie at once; requests made meanwhile wait for it. Requests go to
    // the addresses' base, asked anew for each; sign-in and sign-out land in the session.
    ApiService(SessionState* session, ServiceAddresses* addresses, KeyValueStore* store,
               std::unique_ptr<CredentialStore> credentials, Timeouts timeouts = {},
               QObject* parent = nullptr);
    ~ApiService() override;

    static ApiService* create(QQmlEngine*, QJSEngine*) { return QmlRootInstance<ApiService>::get(); }

    // Whether the service can be reached, from the outcomes of this client's requests.
    ServiceConnection* connection() const { return _connection; }

    // Whether a session cookie is held (not whether the service still accepts it).
    bool hasSession() const { return _cookie.has_value(); }
    // Completes when the stored cookie has been read (or could not be) and the saved state has restored
    // the saved service address and sign-in state that requests and the session check rely on.
    QCoro::Task<> ready();
    // Completes when the cookie's background writes are done.
    QCoro::Task<> cookieSettled() { return _cookies->settled(); }

    // Session. checkSession is true when the service confirms the held session; it signs out when
    // the service says the session is over, and changes nothing when the service cannot be asked.
    QCoro::Task<bool> checkSession();
    // Always signs out locally, whether or not the service was reached.
    QCoro::Task<> logout();
    // For QML ("Выйти" signs out at once, without waiting).
    Q_INVOKABLE void startLogout() { logout(); }

    // Catalogue and playback (quiet).
    QCoro::Task<QList<Track>> getPopular();
    QCoro::Task<QList<Track>> getWave(bool refresh);
    static constexpr int kSearchLimit = 40;
    QCoro::Task<QList<Track>> search(QString query, int limit = kSearchLimit);
    QCoro::Task<std::optional<Track>> getTrack(QString id);
    // The artist, " — " and the title, with the track's web link on a second line when the
    // service gave it an id.
    QCoro::Task<QString> trackShareText(Track track);
    // Copies the share text to the clipboard and announces it with notice().
    QCoro::Task<> shareTrack(Track track);
    // For QML, which cannot wait for it.
    Q_INVOKABLE void startShareTrack(const Track& track) { shareTrack(track); }
    QCoro::Task<std::optional<QJsonObject>> getLyrics(QString artist, QString title);

    // Favourites (quiet): none on failure, unlike an empty list.
    QCoro::Task<std::optional<QList<Track>>> getFavorites();
    // The track's state after the toggle: true only when the answer says "liked": true, so a
    // refusal reads as false.
    QCoro::Task<std::optional<bool>> toggleFavorite(Track track);
    // The answer to a toggle, with a refusal (an "error" member) told apart from "not liked".
    enum class LikeAnswer { Liked, NotLiked, Refused };
    QCoro::Task<std::optional<LikeAnswer>> toggleFavoriteAnswer(Track track);

    // Accounts (raising and answer unless stated).
    QCoro::Task<QJsonObject> registerUser(QString username, QString password, QString email = {},
                                          QString displayName = {});
    QCoro::Task<QJsonObject> verifyEmail(QString email, QString code);
    QCoro::Task<QJsonObject> resendCode(QString email);
    QCoro::Task<QJsonObject> login(QString username, QString password);
    // Quiet: the whole answer when it holds a user, else none.
    QCoro::Task<std::optional<QJsonObject>> getMe();
    QCoro::Task<QJsonObject> changeUsername(QString username);
    QCoro::Task<QJsonObject> updateProfile(QString displayName, QString bio);
    QCoro::Task<QJsonObject> removeAvatar();
    // The body is the image's bytes as they are, sent with the given media type.
    QCoro::Task<QJsonObject> uploadAvatar(QByteArray bytes, QString mediaType);
    QCoro::Task<QJsonObject> uploadBanner(QByteArray bytes, QString mediaType);
    QCoro::Task<QJsonObject> removeBanner();

    // Friends and public profiles (raising and answer).
    QCoro::Task<QJsonObject> getFriends();
    QCoro::Task<QJsonObject> friendRequest(QString username);
    QCoro::Task<QJsonObject> friendRespond(QString username, bool accept);
    QCoro::Task<QJsonObject> friendRemove(QString username);
    QCoro::Task<QJsonObject> publicProfile(QString username);

    // Import of likes. startYandexImport gives the job id, else raises with a text for the listener:
    // the service's refusal, or "Не удалось запустить импорт" (also without a readable answer);
    // importStatus is quiet and silent.
    QCoro::Task<QString> startYandexImport(QString token);
    QCoro::Task<std::optional<QJsonObject>> importStatus(QString job);

    // A plain GET of a service path (raising): no session cookie, no wait for the stored one, and
    // any cookie the answer sets is ignored. For the update check.
    QCoro::Task<QJsonObject> getPlain(QString path, int timeoutMs);

signals:
    // A short text for the listener, shown by the root as a floating notice.
    void notice(const QString& text);
    // The stored cookie has been read.
    void cookieLoaded();

private:
    struct Request
    {
        QByteArray method;
        QString path; // begins with "/", may carry a query
        QByteArray body;
        QByteArray contentType;
        int timeoutMs;
        bool plain = false; // without the session
    };

    QCoro::Task<> _loadCookie();
    // A plain "who am I" without the session: any answer means the service is back.
    QCoro::Task<> _probe();
    QCoro::Task<QJsonObject> _send(Request request);
    QCoro::Task<QJsonObject> _get(QString path);
    QCoro::Task<QJsonObject> _post(QString path, OrderedJsonObject body);
    QCoro::Task<QJsonObject> _upload(QString path, QByteArray bytes, QString mediaType, int timeoutMs);
    void _saveCookie(const QByteArray& setCookie, const QString& origin);
    void _forgetCookie();
    // Forgets the session and shows the listener signed out.
    void _signOutLocally();
    // A quiet catalogue call: the track list under `member`, or an empty list and a debug line.
    QCoro::Task<QList<Track>> _trackList(QString operation, QString path, QString member);

    SessionState* _session;
    ServiceAddresses* _addresses;
    std::unique_ptr<CredentialStore> _credentials;
    std::unique_ptr<SessionCookieStore> _cookies;
    Timeouts _timeouts;
    ServiceConnection* _connection;
    QNetworkAccessManager _network;
    std::optional<SessionCookie> _cookie;
    bool _ready = false;
};
