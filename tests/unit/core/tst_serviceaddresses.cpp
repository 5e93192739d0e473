/*
 * Checks how track data and the server base become addresses for covers, streams, downloads,
 * sharing, local files and video search. The address builder takes the base from a session state,
 * which prefers a saved address over the default given by a callback. The tables mix service
 * paths, outside addresses and awkward characters, because each is routed or encoded differently.
 */
#include "core/ServiceAddresses.h"
#include "core/SessionState.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString base = u"http://base.test"_s;

// Every track gets the id "1"; the tests vary the url and cover, on which the addresses mainly
// depend.
Track trackWith(QString url, std::optional<QString> cover, QString artist = u"Art"_s,
                QString title = u"Song"_s)
{
    return Track(u"1"_s, std::move(title), std::move(artist), std::move(cover), std::move(url), {}, 1);
}
} // namespace

// Every address the program builds, from one place.
class TestServiceAddresses : public QObject
{
    Q_OBJECT

    SessionState _session{[] { return base; }};
    // Declared after `_session`, whose address it takes: members are built in this order and
    // destroyed in reverse. Both are shared by the tests, so one that restores a session makes its
    // own pair.
    ServiceAddresses _addresses{&_session};

private slots:
    void coverUrl_data()
    {
        QTest::addColumn<std::optional<QString>>("cover");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << std::optional<QString>() << QString();
        QTest::newRow("empty") << std::optional<QString>(u""_s) << QString();
        // A leading slash marks a path on the service, which gets the base in front; web and data
        // addresses pass unchanged.
        QTest::newRow("service path")
            << std::optional<QString>(u"/covers/1.jpg"_s) << base + u"/covers/1.jpg"_s;
        QTest::newRow("web address") << std::optional<QString>(u"https://img.test/a.jpg"_s)
                                     << u"https://img.test/a.jpg"_s;
        QTest::newRow("data") << std::optional<QString>(u"data:image/png;base64,AA=="_s)
                              << u"data:image/png;base64,AA=="_s;
        // Anything else goes through the proxy as one encoded parameter. The space becomes %20,
        // "ä" its two UTF-8 bytes %C3%A4, and the delimiters / & = ? are escaped, while !~*'()-_.
        // stay, as in JavaScript's encodeURIComponent.
        QTest::newRow("bare name") << std::optional<QString>(u"a b/ä!~*'()-_.&=?"_s)
                                   << base + u"/api/proxy?url=a%20b%2F%C3%A4!~*'()-_.%26%3D%3F"_s;
    }
    void coverUrl()
    {
        QFETCH(std::optional<QString>, cover);
        // QTEST compares with the row's value in the named column, so "expected" needs no fetch of
        // its own.
        QTEST(_addresses.coverUrl(trackWith(u"/s/1"_s, cover)), "expected");
    }

    // Music on this computer shows its own picture; a service's track that names one shows none.
    void theDevicesOwnPicture()
    {
        const QString picture = u"image://deviceartwork/7"_s;
        const Track onThisComputer(u"dev7"_s, u"Song"_s, u"Art"_s, picture, u"device:/music/a.flac"_s, {}, 1);
        QCOMPARE(_addresses.coverUrl(onThisComputer), picture);
        // The same picture on a track with a service path gives no address at all.
        QCOMPARE(_addresses.coverUrl(trackWith(u"/s/1"_s, picture)), QString());
    }

