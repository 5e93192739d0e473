#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

// The image cache's network side: every access manager QML makes (covers, avatars, any Image with a
// network source) keeps the answers in one disk cache folder, so a cover is fetched once and then
// served from disk while its caching headers allow. The managers carry no cookies: the session cookie
// goes to the service by hand, never to image hosts.
//
// QML creates one manager per thread that loads images, and QNetworkDiskCache is not thread-safe, so
// each manager gets its own cache object over the same folder.
class ImageCacheFactory : public QQmlNetworkAccessManagerFactory
{
public:
    static constexpr qint64 maxCacheBytes = 100 * 1024 * 1024;

    explicit ImageCacheFactory(QString cacheDirectory = defaultCacheDirectory());

    // <cache location>/covers.
    static QString defaultCacheDirectory();
    const QString& cacheDirectory() const { return _cacheDirectory; }

    QNetworkAccessManager* create(QObject* parent) override;

private:
    const QString _cacheDirectory;
};
