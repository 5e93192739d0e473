#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>

#include <chrono>

// One answer of the service as a test reads it.
struct ServiceAnswer
{
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QJsonObject json; // empty when the body is not a JSON object
    bool isJsonObject = false;

    QByteArray header(const QByteArray& name) const;
    QString error() const { return json.value(QStringLiteral("error")).toString(); }
};

// A listener talking to the service: its own cookie, kept the way the app keeps it (the part of
// Set-Cookie before the first ";", replaced by every answer that carries one).
class ServiceClient
{
public:
    explicit ServiceClient(QString baseUrl);

    // Any method, body and headers.
    ServiceAnswer send(const QByteArray& method, const QString& target, const QByteArray& body,
                       const QList<QPair<QByteArray, QByteArray>>& headers);
    ServiceAnswer get(const QString& target, const QList<QPair<QByteArray, QByteArray>>& headers = {});
    ServiceAnswer head(const QString& target);
    ServiceAnswer post(const QString& target, const QJsonObject& body);
    ServiceAnswer postRaw(const QString& target, const QByteArray& body, const QByteArray& contentType);

    QByteArray cookie() const { return _cookie; }
    void setCookie(const QByteArray& cookie) { _cookie = cookie; }

    // Registers with an e-mail address, reads the code at /dev/last-code and confirms it: signed in.
    bool signUp(const QString& username, const QString& password = QStringLiteral("secret"));
    // Registers without an address (nothing to confirm) and signs in.
    bool signUpWithoutEmail(const QString& username, const QString& password = QStringLiteral("secret"));
    // The code last sent to the address, read from the development mail endpoint.
    QString lastCode(const QString& email);
    // Moves the clock of a service started with --dev-clock forward; true when it moved.
    bool advanceClock(std::chrono::milliseconds by);

private:
    QString _baseUrl;
    QNetworkAccessManager _nam;
    QByteArray _cookie;
};

// The "username" members of an array of user summaries, in order.
QStringList usernames(const QJsonValue& users);
// The "id" members of an array of tracks, in order.
QStringList trackIds(const QJsonValue& tracks);
