/*
 * Builds the network managers that QML uses to load images, each with its own disk cache over one
 * shared folder and a cookie jar that stays empty. The cookie jar and the cache are children of
 * the manager, so they go when it does.
 */
#include "ui/ImageCacheFactory.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
// Neither stores nor sends cookies.
class NoCookies : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};
} // namespace

ImageCacheFactory::ImageCacheFactory(QString cacheDirectory) : _cacheDirectory(std::move(cacheDirectory)) {}

QString ImageCacheFactory::defaultCacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/covers"_s;
}

// QML may call this from several threads at once, so it only reads the const _cacheDirectory and
// otherwise works on objects it has just made.
QNetworkAccessManager* ImageCacheFactory::create(QObject* parent)
{
    auto* manager = new QNetworkAccessManager(parent);
    manager->setCookieJar(new NoCookies(manager));
    auto* cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(_cacheDirectory);
    cache->setMaximumCacheSize(maxCacheBytes);
    manager->setCache(cache);
    return manager;
}