    void streamsAndDownloadCovers_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<QString>>("cover");
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QString>("downloadCover");
        QTest::newRow("service paths")
            << u"/s/1"_s << std::optional<QString>(u"/c/1.jpg"_s) << base + u"/s/1"_s << base + u"/c/1.jpg"_s;
        // An outside stream goes through the proxy, and an outside cover through the cover service
        // with artist, title and size. That query is form-encoded, so the space in "a b.jpg" is
        // "+" here, not %20.
        QTest::newRow("outside addresses")
            << u"https://cdn.test/a?b=1"_s << std::optional<QString>(u"https://img.test/a b.jpg"_s)
            << base + u"/api/proxy?url=https%3A%2F%2Fcdn.test%2Fa%3Fb%3D1"_s
            << base + u"/api/cover?size=1000&artist=Art&title=Song&url=https%3A%2F%2Fimg.test%2Fa+b.jpg"_s;
        // The `url` parameter is left out entirely rather than sent empty.
        QTest::newRow("no cover: found by artist and title")
            << u"/s/1"_s << std::optional<QString>() << base + u"/s/1"_s
            << base + u"/api/cover?size=1000&artist=Art&title=Song"_s;
    }
    void streamsAndDownloadCovers()
    {
        QFETCH(QString, url);
        QFETCH(std::optional<QString>, cover);
        const Track track = trackWith(url, cover);
        QTEST(_addresses.streamUrl(track), "stream");
        QTEST(_addresses.downloadCoverUrl(track), "downloadCover");
    }

    // One address builder is used throughout, so it must ask the session for the base on each
    // call: the same shareUrl call moves from the default to the saved server after the restore.
    void theSavedServerBaseWinsOverTheDefault()
    {
        SessionState session([] { return base; });
        ServiceAddresses addresses(&session);
        QCOMPARE(addresses.shareUrl(u"52"_s), base + u"/t/52"_s);
        SessionState::Saved saved;
        saved.serverBase = std::optional<QString>(u"http://saved.test"_s);
        session.restore(saved);
        QCOMPARE(addresses.shareUrl(u"52"_s), u"http://saved.test/t/52"_s);
        saved.serverBase = std::optional<QString>(u""_s); // empty: the default again
        session.restore(saved);
        QCOMPARE(addresses.baseUrl(), base);
    }

    void filesOnDiskAreFileAddresses_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("none") << QString() << QUrl();
        QTest::newRow("absolute") << u"/data/d/cover.jpg"_s << QUrl(u"file:///data/d/cover.jpg"_s);
        QTest::newRow("relative is taken from the root")
            << u"d/cover.jpg"_s << QUrl(u"file:///d/cover.jpg"_s);
        // Characters that a joined string would turn into a query or a fragment stay in the path.
        QTest::newRow("hash and percent") << u"/a#b/50%.jpg"_s << QUrl::fromLocalFile(u"/a#b/50%.jpg"_s);
    }
    void filesOnDiskAreFileAddresses()
    {
        QFETCH(QString, path);
        QFETCH(QUrl, expected);
        const QUrl url = ServiceAddresses::fileUrl(path);
        QCOMPARE(url, expected);
        // The way back must give the same path. The empty path is left out because the expression
        // would expect "/" for it.
        if (!path.isEmpty())
            QCOMPARE(url.toLocalFile(), path.startsWith(u'/') ? path : u'/' + path);
    }

    // The search text survives the trip: the page reads back exactly what was asked for.
    void theClipSearchCarriesTheWholeQuery_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << u"A"_s << u"B"_s;
        // Unescaped, "&" would split the query into several pairs and "#" would start a fragment;
        // the checks on pair count and fragment catch both.
        QTest::newRow("delimiters") << u"Tom & Jerry"_s << u"#1? a=b"_s;
        QTest::newRow("plus and percent") << u"C++"_s << u"100% + 1"_s;
        QTest::newRow("cyrillic") << u"Артист"_s << u"Песня"_s;
    }
    void theClipSearchCarriesTheWholeQuery()
    {
        QFETCH(QString, artist);
        QFETCH(QString, title);
        const Track track(u"t"_s, title, artist, std::nullopt, u"/a.mp3"_s, std::nullopt, 60);
        const QUrl url = ServiceAddresses::clipSearchUrl(track);
        QVERIFY(url.isValid());
        QCOMPARE(url.host(), u"www.youtube.com"_s);
        QCOMPARE(url.path(), u"/results"_s);
        QVERIFY(!url.hasFragment());
        // Read back as a form would: "+" is a space, then percent-decoding.
        const QStringList pairs = url.query(QUrl::FullyEncoded).split(u'&');
        QCOMPARE(pairs.size(), 1);
        QVERIFY(pairs.first().startsWith(u"search_query="_s));
        // "+" is replaced before percent-decoding. In the other order, the %2B of "C++" would
        // first become "+" and then be lost as a space.
        const QString value = QUrl::fromPercentEncoding(
            pairs.first().mid(int(qstrlen("search_query="))).replace(u'+', u' ').toUtf8());
        QCOMPARE(value, artist + u' ' + title + u" official video"_s);
    }
};

QTEST_GUILESS_MAIN(TestServiceAddresses)
#include "tst_serviceaddresses.moc"
