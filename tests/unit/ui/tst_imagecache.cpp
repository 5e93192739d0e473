/*
 * Checks how covers are fetched, cached and decoded, mostly by running the real classes against a
 * scripted HTTP server and counting the requests that reach it. A loading test scripts a path
 * first, then asks for it through managers made by ImageCacheFactory, either directly with fetch()
 * or through a QQmlEngine and CoverImage items. The request count then tells whether an answer
 * came from a cache or from the server. The managers of one test share a folder under _dir, so an
 * earlier load decides what a later one finds there.
 */
#include "FixtureTestCase.h"
#include "ui/CoverImage.h"
#include "ui/ImageCacheFactory.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// A PNG of the given size: left half red, right half blue.
QByteArray png(int width, int height)
{
    // A new QImage has undefined pixels, so the two fills must cover all of it. The right one
    // takes the rest of the width: 5 pixels split into 2 red and 3 blue.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An empty cacheControl leaves the header out. The body is 40 by 40 pixels, so a decode size of 30
// has to shrink it, while 60 or 80 is larger than the picture.
HttpFixture::Answer pngAnswer(const QByteArray& cacheControl, HttpFixture::Headers extra = {})
{
    HttpFixture::Answer answer;
    answer.headers = {{"Content-Type", "image/png"}};
    if (!cacheControl.isEmpty())
        answer.headers.append({"Cache-Control", cacheControl});
    answer.headers.append(extra);
    answer.body = png(40, 40);
    return answer;
}

} // namespace

class TestImageCache : public FixtureTestCase
{
    Q_OBJECT

    QNetworkReply* fetch(QNetworkAccessManager& manager, const QString& path)
    {
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(_server->baseUrl() + path)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A failing QVERIFY leaves its function with a plain return, which does not compile where
        // a pointer is returned, so it sits in a void lambda. After a timeout the failure is
        // recorded and the unfinished reply is still returned.
        [&] { QVERIFY(finished.wait(5000)); }();
        return reply;
    }

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void aCacheableCoverIsFetchedOnce_data()
    {
        QTest::addColumn<QByteArray>("cacheControl");
        QTest::addColumn<int>("requests");
        // With a day of max-age the second fetch is answered from the folder, so the server sees
        // one request. With no-store nothing may be kept, so it sees two.
        QTest::newRow("max-age") << "public, max-age=86400"_ba << 1;
        QTest::newRow("no-store") << "no-store"_ba << 2;
    }
    void aCacheableCoverIsFetchedOnce()
    {
        QFETCH(QByteArray, cacheControl);
        _server->script("/covers/a.png", pngAnswer(cacheControl));
        ImageCacheFactory factory(_dir->filePath(u"covers"_s));

        // Two managers, as QML makes one per loading thread: they share the folder.
        std::unique_ptr<QNetworkAccessManager> first(factory.create(nullptr));
        std::unique_ptr<QNetworkAccessManager> second(factory.create(nullptr));
        // fetch() waits for the end, so the first answer is in before the second manager asks;
        // side by side, both could reach the server. The replies are declared after their managers
        // and so deleted before them, as a manager deletes the replies it still owns.
        std::unique_ptr<QNetworkReply> one(fetch(*first, u"/covers/a.png"_s));
        std::unique_ptr<QNetworkReply> two(fetch(*second, u"/covers/a.png"_s));

        QCOMPARE(one->readAll(), two->readAll());
        QTEST(_server->requestCount("/covers/a.png"), "requests");
        QCOMPARE(two->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool(),
                 cacheControl.contains("max-age"));
    }

