#pragma once

#include "core/QmlRootInstance.h"
#include "core/Track.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class SessionState;

// Every address the program builds: the service's paths on its base, outside addresses through the
// service's proxy, covers, streams, share links and files on disk. Views ask here and never join
// address strings themselves. Absolute http(s) and data: addresses the service gives are used as
// they are.
class ServiceAddresses : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ServiceAddresses(SessionState* session, QObject* parent = nullptr);

    static ServiceAddresses* create(QQmlEngine*, QJSEngine*)
    {
        return QmlRootInstance<ServiceAddresses>::get();
    }

    // The saved serverBase when set, else the service's default; asked anew each time.
    Q_INVOKABLE QString baseUrl() const;
    // A service path ("/api/…") on the base.
    QString onService(const QString& path) const;
    // The cover to show; empty when the track has none. Music on this computer ("dev" ids) shows
    // its own picture, "image://deviceartwork/<id>".
    Q_INVOKABLE QString coverUrl(const Track& track) const;
    // The cover a download keeps: a service path on the base, else the service's cover endpoint at
    // 1000 px found by artist and title (with the outside address when there is one).
    QString downloadCoverUrl(const Track& track) const;
    // Where the track's audio streams from: a service path on the base, anything else through the proxy.
    QString streamUrl(const Track& track) const;
    // The track's page on the service, for sharing.
    QString shareUrl(const QString& trackId) const;
    // An avatar or banner the service gives: a path on the base, an absolute http(s) or data:
    // address as it is; empty for none.
    Q_INVOKABLE QString imageUrl(const QString& address) const;
    // The browser's video search for the track's clip: "<artist> <title> official video".
    Q_INVOKABLE static QUrl clipSearchUrl(const Track& track);
    // A file on this device (a downloaded cover) as an address for an image; empty for no path.
    Q_INVOKABLE static QUrl fileUrl(const QString& path);

private:
    // The base's proxy address for an outside address.
    QString proxied(const QString& address) const;

    QPointer<SessionState> _session;
};
