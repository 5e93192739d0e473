/*
 * Checks what a running service offers to listeners: the track lists, search, shared tracks,
 * lyrics, audio, covers and update packages, and how it answers bad input. The catalogue is
 * fetched once at the start, and the tests pick their examples from it by property instead of by a
 * fixed id, so they hold as long as a track of each kind exists. Audio is compared with one
 * complete download, which the first test in need of it makes and later ones reuse. Tests that
 * need special start options run a second service beside the shared one.
 */
#include "DevServiceProcess.h"
#include "ServiceClient.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QUrl>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {
// Without this a space, "&" or Cyrillic letter in a title or id could break the query or path it
// is put into.
QString encoded(const QString& text)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(text));
}
} // namespace

class TestDevServiceCatalogue : public QObject
{
    Q_OBJECT

    DevServiceProcess _service;
    // Filled by initTestCase() and only read afterwards.
    QJsonArray _all;        // the whole catalogue, most played first
    // Filled on first use by either audio test, so each of them can also be run alone.
    QByteArray _wholeAudio; // the audio file of the first of them, read once

    ServiceClient client() const { return ServiceClient(_service.baseUrl()); }
    // Returns the first match in order of plays, or an empty object when there is none, so
    // isEmpty() on the result means that the catalogue lacks such a track.
    QJsonObject firstWhere(const std::function<bool(const QJsonObject&)>& test) const
    {
        for (const QJsonValue& value : _all) {
            if (test(value.toObject()))
                return value.toObject();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.error()));
        // This is the whole catalogue only while it has at most 100 tracks; a larger one would be
        // cut off here.
        _all = client().get(u"/api/popular?limit=100"_s).json.value("tracks").toArray();
    }

    void popularIsOrderedByPlaysAndLimited()
    {
        QVERIFY(_all.size() >= 60);
        // The largest possible value lets the first count through whatever it is. Equal counts in
        // a row are allowed.
        qint64 previous = std::numeric_limits<qint64>::max();
        bool missingSeen = false;
        for (const QJsonValue& value : _all) {
            const QJsonObject track = value.toObject();
            if (!track.contains("plays")) {
                missingSeen = true; // tracks without a count come last
                continue;
            }
            // Fails when a track with a count follows one without.
            QVERIFY(!missingSeen);
            QVERIFY(track.value("plays").toInteger() <= previous);
            previous = track.value("plays").toInteger();
        }
        // At least one track without a count has to exist, or the ordering rule above would go
        // untested.
        QVERIFY(missingSeen);
        const QJsonArray limited = client().get(u"/api/popular?limit=50"_s).json.value("tracks").toArray();
        QCOMPARE(limited.size(), 50);
        // The limit shortens the list but must not change where it starts.
        QCOMPARE(limited.first(), _all.first());
    }

    // The mix the app has to cope with is there, in the record form the app reads.
    void theCatalogueHoldsEveryKindOfTrack()
    {
        QSet<QString> artists;
        for (const QJsonValue& value : _all) {
            const QJsonObject track = value.toObject();
            // Eight members are always there, with null or an empty text where a value is missing;
            // "plays" is the ninth and is left out altogether when unknown.
            QCOMPARE(track.keys().size(), track.contains("plays") ? 9 : 8);
            const int seconds = track.value("duration_sec").toInt();
            QVERIFY(seconds >= 60 && seconds <= 240);
            artists.insert(track.value("artist").toString());
        }
        QVERIFY(artists.size() >= 16); // fifteen and more, plus the empty artist
        const auto cover = [](const QJsonObject& t) { return t.value("cover"); };
        QVERIFY(!firstWhere([&](const auto& t) {
                     return cover(t).toString().startsWith(u"/covers/"_s);
                 }).isEmpty());
        QVERIFY(
            !firstWhere([&](const auto& t) { return cover(t).toString().startsWith(u"http"_s); }).isEmpty());
        // isNull() is true for a JSON null but not for an absent member, so the cover has to be
        // present and null.
        QVERIFY(!firstWhere([&](const auto& t) { return cover(t).isNull(); }).isEmpty());
        QVERIFY(!firstWhere([](const auto& t) {
                     return t.value("url").toString().startsWith(u"https://"_s);
                 }).isEmpty());
        QVERIFY(!firstWhere([](const auto& t) { return t.value("artist").toString().isEmpty(); }).isEmpty());
        // Looks for an id with a character outside letters, digits, "_" and "-", one that may need
        // encoding in a link.
        QVERIFY(!firstWhere([](const auto& t) {
                     return t.value("id").toString().contains(QRegularExpression(u"[^A-Za-z0-9_-]"_s));
                 }).isEmpty());
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("mustFind"); // a title or artist every result must contain, without case
        QTest::addColumn<int>("atLeast");
        // The expected text is in lower case because search() lowers the title and artist before
        // comparing.
        QTest::newRow("cyrillic in capitals") << u"НОЧНОЙ"_s << 40 << u"ночной"_s << 1;
        QTest::newRow("latin, mixed case") << u"oCeAn"_s << 40 << u"ocean"_s << 1;
        QTest::newRow("cyrillic yo in capitals") << u"ЁЛКИ"_s << 40 << u"ёлки"_s << 1;
        QTest::newRow("by artist") << u"lumen drift"_s << 40 << u"lumen drift"_s << 2;
        // With 3 as both the limit and the minimum this row asks for exactly three results.
        QTest::newRow("limit honoured") << u"e"_s << 3 << u"e"_s << 3;
        QTest::newRow("nothing") << u"zzzzqqq"_s << 40 << QString() << 0;
        // A query of blanks finds nothing, rather than matching every track.
        QTest::newRow("empty query") << u"  "_s << 40 << QString() << 0;
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(int, limit);
        QFETCH(QString, mustFind);
        QFETCH(int, atLeast);
        const QJsonArray results = client()
                                       .get(u"/api/search?q=%1&limit=%2"_s.arg(encoded(query)).arg(limit))
                                       .json.value("results")
                                       .toArray();
        QVERIFY(results.size() >= atLeast);
        QVERIFY(results.size() <= limit);
        // A minimum of 0 marks the rows that must find nothing; for the others it is just a lower
        // bound.
        if (atLeast == 0)
            QCOMPARE(results.size(), 0);
        for (const QJsonValue& value : results) {
            const QJsonObject track = value.toObject();
            // Title and artist are joined because a search may match either of them.
            const QString text =
                (track.value("title").toString() + u' ' + track.value("artist").toString()).toLower();
            QVERIFY2(text.contains(mustFind), qPrintable(text));
        }
    }

    void tracksByIdAndSharing()
    {
        // An id with a space shows whether ids survive the way through a query here and through a
        // path further down.
        const QJsonObject odd =
            firstWhere([](const auto& t) { return t.value("id").toString().contains(u' '); });
        const QString id = odd.value("id").toString();
        // The lookup has to return the very same record as the list, member for member.
        QCOMPARE(client().get(u"/api/track?id="_s + encoded(id)).json.value("track").toObject(), odd);
        QVERIFY(client().get(u"/api/track?id=no-such-id"_s).json.value("track").isNull());

        // The markup in the title must come back unchanged as JSON but escaped on the HTML page,
        // which the checks below compare.
        const QJsonObject mine{{"id", "dev-share-1"}, {"title", "Своё <b>"}, {"artist", "Я"}};
        QCOMPARE(client().post(u"/api/track"_s, {{"track", mine}}).json.value("id"), u"dev-share-1"_s);
        QCOMPARE(client().get(u"/api/track?id=dev-share-1"_s).json.value("track").toObject().value("title"),
                 u"Своё <b>"_s);
        // A later share of the same id does not change what its link shows.
        client().post(u"/api/track"_s, {{"track", QJsonObject{{"id", "dev-share-1"}, {"title", "Другое"}}}});
        QCOMPARE(client().get(u"/api/track?id=dev-share-1"_s).json.value("track").toObject().value("title"),
                 u"Своё <b>"_s);

        const ServiceAnswer page = client().get(u"/t/dev-share-1"_s);
        QCOMPARE(page.status, 200);
        QVERIFY(page.header("Content-Type").startsWith("text/html"));
        QVERIFY(page.body.contains("Своё &lt;b&gt;"));
        QVERIFY(page.body.contains("href=\"sonvira://t/dev-share-1\""));
        const ServiceAnswer oddPage = client().get(u"/t/"_s + encoded(id));
        // The app link carries the id percent-encoded, so the space does not end up in the
        // address.
        QVERIFY(oddPage.body.contains("sonvira://t/" + QUrl::toPercentEncoding(id)));
        // The path decodes to a quote, a closing bracket and a script tag. The page for an unknown
        // id must not repeat that as markup.
        const ServiceAnswer hostile = client().get(u"/t/%22%3E%3Cscript%3E"_s);
        QCOMPARE(hostile.status, 404);
        QVERIFY(!hostile.body.contains("<script>"));
    }

    void lyricsOfEveryKind()
    {
        // Each track falls into exactly one of these groups, and the totals are checked after the
        // loop.
        int synced = 0, plain = 0, missing = 0;
        for (const QJsonValue& value : _all) {
            const QJsonObject track = value.toObject();
            const QJsonObject lyrics =
                client()
                    .get(u"/api/lyrics?artist=%1&track=%2"_s.arg(encoded(track.value("artist").toString()),
                                                                 encoded(track.value("title").toString())))
                    .json;
            if (lyrics.value("found") != true) {
                ++missing;
                continue;
            }
            const QJsonArray lines = lyrics.value("lines").toArray();
            QVERIFY(!lines.isEmpty());
            if (lyrics.value("synced") == true) {
                ++synced;
                // Starting from 0 with a strict comparison means that even the first line comes
                // after the start, no two lines share a time, and all lie before the end of the
                // track.
                double previous = 0;
                for (const QJsonValue& line : lines) {
                    const double time = line.toObject().value("time").toDouble();
                    QVERIFY(time > previous && time < track.value("duration_sec").toInt());
                    previous = time;
                }
            } else {
                ++plain;
                // Plain lyrics leave the time out instead of sending 0, which could be read as a
                // position.
                QVERIFY(!lines.first().toObject().contains("time"));
            }
        }
        // At least four tenths of the tracks, in whole numbers: with 60 tracks 60 * 4 / 10 asks
        // for 24.
        QVERIFY(synced >= _all.size() * 4 / 10);
        QVERIFY(plain > 0 && missing > 0);
        // The comparison is with the whole object, so an unknown song brings no further members.
        QCOMPARE(client().get(u"/api/lyrics?artist=x&track=y"_s).json, (QJsonObject{{"found", false}}));
    }

    void audioRanges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("first"); // -1: the suffix of that many bytes
        QTest::addColumn<qint64>("length");
        // A length of -1 stands for everything from the start position to the end of the file.
        QTest::newRow("whole file") << QByteArray() << 200 << qint64(0) << qint64(-1);
        QTest::newRow("the header") << QByteArray("bytes=0-43") << 206 << qint64(0) << qint64(44);
        // 1001 is 957 bytes past the 44-byte header, so the slice begins at an odd distance into
        // the audio data. Both ends are included, which makes 1000 bytes.
        QTest::newRow("inside, odd start")
            << QByteArray("bytes=1001-2000") << 206 << qint64(1001) << qint64(1000);
        // The offset has to lie inside the file. By the size formula below, the most played track
        // must last at least 114 seconds, which gives 5,027,444 bytes; 113 seconds would give
        // 4,983,344.
        QTest::newRow("from an offset to the end")
            << QByteArray("bytes=5000000-") << 206 << qint64(5000000) << qint64(-1);
        QTest::newRow("the last bytes") << QByteArray("bytes=-10") << 206 << qint64(-10) << qint64(10);
        // An end beyond the file is cut to its last byte and is no error, unlike a start beyond
        // it.
        QTest::newRow("end past the file")
            << QByteArray("bytes=100-999999999") << 206 << qint64(100) << qint64(-1);
        QTest::newRow("start past the file")
            << QByteArray("bytes=999999999-") << 416 << qint64(0) << qint64(0);
        QTest::newRow("backwards") << QByteArray("bytes=20-10") << 416 << qint64(0) << qint64(0);
        QTest::newRow("not bytes") << QByteArray("lines=1-2") << 416 << qint64(0) << qint64(0);
    }
    void audioRanges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(qint64, first);
        QFETCH(qint64, length);
        const QString url = _all.first().toObject().value("url").toString();
        // HEAD gives the size without a download, and the expected ranges are worked out from it.
        const ServiceAnswer head = client().head(url);
        QCOMPARE(head.status, 200);
        QVERIFY(head.body.isEmpty());
        QCOMPARE(head.header("Accept-Ranges"), QByteArray("bytes"));
        const qint64 size = head.header("Content-Length").toLongLong();
        // A header of 44 bytes and then 44,100 bytes a second: a track of 60 seconds has 2,646,044
        // bytes.
        QCOMPARE(size, 44 + qint64(_all.first().toObject().value("duration_sec").toInt()) * 22050 * 2);

        QList<QPair<QByteArray, QByteArray>> headers;
        if (!range.isEmpty())
            headers.append({"Range", range});
        const ServiceAnswer answer = client().get(url, headers);
        QCOMPARE(answer.status, status);
        if (status == 416) {
            // A range that cannot be read at all is refused by httplib before routing, without the size.
            if (!answer.header("Content-Range").isEmpty())
                QCOMPARE(answer.header("Content-Range"), "bytes */" + QByteArray::number(size));
            QVERIFY(answer.json.contains("error"));
            return;
        }
        // Turns the row into a position and a count. For "bytes=-10" the start is size - 10 and
        // the count 10; for "bytes=5000000-" the count is size - 5000000.
        const qint64 from = first < 0 ? size + first : first;
        const qint64 count = length < 0 ? size - from : length;
        QCOMPARE(answer.body.size(), count);
        // The last position is included, hence the - 1: the first 44 bytes are announced as "bytes
        // 0-43/" and the size. A complete answer with status 200 is not checked for this header.
        if (status == 206)
            QCOMPARE(answer.header("Content-Range"), "bytes " + QByteArray::number(from) + "-" +
                                                         QByteArray::number(from + count - 1) + "/" +
                                                         QByteArray::number(size));
        // Any range is the same slice of the one file.
        if (_wholeAudio.isEmpty())
            _wholeAudio = client().get(url).body;
        QCOMPARE(answer.body, _wholeAudio.mid(from, count));
        // A WAV file starts with "RIFF" and a four-byte size, so "WAVE" and the "fmt " chunk name
        // follow at offset 8.
        QVERIFY(_wholeAudio.startsWith("RIFF") && _wholeAudio.mid(8, 8) == "WAVEfmt ");
    }

    void audioIsSentAtTheRateAskedFor()
    {
        // 800 kbit/s: 100,000 bytes a second, so 300,000 bytes cannot arrive in less than 2.6 s
        // (the first of five 64 KiB pieces at once).
        DevServiceProcess paced;
        QVERIFY2(paced.start({u"--audio-rate-kbps"_s, u"800"_s}), qPrintable(paced.error()));
        ServiceClient client(paced.baseUrl());
        // The address comes from the shared service but is a path, so it can be asked of the paced
        // one. This relies on both services having the same catalogue, which the comparison at the
        // end confirms for this file.
        const QString url = _all.first().toObject().value("url").toString();
        QElapsedTimer clock;
        clock.start();
        const ServiceAnswer answer = client.get(url, {{"Range", "bytes=0-299999"}});
        // The fifth piece starts after 4 * 65,536 = 262,144 bytes, due at about 2.62 s. The bound
        // of 2.5 s leaves some room for timing.
        QVERIFY2(clock.elapsed() >= 2500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(answer.status, 206);
        QCOMPARE(answer.body.size(), 300000);
        // The local variable hides the method of the same name, so this-> is needed to reach the
        // shared service.
        if (_wholeAudio.isEmpty())
            _wholeAudio = this->client().get(url).body;
        QCOMPARE(answer.body, _wholeAudio.left(300000));
    }

    void theProxyServesOnlyItsOwnCatalogue_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("status");
        // A null address marks the row that takes its address from the catalogue at run time. The
        // "nothing" row passes an empty text that is not null and is sent as it stands.
        QTest::newRow("an outside stream of the catalogue") << QString() << 200;
        QTest::newRow("another address") << u"https://example.com/song.mp3"_s << 403;
        QTest::newRow("the service's own path") << u"/audio/t000.wav"_s << 403;
        QTest::newRow("a local file") << u"file:///etc/passwd"_s << 403;
        QTest::newRow("nothing") << u""_s << 403;
    }
    void theProxyServesOnlyItsOwnCatalogue()
    {
        QFETCH(QString, address);
        QFETCH(int, status);
        // Tracks the service plays itself have an address starting with "/"; any other one is an
        // outside stream.
        if (address.isNull())
            address = firstWhere([](const auto& t) { return !t.value("url").toString().startsWith(u'/'); })
                          .value("url")
                          .toString();
        const ServiceAnswer answer =
            client().get(u"/api/proxy?url="_s + encoded(address), {{"Range", "bytes=0-3"}});
        if (status == 200) {
            // 200 in the table only means "served". Every request here asks for a range, so
            // success arrives as 206 with just the first four bytes.
            QCOMPARE(answer.status, 206);
            QCOMPARE(answer.body, QByteArray("RIFF"));
        } else {
            QCOMPARE(answer.status, status);
            QCOMPARE(answer.error(), u"Этот адрес не из каталога"_s);
        }
    }

    void coversArePngs()
    {
        const QJsonObject own =
            firstWhere([](const auto& t) { return t.value("cover").toString().startsWith(u'/'); });
        const ServiceAnswer cover = client().get(own.value("cover").toString());
        QCOMPARE(cover.header("Content-Type"), QByteArray("image/png"));
        // These are the eight bytes every PNG file begins with.
        QVERIFY(cover.body.startsWith("\x89PNG\r\n\x1a\n"));

        // The cover endpoint draws the same picture for the same names, at the size asked for.
        const QString query = u"/api/cover?size=%1&artist=%2&title=%3"_s;
        const ServiceAnswer big = client().get(query.arg(u"1000"_s, encoded(u"Кто"_s), encoded(u"Что"_s)));
        QCOMPARE(big.body, client().get(query.arg(u"1000"_s, encoded(u"Кто"_s), encoded(u"Что"_s))).body);
        // Bytes 16 to 23 of a PNG hold the width and the height, four bytes each with the highest
        // first; 0x03e8 is 1000. The length of 8 is passed because the text contains zero bytes
        // and would otherwise end at the first.
        QCOMPARE(big.body.mid(16, 8), QByteArray("\0\0\x03\xe8\0\0\x03\xe8", 8)); // 1000 by 1000
        QVERIFY(big.body != client().get(query.arg(u"1000"_s, encoded(u"Кто"_s), encoded(u"Другое"_s))).body);
        // A size alone is not enough: without an artist and a title there is nothing to draw from.
        QCOMPARE(client().get(u"/api/cover?size=1000"_s).status, 400);

        const QJsonObject absolute =
            firstWhere([](const auto& t) { return t.value("cover").toString().startsWith(u"http"_s); });
        // The address contains the port chosen at start, so it cannot be a fixed text in the
        // catalogue.
        QVERIFY(absolute.value("cover").toString().startsWith(_service.baseUrl() + u"/covers/"_s));
    }

    // Each platform is offered its own package, the one a build names by its type; a check naming no
    // platform (the phone build) is offered the package it always was.
    void theUpdateOfferMatchesItsPlatformsFile()
    {
        // Declared before the service, so the service is stopped before the folder with its
        // packages is deleted.
        QTemporaryDir files;
        // The packages differ in size as well as content (300,006 and 200,006 bytes), so offering
        // the wrong one shows in each check below.
        const QByteArray phoneBytes = QByteArray(300000, 'a') + "update";
        const QByteArray debBytes = QByteArray(200000, 'd') + "debian";
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            // The file is closed when the lambda ends, so its bytes are on disk before the service
            // starts.
            QFile file(files.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write(u"sonvira-2.apk"_s, phoneBytes);
        write(u"sonvira_2.0_amd64.deb"_s, debBytes);
        DevServiceProcess service;
        QVERIFY2(
            service.start({u"--update-file"_s, files.filePath(u"sonvira-2.apk"_s), u"--update-file-for"_s,
                           u"linux"_s, files.filePath(u"sonvira_2.0_amd64.deb"_s), u"--update-code"_s,
                           u"42"_s, u"--update-version"_s, u"1.4.2"_s, u"--update-notes"_s, u"Исправления"_s,
                           u"--update-mandatory"_s}),
            qPrintable(service.error()));
        ServiceClient updater(service.baseUrl());

        struct Case
        {
            QString query;
            QByteArray bytes; // empty: nothing to download
            QString fileType;
            QByteArray mediaType;
        };
        const QList<Case> cases{
            {u""_s, phoneBytes, u".apk"_s, "application/vnd.android.package-archive"},
            {u"?platform=linux"_s, debBytes, u".deb"_s, "application/vnd.debian.binary-package"},
            {u"?platform=windows"_s, {}, {}, {}},
        };
        // libsodium has to be initialised before its other functions are used. It returns 1 when
        // that was done before, so only a negative value is a failure.
        QVERIFY(sodium_init() >= 0);
        for (const Case& c : cases) {
            const QJsonObject offer = updater.get(u"/api/update"_s + c.query).json;
            QCOMPARE(offer.value("version_code"), 42);
            QCOMPARE(offer.value("version_name"), u"1.4.2"_s);
            QCOMPARE(offer.value("notes"), u"Исправления"_s);
            QCOMPARE(offer.value("mandatory"), true);
            // A platform without a package is still told the version and the notes, but gets no
            // address, and in particular not the phone package as a substitute.
            if (c.bytes.isEmpty()) {
                QVERIFY2(!offer.contains("url"), qPrintable(c.query));
                continue;
            }
            QCOMPARE(offer.value("size"), c.bytes.size());
            QCOMPARE(
                offer.value("sha256"),
                QString::fromLatin1(QCryptographicHash::hash(c.bytes, QCryptographicHash::Sha256).toHex()));
            QVERIFY2(offer.value("url").toString().endsWith(c.fileType), qPrintable(c.query));
            // Signed with the key it printed, over the version code and the package's digest.
            const QByteArray signature =
                QByteArray::fromBase64(offer.value("signature").toString().toLatin1());
            // The signature covers exactly these bytes: a fixed first line, the version code, and
            // 64 hex digits without a line break after them, 82 bytes in all. An app that checks
            // it has to build the same text.
            const QByteArray message = "sonvira-update\n42\n" + offer.value("sha256").toString().toLatin1();
            const QByteArray key = QByteArray::fromBase64(service.updatePublicKey().toLatin1());
            // The verification is given no length for the signature or the key and reads a fixed
            // number of bytes from each, so both sizes are checked first.
            QCOMPARE(signature.size(), crypto_sign_BYTES);
            QCOMPARE(key.size(), crypto_sign_PUBLICKEYBYTES);
            // 0 means that the signature is valid.
            QCOMPARE(crypto_sign_verify_detached(
                         reinterpret_cast<const unsigned char*>(signature.constData()),
                         reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()),
                         reinterpret_cast<const unsigned char*>(key.constData())),
                     0);
            // send() puts the base URL in front, so the offer has to carry a path on this service
            // and not a full address.
            const ServiceAnswer file = updater.get(offer.value("url").toString());
            QCOMPARE(file.status, 200);
            QCOMPARE(file.body, c.bytes);
            QCOMPARE(file.header("Content-Type"), c.mediaType);
        }

        // Without a package nothing can be downloaded, so nothing is offered.
        QVERIFY(!client().get(u"/api/update"_s).json.contains("url"));
        QVERIFY(!client().get(u"/api/update?platform=linux"_s).json.contains("url"));
    }

    // The update key is made on the first start, readable by its owner alone, and the same after a
    // restart, so an app told the key once keeps trusting the service; another data folder has another.
    void theUpdateKeyIsKeptInTheDataFolder()
    {
        DevServiceProcess service;
        QVERIFY2(service.start(), qPrintable(service.error()));
        const QString key = service.updatePublicKey();
        // The printed key is base64 of 32 raw bytes.
        QCOMPARE(QByteArray::fromBase64(key.toLatin1()).size(), 32);
        const QFileInfo file(service.dataDir() + u"/update-signing.key"_s);
        // Qt also reports what the current user may do, in the User flags. They are masked out, so
        // the comparison covers owner, group and others and fails if anybody but the owner has
        // access.
        QCOMPARE(file.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // Ended without a chance to save anything, so the key must have been written to disk
        // before. restart() keeps the data folder and the arguments.
        service.kill();
        QVERIFY2(service.restart(), qPrintable(service.error()));
        QCOMPARE(service.updatePublicKey(), key);
        QVERIFY(_service.updatePublicKey() != key);
    }

    // Whatever comes in, the answer is a JSON object with an error, and the service stays up.
    void badInputGetsAJsonError_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("malformed json")
            << QByteArray("POST") << u"/api/auth/login"_s << QByteArray("{\"username\": ") << 400;
        QTest::newRow("an array") << QByteArray("POST") << u"/api/auth/register"_s << QByteArray("[1, 2]")
                                  << 400;
        // The bytes ff and fe occur nowhere in valid UTF-8, although the JSON around them is well
        // formed.
        QTest::newRow("invalid utf-8")
            << QByteArray("POST") << u"/api/track"_s << QByteArray("{\"track\": \"\xff\xfe\"}") << 400;
        QTest::newRow("password as an object")
            << QByteArray("POST") << u"/api/auth/login"_s
            << QByteArray("{\"username\": \"a\", \"password\": {}}") << 400;
        // 70,000 characters exceed the 65,536 bytes allowed for JSON but stay far below the limit
        // for any body, which the next row passes with 11 MiB against 10 MiB.
        QTest::newRow("json over 64 KiB")
            << QByteArray("POST") << u"/api/track"_s
            << "{\"track\": {\"id\": \"" + QByteArray(70000, 'x') + "\"}}" << 413;
        QTest::newRow("body over 10 MiB")
            << QByteArray("POST") << u"/api/auth/login"_s << QByteArray(11 * 1024 * 1024, ' ') << 413;
        QTest::newRow("unknown path") << QByteArray("GET") << u"/api/nothing-here"_s << QByteArray() << 404;
        // The path exists for GET, but another method on it is answered as not found and not with
        // 405.
        QTest::newRow("unknown method") << QByteArray("DELETE") << u"/api/popular"_s << QByteArray() << 404;
        QTest::newRow("limit not a number")
            << QByteArray("GET") << u"/api/popular?limit=ten"_s << QByteArray() << 400;
        // The body names nobody, yet the answer is 401 and not 400: the missing session decides.
        QTest::newRow("no session") << QByteArray("POST") << u"/api/friends/request"_s << QByteArray("{}")
                                    << 401;
        QTest::newRow("unknown audio") << QByteArray("GET") << u"/audio/nope.wav"_s << QByteArray() << 404;
        // The shared service runs with development mail, so the endpoint exists, and this 404
        // means that the address was sent nothing.
        QTest::newRow("no mail to that address")
            << QByteArray("GET") << u"/dev/last-code?email=x@y.z"_s << QByteArray() << 404;
    }
    void badInputGetsAJsonError()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // send() is called directly because the rows need raw bytes and methods that the other
        // helpers do not offer.
        const ServiceAnswer answer =
            client().send(method, path, body, {{"Content-Type", "application/json"}});
        QCOMPARE(answer.status, status);
        // Checked separately from the error, since json is also empty for a body that is not an
        // object.
        QVERIFY(answer.isJsonObject);
        QVERIFY(!answer.error().isEmpty());
        // An ordinary request after each bad one shows that the service is still running and
        // answering.
        QCOMPARE(client().get(u"/api/popular?limit=1"_s).status, 200);
    }
};

QTEST_GUILESS_MAIN(TestDevServiceCatalogue)
#include "tst_devservice_catalogue.moc"
