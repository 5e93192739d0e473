/*
 * Checks how a picked picture is turned into upload bytes and how the editor sends its changes as
 * a fixed sequence of requests. Test pictures are generated in memory, written to the temporary
 * directory and handed to pick(), whose second argument chooses the banner when true and the
 * avatar when false. save() then goes through user name, profile text, avatar and banner, skips
 * what has not changed except the profile text, and stops at the first step that fails. The order
 * is read back from the requests the server recorded, so a test that saves twice has to clear them
 * in between.
 */
#include "ClientHarness.h"
#include "FixtureTestCase.h"
#include "ui/social/ProfileEditModel.h"
#include "ui/social/ProfileImage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The profile editor: pictures made ready for upload and the ordered save.
class TestProfileEditModel : public FixtureTestCase
{
    Q_OBJECT

    std::unique_ptr<ClientHarness> _client;

    // Makes a one-colour picture and returns it in the given format. With seeThrough the image has
    // an alpha channel and one transparent corner pixel, which is enough for preparation to keep
    // it as PNG.
    static QByteArray encoded(QSize size, const char* format, bool seeThrough = false)
    {
        QImage image(size, seeThrough ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        if (seeThrough)
            image.setPixelColor(0, 0, Qt::transparent);
        QByteArray bytes;
        // The buffer writes straight into bytes, so the array holds the finished file once save()
        // returns.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

    // A PNG whose header says it is `side` pixels square, with a few bytes of pixels after it.
    static QByteArray pngClaiming(quint32 side)
    {
        // PNG stores its numbers with the highest byte first: 40000 is 0x9c40 and becomes 00 00 9c
        // 40.
        const auto bigEndian = [](quint32 v) {
            return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
        };
        // Builds one PNG chunk: length, type, data, checksum. The length counts the data only,
        // hence the 4 bytes taken off for the type, while the checksum covers type and data.
        // "IEND" alone therefore gets length 0.
        const auto chunk = [&bigEndian](const QByteArray& typeAndData) {
            // The CRC-32 that PNG prescribes: it starts with all bits set and is inverted at the
            // end. A wrong checksum could get the file refused as damaged before its size matters.
            quint32 crc = 0xffffffffu;
            for (const char byte : typeAndData) {
                crc ^= quint8(byte);
                // The low bit decides whether the polynomial is mixed in: 0 - 1 wraps to a mask of
                // all ones, 0 - 0 leaves a mask of zeros.
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
            }
            return bigEndian(quint32(typeAndData.size() - 4)) + typeAndData + bigEndian(crc ^ 0xffffffffu);
        };
        // 8 bits per channel, RGB
        const QByteArray header =
            "IHDR" + bigEndian(side) + bigEndian(side) + QByteArray("\x08\x02\x00\x00\x00", 5);
        // qCompress puts a 4-byte length before the zlib stream, and a PNG data chunk holds the
        // bare stream, so mid(4) cuts it off. The 16 bytes inside are far fewer than the header
        // promises, which keeps the file tiny whatever side is.
        return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk(header) +
               chunk("IDAT" + qCompress(QByteArray(16, '\0')).mid(4)) + chunk("IEND");
    }

    // Writes the bytes under the given name and returns the local URL that pick() takes. The name
    // need not fit the content, and some tests rely on that. The file is closed when out goes out
    // of scope, so it is complete before anyone reads it.
    QUrl file(const QString& name, const QByteArray& bytes)
    {
        QFile out(_dir->filePath(name));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return QUrl::fromLocalFile(out.fileName());
    }

    // An editor filled with a saved profile. These values are what later edits are compared with,
    // and fields left alone are still sent from here, such as the display name in a save that
    // changes only the text.
    std::unique_ptr<ProfileEditModel> editor()
    {
        auto m = std::make_unique<ProfileEditModel>();
        m->setApi(_client->api.get());
        m->setSession(&_client->shared.session);
        m->fill(
            {{u"display_name"_s, u"Аня"_s}, {u"bio"_s, u"Слушаю"_s}, {u"avatar_url"_s, u"/media/a.png"_s}});
        return m;
    }

    // The requested paths in the order the server recorded them, repeats included.
    QList<QByteArray> paths() const
    {
        QList<QByteArray> sent;
        for (const HttpFixture::Request& request : _server->requests())
            sent.append(request.path());
        return sent;
    }

private slots:
    void init()
    {
        setUp();
        _client = std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(),
                                                  ClientHarness::Setup{});
        // The session name is the one a new user name is measured against: "ann" until a save
        // changes it.
        _client->signIn(u"ann"_s);
        // Every step of a save succeeds by default; a test scripts a failure over the one path it
        // is about.
        for (const char* path : {"/api/auth/username", "/api/profile", "/api/settings/avatar",
                                 "/api/settings/banner", "/api/settings/banner/delete"})
            _server->script(path, HttpFixture::Answer::json(R"({"ok": true})"));
    }
    void cleanup()
    {
        _client.reset();
        tearDown();
    }

    // Pictures shrink to fit the limit with their proportions kept and are never enlarged. The
    // format follows the content: opaque ones become JPEG whatever they were, those with
    // transparency stay PNG.
    void preparation_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("limit");
        QTest::addColumn<QString>("mediaType"); // empty: refused
        QTest::addColumn<QSize>("size");
        // Twice too wide, so both sides are halved.
        QTest::newRow("large JPEG banner") << encoded({3200, 2000}, "JPEG") << ProfileImage::kBannerLimit
                                           << u"image/jpeg"_s << QSize(1600, 1000);
        // Here the height decides: 2048 comes down to 1024 and the width follows from 500 to 250.
        QTest::newRow("tall PNG avatar") << encoded({500, 2048}, "PNG") << ProfileImage::kAvatarLimit
                                         << u"image/jpeg"_s << QSize(250, 1024);
        // Small enough already, so the size stays, and JPEG could not carry the transparent pixel.
        QTest::newRow("PNG with alpha") << encoded({64, 64}, "PNG", true) << ProfileImage::kAvatarLimit
                                        << u"image/png"_s << QSize(64, 64);
        QTest::newRow("48-megapixel JPEG photo")
            << encoded({8000, 6000}, "JPEG") << ProfileImage::kBannerLimit << u"image/jpeg"_s
            << QSize(1600, 1200);
        // The smallest possible picture must not be scaled to nothing, and an opaque PNG turns
        // into JPEG even when no scaling is needed.
        QTest::newRow("1x1") << encoded({1, 1}, "PNG") << ProfileImage::kAvatarLimit << u"image/jpeg"_s
                             << QSize(1, 1);
        QTest::newRow("text named .jpg") << QByteArray("just some words, not a picture")
                                         << ProfileImage::kAvatarLimit << QString() << QSize();
        QTest::newRow("empty") << QByteArray() << ProfileImage::kAvatarLimit << QString() << QSize();
        // 100 * 1024 / 2000 is 51.2, which gives 51 rows.
        QTest::newRow("WebP") << encoded({2000, 100}, "WEBP") << ProfileImage::kAvatarLimit << u"image/jpeg"_s
                              << QSize(1024, 51);
    }
    void preparation()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, limit);
        QFETCH(QString, mediaType);
        QFETCH(QSize, size);
        // Without the plugin encoded() cannot write WebP and returns no bytes, so this row would
        // fail for a reason that has nothing to do with preparation.
        if (QByteArrayView(QTest::currentDataTag()) == "WebP" &&
            !QImageWriter::supportedImageFormats().contains("webp"))
            QSKIP("no WebP image plugin (qt6-image-formats-plugins) on this machine");
        const auto outcome = ProfileImage::prepare(bytes, limit);
        // The outcome holds either a prepared picture or something else; a null pointer here means
        // it was refused.
        const auto* prepared = std::get_if<ProfileImage::Prepared>(&outcome);
        QCOMPARE(prepared != nullptr, !mediaType.isEmpty());
        if (!prepared)
            return;
        QCOMPARE(prepared->mediaType, mediaType);
        QCOMPARE(prepared->size, size);
        // What is sent is what it says it is.
        QByteArray sent = prepared->bytes;
        // QBuffer wants a pointer to an array it may change, so it works on a copy of the prepared
        // bytes.
        QBuffer buffer(&sent);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), mediaType == u"image/png" ? QByteArray("png") : QByteArray("jpeg"));
        // Decoding the whole picture shows that the bytes are complete and not just headed
        // correctly.
        QCOMPARE(reader.read().size(), size);
    }

    void aFileThatIsNotAnImageIsRefusedAndTheChoiceStays()
    {
        auto m = editor();
        // false picks for the avatar.
        QCoro::waitFor(m->pick(file(u"a.png"_s, encoded({10, 10}, "PNG")), false));
        QCOMPARE(m->pickedAvatar().fileName(), u"a.png"_s);
        // The content decides, not the ending: five letters in a .jpg are refused, and the earlier
        // choice survives.
        QCoro::waitFor(m->pick(file(u"photo.jpg"_s, "hello"), false));
        QCOMPARE(m->pictureError(), u"Этот файл не открывается как изображение"_s);
        QCOMPARE(m->pickedAvatar().fileName(), u"a.png"_s);
        // A file that does not exist leaves the banner unpicked as well.
        QCoro::waitFor(m->pick(QUrl::fromLocalFile(_dir->filePath(u"missing.png"_s)), true));
        QVERIFY(m->pickedBanner().isEmpty());
    }

    // A refused pick says why, under the pictures: a file that is no image, or one whose pixels do
    // not fit in memory however it is read.
    void aRefusedPictureSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("no image") << QByteArray("hello") << u"Этот файл не открывается как изображение"_s;
        // The header alone claims 1.6 billion pixels, more than 6 GB at 4 bytes each, though the
        // file has only a few bytes.
        QTest::newRow("40000 pixels square")
            << pngClaiming(40000) << u"Изображение слишком большое, чтобы его открыть, — выберите поменьше"_s;
        // The counter-example: a good picture leaves the error empty and is taken.
        QTest::newRow("a picture") << encoded({10, 10}, "PNG") << QString();
    }
    void aRefusedPictureSaysWhy()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        auto m = editor();
        QCoro::waitFor(m->pick(file(u"picked.png"_s, bytes), true));
        QCOMPARE(m->pictureError(), error);
        // A picture problem has its own text; the general error stays empty.
        QCOMPARE(m->error(), QString());
        QCOMPARE(m->pickedBanner().isEmpty(), !error.isEmpty());
    }

    void onlyTheAboutTextChanged()
    {
        auto m = editor();
        m->setBio(u"  Новое  "_s);
        // The spy has to exist before save() is called, so that the signal cannot slip past it.
        QSignalSpy saved(m.get(), &ProfileEditModel::saved);
        m->save();
        QVERIFY(saved.wait(5000));
        // User name and pictures are untouched, so their steps are left out.
        QCOMPARE(paths(), QList<QByteArray>{"/api/profile"});
        // The profile step sends both texts together, the unchanged name included, and the spaces
        // around the new text are gone.
        QCOMPARE(_server->requests()[0].body, QByteArray(R"({"display_name":"Аня","bio":"Новое"})"));
    }

    // A user name of spaces counts as no change, not as a wish to have none: its step is skipped,
    // the rest is saved and the session keeps "ann".
    void aClearedUserNameIsNotSent()
    {
        auto m = editor();
        m->setUsername(u"   "_s);
        QSignalSpy saved(m.get(), &ProfileEditModel::saved);
        m->save();
        QVERIFY(saved.wait(5000));
        QCOMPARE(paths(), QList<QByteArray>{"/api/profile"});
        QCOMPARE(_client->shared.session.username().value_or(QString()), u"ann"_s);
    }

    // Removing wins over an earlier pick: neither picked file is uploaded. The two removals travel
    // differently, the avatar as an empty avatar_url in a second profile request, the banner
    // through its own delete path.
    void removingAfterPickingDropsThePicture()
    {
        auto m = editor();
        QCoro::waitFor(m->pick(file(u"a.png"_s, encoded({10, 10}, "PNG")), false));
        m->removeAvatar();
        QVERIFY(m->pickedAvatar().isEmpty());
        QVERIFY(m->removesAvatar());
        QCoro::waitFor(m->pick(file(u"b.png"_s, encoded({10, 10}, "PNG")), true));
        m->removeBanner();
        QSignalSpy saved(m.get(), &ProfileEditModel::saved);
        m->save();
        QVERIFY(saved.wait(5000));
        QCOMPARE(paths(), (QList<QByteArray>{"/api/profile", "/api/profile", "/api/settings/banner/delete"}));
        QCOMPARE(_server->requests()[1].body, QByteArray(R"({"avatar_url":""})"));
    }

    // Two rows for each of the four steps. The failing request is itself sent, so the expected
    // number is its position plus one: the avatar at index 2 gives 3.
    void theSaveStopsAtTheFirstFailure_data()
    {
        QTest::addColumn<QByteArray>("failing");
        QTest::addColumn<bool>("unanswered");
        QTest::addColumn<int>("sent");
        const QList<QByteArray> steps{"/api/auth/username", "/api/profile", "/api/settings/avatar",
                                      "/api/settings/banner"};
        for (int i = 0; i < steps.size(); ++i) {
            QTest::addRow("%s refused", steps[i].constData()) << steps[i] << false << i + 1;
            QTest::addRow("%s unanswered", steps[i].constData()) << steps[i] << true << i + 1;
        }
    }
    void theSaveStopsAtTheFirstFailure()
    {
        QFETCH(QByteArray, failing);
        QFETCH(bool, unanswered);
        QFETCH(int, sent);
        // The refusal carries a message of its own, which the editor is expected to show word for
        // word.
        HttpFixture::Answer failure = HttpFixture::Answer::json(R"({"error": "Отказано"})");
        if (unanswered) // no usable answer (a dropped connection would be sent again by the network stack)
            failure = HttpFixture::Answer::json("<html>bad gateway</html>", 502);
        _server->script(failing, failure);
        auto m = editor();
        m->setUsername(u" anna "_s);
        m->setDisplayName(u"Анна"_s);
        // Both names have an ending that does not match the bytes, a PNG called .webp and a JPEG
        // called .png, so the media types checked below must come from the content.
        QCoro::waitFor(m->pick(file(u"a.webp"_s, encoded({10, 10}, "PNG", true)), false));
        QCoro::waitFor(m->pick(file(u"b.png"_s, encoded({2000, 500}, "JPEG")), true));
        QSignalSpy saved(m.get(), &ProfileEditModel::saved);
        m->save();
        // The flag is already up when save() returns, which is what lets the next call be ignored.
        // Had it started a second run, its requests would show up in paths().
        QVERIFY(m->saving());
        m->save(); // nothing while saving
        QTRY_VERIFY(!m->saving());
        QCOMPARE(saved.count(), 0);
        const QList<QByteArray> order{"/api/auth/username", "/api/profile", "/api/settings/avatar",
                                      "/api/settings/banner"};
        // Nothing after the failed step goes out: with the profile failing, sent is 2 and only the
        // user name and profile paths remain.
        QCOMPARE(paths(), order.mid(0, sent));
        // With no usable answer there is no text from the service to compare, so it is enough that
        // something is shown.
        if (unanswered)
            QVERIFY(!m->error().isEmpty());
        else
            QCOMPARE(m->error(), u"Отказано"_s);
        // Everything entered and picked stays for the next try.
        QCOMPARE(m->username(), u" anna "_s);
        QCOMPARE(m->displayName(), u"Анна"_s);
        QCOMPARE(m->pickedAvatar().fileName(), u"a.webp"_s);
        QCOMPARE(m->pickedBanner().fileName(), u"b.png"_s);

        // The uploads went as prepared: the see-through picture as PNG, the wide one scaled as JPEG.
        for (const HttpFixture::Request& request : _server->requests()) {
            // Runs that stopped earlier contain no such request, and then there is nothing to
            // check here.
            if (request.path() == "/api/settings/avatar")
                QCOMPARE(request.header("Content-Type"), QByteArray("image/png"));
            if (request.path() == "/api/settings/banner")
                QCOMPARE(request.header("Content-Type"), QByteArray("image/jpeg"));
        }

        // A second try once the service agrees: a user name changed already is not sent again.
        _server->script(failing, HttpFixture::Answer::json(R"({"ok": true})"));
        // Starts the count afresh, so that the paths below are those of the second save alone.
        _server->clearRequests();
        m->save();
        QVERIFY(saved.wait(5000));
        QCOMPARE(m->error(), QString());
        // If the user name was the step that failed, all four are sent. In the other rows it went
        // through the first time, so the second save starts at the profile, and steps other than
        // the name are repeated even if they had succeeded.
        QCOMPARE(paths(), failing == order[0] ? order : order.mid(1));
        // The session takes the trimmed name, though the field kept its spaces.
        QCOMPARE(_client->shared.session.username().value_or(QString()), u"anna"_s);
    }
};

// No GUI application is needed: reading, scaling and writing QImage works with the core one.
QTEST_GUILESS_MAIN(TestProfileEditModel)
#include "tst_profileeditmodel.moc"