    void imageRequestsCarryNoCookies()
    {
        // The cookie's path covers b.png too, so a manager that kept cookies would send it with
        // the second request. no-store on both answers keeps the cache out of the test.
        _server->script("/covers/a.png", pngAnswer("no-store", {{"Set-Cookie", "sid=secret; Path=/"}}));
        _server->script("/covers/b.png", pngAnswer("no-store"));
        ImageCacheFactory factory(_dir->filePath(u"covers"_s));
        std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr));
        std::unique_ptr<QNetworkReply>(fetch(*manager, u"/covers/a.png"_s));
        std::unique_ptr<QNetworkReply>(fetch(*manager, u"/covers/b.png"_s));
        QCOMPARE(_server->requests().size(), 2);
        QCOMPARE(_server->requests().last().header("Cookie"), QByteArray());
    }

    void decodeSquareCropsTheMiddleAndNeverEnlarges_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("expected"); // 0: not an image
        // The shorter edge limits the square: 300 by 150 is cut to 150 and scaled to 60. A side of
        // 156 leaves a 40 pixel picture at 40, and a side of 0 sets no limit.
        QTest::newRow("wide, scaled down") << png(300, 150) << 60 << 60;
        QTest::newRow("tall, scaled down") << png(100, 400) << 50 << 50;
        QTest::newRow("small, kept") << png(40, 40) << 156 << 40;
        QTest::newRow("any side") << png(80, 40) << 0 << 40;
        QTest::newRow("not an image") << "<html>"_ba << 60 << 0;
    }
    void decodeSquareCropsTheMiddleAndNeverEnlarges()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, side);
        QFETCH(int, expected);
        const QImage image = CoverImage::decodeSquare(bytes, side);
        QCOMPARE(image.isNull(), expected == 0);
        if (expected == 0)
            return;
        QCOMPARE(image.size(), QSize(expected, expected));
        // The centred square of a red-left, blue-right image holds both halves.
        QCOMPARE(image.pixelColor(2, expected / 2).red(), 255);
        // In the 300 by 150 row the middle square spans x 75 to 224 with the colour change at 150.
        // A square cut from the left edge would be all red and fail here.
        QCOMPARE(image.pixelColor(expected - 3, expected / 2).blue(), 255);
    }

    void coversLoadThroughTheEngineAndAreDecodedOnce()
    {
        _server->script("/covers/a.png", pngAnswer("public, max-age=86400"));
        ImageCacheFactory factory(_dir->filePath(u"covers"_s));
        QQmlEngine engine;
        // The engine does not own the factory, which therefore has to outlive it: it is declared
        // first and destroyed last. It is set before any item asks the engine for a manager.
        engine.setNetworkAccessManagerFactory(&factory);

        auto cover = [&](const QString& path, int decodeSize = 30) {
            auto* item = new CoverImage;
            QQmlEngine::setContextForObject(item, engine.rootContext());
            // As QML creates it: properties set between the two parser calls.
            auto* parsed = static_cast<QQmlParserStatus*>(item);
            parsed->classBegin();
            item->setDecodeSize(decodeSize);
            item->setSource(QUrl(_server->baseUrl() + path));
            parsed->componentComplete();
            return std::unique_ptr<CoverImage>(item);
        };
        const auto first = cover(u"/covers/a.png"_s);
        QCOMPARE(first->status(), CoverImage::Status::Loading);
        QTRY_COMPARE(first->status(), CoverImage::Status::Ready);

        const auto again = cover(u"/covers/a.png"_s); // from the memory cache, at once
        // Compared without running the event loop, so an answer that arrives later fails. The
        // request count alone could not tell the memory cache from the disk cache, since max-age
        // allows both.
        QCOMPARE(again->status(), CoverImage::Status::Ready);
        QCOMPARE(_server->requestCount("/covers/a.png"), 1);

        // Views that show one address at several sizes while it is on its way share its one request;
        // once it is in, the cache's rules decide (no-store: fetched again).
        _server->script("/covers/b.png", pngAnswer("no-store"));
        std::vector<std::unique_ptr<CoverImage>> views;
        // All four views are created before the event loop runs again, so the first one's request
        // is still open when the others ask for the same address.
        for (const int side : {10, 20, 40, 60})
            views.push_back(cover(u"/covers/b.png"_s, side));
        for (const auto& view : views)
            QTRY_COMPARE(view->status(), CoverImage::Status::Ready);
        QCOMPARE(_server->requestCount("/covers/b.png"), 1);
        const auto later = cover(u"/covers/b.png"_s, 80);
        QTRY_COMPARE(later->status(), CoverImage::Status::Ready);
        QCOMPARE(_server->requestCount("/covers/b.png"), 2);

        const auto missing = cover(u"/covers/none.png"_s);
        QTRY_COMPARE(missing->status(), CoverImage::Status::Error);

        // An empty source resets the item at once, even after an error.
        missing->setSource(QUrl());
        QCOMPARE(missing->status(), CoverImage::Status::Null);
    }
};

QTEST_MAIN(TestImageCache)
#include "tst_imagecache.moc"
