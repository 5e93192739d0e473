/*
 * Turns tracks, paths and outside addresses into full addresses. The shape of the input decides
 * the route: a leading slash means a path on the service's base, and other forms are kept, proxied
 * or passed as a query parameter, depending on the method. The base is read from the session on
 * each call, so a changed server address applies to the next address built.
 */
#include "core/ServiceAddresses.h"

#include "core/SessionState.h"
#include "core/UriEncoding.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {
// One form parameter: a space as "+", everything but letters, digits and - . _ ~ percent-encoded.
QString formValue(const QString& text)
{
    // The space is exempt from encoding and then becomes "+", while a "+" in the text is already
    // "%2B" by then: "A + B" gives "A+%2B+B".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, " ").replace(' ', '+'));
}
} // namespace

ServiceAddresses::ServiceAddresses(SessionState* session, QObject* parent)
    : QObject(parent), _session(session)
{
}

QString ServiceAddresses::baseUrl() const
{
    // Once the session object is gone the base is empty, and service paths come out without a
    // host.
    return _session ? _session->baseUrl() : QString();
}

QString ServiceAddresses::onService(const QString& path) const
{
    return baseUrl() + path;
}

QString ServiceAddresses::proxied(const QString& address) const
{
    return baseUrl() + "/api/proxy?url="_L1 + uri::component(address);
}

QString ServiceAddresses::coverUrl(const Track& track) const
{
    if (!track.isValid() || !track.cover() || track.cover()->isEmpty())
        return {};
    const QString& cover = *track.cover();
    if (cover.startsWith(u'/'))
        return onService(cover);
    if (cover.startsWith("data:"_L1) || cover.startsWith("http"_L1))
        return cover;
    // The picture of music on this computer is the program's own; a service's track never names one.
    if (cover.startsWith("image://deviceartwork/"_L1))
        return track.id().startsWith("dev"_L1) ? cover : QString();
    return proxied(cover);
}

QString ServiceAddresses::imageUrl(const QString& address) const
{
    if (address.isEmpty() || address.startsWith("data:"_L1) || address.startsWith("http://"_L1) ||
        address.startsWith("https://"_L1))
        return address;
    // "a/b.png" and "/a/b.png" both give the base followed by "/a/b.png".
    return onService(address.startsWith(u'/') ? address : u'/' + address);
}

QString ServiceAddresses::downloadCoverUrl(const Track& track) const
{
    const QString cover = track.cover().value_or(QString());
    if (cover.startsWith(u'/'))
        return onService(cover);
    QString query =
        u"size=1000&artist="_s + formValue(track.artist()) + u"&title="_s + formValue(track.title());
    // Other kinds of cover, such as a data: address, are not passed on; the query then names only
    // artist and title.
    if (cover.startsWith("http"_L1))
        query += u"&url="_s + formValue(cover);
    return onService(u"/api/cover?"_s + query);
}

QString ServiceAddresses::streamUrl(const Track& track) const
{
    if (track.url().startsWith(u'/'))
        return onService(track.url());
    return proxied(track.url());
}

QString ServiceAddresses::shareUrl(const QString& trackId) const
{
    return onService(u"/t/"_s + trackId);
}

QUrl ServiceAddresses::clipSearchUrl(const Track& track)
{
    // Titles carry "&", "#", "?" and "+": QUrlQuery encodes the first three inside a value; a "+"
    // would read as a space on the other side, so it goes encoded too.
    QUrlQuery query;
    query.addQueryItem(u"search_query"_s, track.artist() + u' ' + track.title() + u" official video"_s);
    QUrl url(u"https://www.youtube.com/results"_s);
    // Full encoding writes a space as "%20", so a "+" left here comes from the artist or title:
    // "A+B" becomes "A%2BB".
    url.setQuery(query.query(QUrl::FullyEncoded).replace(u'+', "%2B"_L1), QUrl::StrictMode);
    return url;
}

QUrl ServiceAddresses::fileUrl(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QUrl::fromLocalFile(path.startsWith(u'/') ? path : u'/' + path);
}
