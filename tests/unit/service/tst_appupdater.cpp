/*
 * Checks the way of an update from the service's answer to the package handed over for
 * installation. Offers are built as raw JSON text and signed with a key pair made at start; a
 * local server supplies both the offer and the package. A listener in the test class answers each
 * offer, and an installer that only records takes the place of the system's. Each case then reads
 * the notices, the installer's record, the files left in the download folder and the server's
 * request counts. Options take effect only in an updater made after they were set.
 */
#include "ClientHarness.h"
#include "FixtureTestCase.h"
#include "core/Settings.h"
#include "service/AppUpdater.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <sodium.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Records what would be handed to the system, and the file's bytes at that moment.
class RecordingInstaller : public PackageInstaller
{
public:
    // The bytes are read during the call, because the file need not exist any longer when the test
    // looks. The path is noted even when the file cannot be opened, so a wrong path shows as one
    // entry with empty bytes.
    std::optional<QString> open(const QString& path) override
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        opened.append(path);
        return failure;
    }

    QStringList opened;
    QByteArray bytes;
    // What open() returns: empty means that the hand-over worked, a text is the reason it did not.
    std::optional<QString> failure;
};

// 21 bytes repeated 4000 times, so 84000 bytes. The sizes, delays and deadlines of the download
// cases are chosen around this number.
const QByteArray package = QByteArray("PK\x03\x04 sonvira package ").repeated(4000);

// 64 hex digits in lower case. The case matters: a digest in capitals is refused, see
// failedDownloads_data.
QByteArray digestOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A throwaway Ed25519 key pair, made for this run.
struct KeyPair
{
    // libsodium writes into these buffers without knowing their size, so they are given the full
    // key lengths before the constructor passes them on.
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');

    KeyPair()
    {
        // sodium_init() must come before any other call. It returns 1 when the library is already
        // running, which is the case for the second key pair, so only a negative result is a
        // failure.
        if (sodium_init() < 0)
            qFatal("libsodium does not start");
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    // The base64 signature of the offer's bytes, as the publisher makes it.
    QByteArray sign(int versionCode, const QByteArray& sha256) const
    {
        // The signed text for version 42 is "sonvira-update", a line break, "42", a line break and
        // the 64 digits, 82 bytes in all with no break at the end. One differing byte makes the
        // signature fail. The offer's size, url and "mandatory" are not part of it, so the cases
        // can change those and keep a valid signature.
        const QByteArray message = "sonvira-update\n" + QByteArray::number(versionCode) + "\n" + sha256;
        QByteArray signature(crypto_sign_BYTES, '\0');
        // An Ed25519 signature has a fixed length of 64 bytes, so the length output is left out.
        // In base64 it becomes 88 characters.
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             quint64(message.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature.toBase64();
    }
};
// The updater under test gets only this pair's public key.
const KeyPair publisher;
// Its signatures are well formed but made with the wrong key, which separates a real verification
// from a mere check of the form.
const KeyPair stranger;

// For 42 the name becomes "1.42". `extra` is raw text of JSON members without braces, put in
// before the closing one, so a case can add members of a wrong type that a JSON builder would not
// let through so easily.
QByteArray offer(int code, const QByteArray& extra = {})
{
    QByteArray body = R"({"version_code": )" + QByteArray::number(code) + R"(, "version_name": "1.)" +
                      QByteArray::number(code) + R"(", "notes": "Новое")";
    if (!extra.isEmpty())
        body += ", " + extra;
    return body + "}";
}

// The package's members of an offer, and `more` after them.
QByteArray packageMembers(const QByteArray& more = {})
{
    // The exact spelling, with one space after each colon, matters: several cases find "size",
    // "signature" or the digest by text and replace it. If the spacing changed, their replace()
    // would silently do nothing.
    QByteArray members = R"("url": "/update/app.apk", "sha256": ")" + digestOf(package) + R"(", "size": )" +
                         QByteArray::number(package.size());
    return more.isEmpty() ? members : members + ", " + more;
}

// The package's offer, signed by the publisher.
QByteArray downloadable(int code, const QByteArray& more = {})
{
    // The signature covers the true digest of the package. `more` follows it, for example
    // "mandatory".
    const QByteArray signature = "\"signature\": \"" + publisher.sign(code, digestOf(package)) + "\"";
    return offer(code, packageMembers(more.isEmpty() ? signature : signature + ", " + more));
}

// The check's outcome, with a failure caught inside the coroutine.
struct Checked
{
    // Three results are told apart: an offer in `info`, nothing new with `info` empty, and a
    // failed check with `failed` set.
    std::optional<UpdateInfo> info;
    bool failed = false;
};
// Catches both kinds of failure: an answer that breaks the offer's format and a call that got no
// usable answer. The caller must keep the updater alive until the task is done, since only a
// reference is held.
QCoro::Task<Checked> checked(AppUpdater& updater)
{
    Checked outcome;
    try {
        QCoro::Task<std::optional<UpdateInfo>> asking = updater.newerOnServer();
        outcome.info = co_await asking;
    } catch (const UpdateInfo::FormatError&) {
        outcome.failed = true;
    } catch (const ServiceError&) {
        outcome.failed = true;
    }
    co_return outcome;
}

} // namespace

Q_DECLARE_METATYPE(HttpFixture::Answer)

class TestAppUpdater : public FixtureTestCase
{
    Q_OBJECT

    std::unique_ptr<ClientHarness> _client;
    // Owned by the current updater. The pointer changes with each makeUpdater() and must not be
    // used once that updater is gone.
    RecordingInstaller* _installer = nullptr;
    std::unique_ptr<AppUpdater> _updater;
    QStringList _offers;          // the version names offered
    QStringList _notices;         // what the listener was told
    bool _answer = false;         // how the listener answers offers
    // A test that changes these has to call makeUpdater() afterwards, because the updater from
    // init() was built with the earlier values.
    AppUpdater::Options _options; // the next updater's, but for the running build

    // Stands for a start of the application with the given build number. The store is the client's
    // and survives, so what one updater stored is there for the next.
    void makeUpdater(int running)
    {
        // The old updater goes first, so that two of them never work on the same store and folder
        // at once.
        _updater.reset();
        auto installer = std::make_unique<RecordingInstaller>();
        // The pointer is taken before the move below, after which the unique_ptr is empty.
        _installer = installer.get();
        AppUpdater::Options options = _options;
        options.buildNumber = running;
        _updater = std::make_unique<AppUpdater>(_client->api.get(), &_client->shared.addresses,
                                                _client->store.get(), std::move(installer), options);
        connect(_updater.get(), &AppUpdater::offerRequested, this, [this](const UpdateInfo& info) {
            _offers.append(info.versionName);
            // Queued, so that the answer arrives after the signal has returned, as a user's click
            // would. Called directly, answerOffer() would run while the updater is still emitting
            // the offer.
            QMetaObject::invokeMethod(
                this, [this] { _updater->answerOffer(_answer); }, Qt::QueuedConnection);
        });
        connect(_updater.get(), &AppUpdater::notice, this,
                [this](const QString& text) { _notices.append(text); });
    }
    // waitFor() runs the event loop, which lets the queued answer reach the updater while the
    // check is still waiting for it.
    void runAutoCheck() { QCoro::waitFor(_updater->autoCheck()); }
    void runManualCheck() { QCoro::waitFor(_updater->manualCheck()); }
    // Waits until the download started by an accepted offer has ended one way or another.
    void waitForTheDownload()
    {
        // "Not downloading" is also true before the download has begun, so that alone would end
        // the wait too early. A package handed over or a notice proves that it has run. A
        // cancelled download yields neither and needs a wait of its own.
        QTRY_VERIFY_WITH_TIMEOUT(
            !_updater->downloading() && (!_installer->opened.isEmpty() || !_notices.isEmpty()), 10000);
    }
    QStringList filesLeft() const { return QDir(_dir->filePath(u"updates"_s)).entryList(QDir::Files); }

private slots:
    void init()
    {
        setUp();
        _client = std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(),
                                                  ClientHarness::Setup{});
        _client->waitReady();
        _offers.clear();
        _notices.clear();
        _answer = false;
        // The build number 0 is a placeholder that makeUpdater() overwrites. The short limits keep
        // the time-out cases to seconds; the late answer in theManualCheckSaysWhatItFound_data
        // comes only after 4000 ms, past both.
        _options = AppUpdater::Options{0, _dir->filePath(u"updates"_s), 2000ms, 500ms};
        _options.publicKey = QString::fromLatin1(publisher.publicKey.toBase64());
        // With a minimum of 0 no download is too slow, so only the case that sets a minimum can
        // fail for its rate.
        _options.minBytesPerWindow = 0;
        makeUpdater(41);
        HttpFixture::Answer file;
        file.body = package;
        file.headers.append(
            {QByteArray("Content-Type"), QByteArray("application/vnd.android.package-archive")});
        // The good package is the default. A case that needs a damaged or slow one scripts the
        // same path again.
        _server->script("/update/app.apk", file);
    }
    void cleanup()
    {
        // The order is the reverse of init(): the updater holds plain pointers to the client's
        // api, addresses and store, so it must go before the client, and the client before the
        // fixture.
        _updater.reset();
        _client.reset();
        tearDown();
    }

    // What the running build 41 makes of the service's answer: an offer, nothing, or a failed check.
    void answers_data()
    {
        // A missing member and one of a wrong type are different cases. Without a version code or
        // with a missing or null url there is simply nothing to offer; a code given as text or as
        // 42.5, or a url that is a number, fails the check.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result"); // the offered name, "" for none, "fails"
        QTest::newRow("newer with a path") << downloadable(42) << u"1.42"_s;
        QTest::newRow("newer without url") << offer(42) << QString();
        QTest::newRow("newer with a null url") << offer(42, R"("url": null)") << QString();
        QTest::newRow("equal") << downloadable(41) << QString();
        QTest::newRow("lower") << downloadable(40) << QString();
        QTest::newRow("no version code") << QByteArray(R"({"url": "/update/app.apk"})") << QString();
        QTest::newRow("version code as text")
            << QByteArray(R"({"version_code": "42", "url": "/u"})") << u"fails"_s;
        QTest::newRow("version code real")
            << QByteArray(R"({"version_code": 42.5, "url": "/u"})") << u"fails"_s;
        QTest::newRow("size real") << offer(42, R"("url": "/u", "size": 1.5)") << u"fails"_s;
        QTest::newRow("name a number")
            << QByteArray(R"({"version_code": 42, "version_name": 1, "url": "/u"})") << u"fails"_s;
        QTest::newRow("url a number") << QByteArray(R"({"version_code": 42, "url": 7})") << u"fails"_s;
        // The text becomes "signature": 5, "x": "...", so the member has a wrong type while the
        // JSON stays valid and the true signature moves to an unknown name.
        QTest::newRow("signature a number")
            << downloadable(42).replace("\"signature\":", "\"signature\": 5, \"x\":") << u"fails"_s;
        QTest::newRow("url to another host") << offer(42, R"("url": "@other.example/x.apk")") << u"fails"_s;
        // Two slashes start a host name in a relative URL, so a check for one leading slash alone
        // would let this through.
        QTest::newRow("url without a host") << offer(42, "\"url\": \"//other.example/x.apk\"") << u"fails"_s;
        QTest::newRow("url absolute") << offer(42, "\"url\": \"http://other.example/x.apk\"") << u"fails"_s;
        QTest::newRow("url relative") << offer(42, R"("url": "x.apk")") << u"fails"_s;
        // Only the JSON value true makes an update mandatory; any other type counts as absent and
        // does not fail the check.
        QTest::newRow("mandatory of another type is not mandatory")
            << downloadable(42, R"("mandatory": "yes")") << u"1.42"_s;
        QTest::newRow("not an object") << QByteArray("[1]") << u"fails"_s;
    }
    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        _server->script("/api/update", HttpFixture::Answer::json(body));
        const Checked outcome = QCoro::waitFor(checked(*_updater));
        const bool failed = outcome.failed;
        const std::optional<UpdateInfo>& info = outcome.info;
        QCOMPARE(failed, result == u"fails"_s);
        if (!failed)
            QCOMPARE(info ? info->versionName : QString(), result);
        if (info) {
            // The path from the offer is joined to the service's own base URL, so an accepted
            // package address stays on that host.
            QCOMPARE(info->url, _server->baseUrl() + u"/update/app.apk"_s);
            QVERIFY(!info->mandatory);
            QCOMPARE(info->size, qint64(package.size()));
        }
        // The same answer is fetched a second time through check(), which raises nothing: a failed
        // check and nothing new both come out empty there.
        QCOMPARE(QCoro::waitFor(_updater->check()).has_value(), !result.isEmpty() && result != u"fails"_s);
    }

    // The check is a plain request: no session cookie, no extra headers, even when signed in.
    void theCheckCarriesNoSession()
    {
        HttpFixture::Answer signedIn = HttpFixture::Answer::json(R"({"user": {"username": "ann"}})");
        signedIn.headers.append({QByteArray("Set-Cookie"), QByteArray("sid=s1; Path=/")});
        _server->script("/api/auth/login", signedIn);
        // A real login first, so that the client holds the cookie "sid=s1" that the update check
        // could wrongly send.
        await(_client->api->login(u"ann"_s, u"pw"_s));
        HttpFixture::Answer update = HttpFixture::Answer::json(downloadable(42));
        // The check's answer tries to set a cookie of its own. The last request of this test
        // proves that the session did not take it over.
        update.headers.append({QByteArray("Set-Cookie"), QByteArray("sid=other; Path=/")});
        _server->script("/api/update", update);
        QVERIFY(QCoro::waitFor(_updater->check()).has_value());
        const HttpFixture::Request& request = _server->requests().last();
        QCOMPARE(request.path(), QByteArray("/api/update"));
        QCOMPARE(request.target, QByteArray("/api/update?platform=linux")); // this build's own package
        QCOMPARE(request.header("Cookie"), QByteArray());
        QCOMPARE(request.header("Content-Type"), QByteArray());
        QCOMPARE(_client->api->hasSession(), true);
        QCoro::waitFor(_client->api->getPopular());
        QCOMPARE(_server->requests().last().header("Cookie"), QByteArray("sid=s1")); // not replaced
    }

    void theManualCheckSaysWhatItFound_data()
    {
        QTest::addColumn<HttpFixture::Answer>("answer");
        QTest::addColumn<QString>("notice");
        HttpFixture::Answer dropped;
        dropped.drop = true;
        HttpFixture::Answer slow = HttpFixture::Answer::json(downloadable(42));
        // Longer than the limits given in init(), so the check gives up before this answer comes.
        // The answer itself would be a valid offer.
        slow.delayMs = 4000;
        QTest::newRow("equal version")
            << HttpFixture::Answer::json(downloadable(41)) << u"У вас последняя версия"_s;
        QTest::newRow("no connection") << dropped << u"Не удалось проверить: нет связи с сервером"_s;
        QTest::newRow("no answer in time") << slow << u"Не удалось проверить: нет связи с сервером"_s;
        QTest::newRow("bad answer") << HttpFixture::Answer::json("not json")
                                    << u"Не удалось проверить: нет связи с сервером"_s;
        // As with the service's other calls, a readable object counts in spite of the status.
        // Version 40 is lower than the running 41, hence "latest version".
        QTest::newRow("error status with an answer")
            << HttpFixture::Answer::json(downloadable(40), 500) << u"У вас последняя версия"_s;
    }
    void theManualCheckSaysWhatItFound()
    {
        QFETCH(HttpFixture::Answer, answer);
        _server->script("/api/update", answer);
        QSignalSpy checking(_updater.get(), &AppUpdater::checkingChanged);
        runManualCheck();
        QFETCH(QString, notice);
        QCOMPARE(_notices, QStringList{notice});
        QVERIFY(_offers.isEmpty());
        // One change when the check starts and one when it ends. A missing second change would
        // leave a busy sign on the screen.
        QCOMPARE(checking.count(), 2);
        QVERIFY(!_updater->checking());
    }

    // The start-up check is quiet about nothing new and about failures.
    void theAutomaticCheckIsQuiet()
    {
        HttpFixture::Answer dropped;
        dropped.drop = true;
        _server->script("/api/update", dropped);
        runAutoCheck();
        // Scripting the path again replaces the dropped answer, so the second run meets an equal
        // version. The lists are checked after both runs, so either one speaking up fails the
        // test.
        _server->script("/api/update", HttpFixture::Answer::json(downloadable(41)));
        runAutoCheck();
        QVERIFY(_notices.isEmpty());
        QVERIFY(_offers.isEmpty());
    }

    // A version declined at start is not offered at the next start, but by hand and as a newer one.
    void aDeclinedVersionIsSkippedAtStart()
    {
        _server->script("/api/update", HttpFixture::Answer::json(downloadable(42)));
        // _answer is false from init(), so the listener declines whatever is offered here.
        runAutoCheck();
        QCOMPARE(_offers, QStringList{u"1.42"_s});
        QCOMPARE(settings::find(*_client->store, settings::updateSkipped).value_or(-1), qint64(42));

        // A new updater on the same store shows that the skipped version is remembered there and
        // not just in the object.
        makeUpdater(41); // the next start
        runAutoCheck();
        // The list still holds the one offer from before, so the automatic check offered nothing.
        // The manual one then raises it to two, because a user who asks is told even about a
        // skipped version.
        QCOMPARE(_offers.size(), 1);
        runManualCheck();
        QCOMPARE(_offers.size(), 2);
        // The manual check stores nothing.
        QCOMPARE(settings::find(*_client->store, settings::updateSkipped).value_or(-1), qint64(42));

        _server->script("/api/update", HttpFixture::Answer::json(downloadable(43)));
        // 43 is higher than the skipped 42, so it is offered again, and declining it moves the
        // stored mark up to 43.
        runAutoCheck();
        QCOMPARE(_offers.last(), u"1.43"_s);
        QCOMPARE(settings::find(*_client->store, settings::updateSkipped).value_or(-1), qint64(43));
    }

    void aMandatoryUpdateIsOfferedAtEveryStart()
    {
        _server->script("/api/update", HttpFixture::Answer::json(downloadable(42, R"("mandatory": true)")));
        // Both offers are declined, yet no version is stored as skipped. With a stored mark the
        // second check would stay silent.
        runAutoCheck();
        runAutoCheck();
        QCOMPARE(_offers.size(), 2);
        QVERIFY(!settings::find(*_client->store, settings::updateSkipped).has_value());
    }

    // One offer at a time: a second check while an offer is shown does not stack another one.
    void oneOfferAtATime()
    {
        _server->script("/api/update", HttpFixture::Answer::json(downloadable(42)));
        // With the listener gone nobody answers, so the first offer stays open for as long as the
        // test needs it.
        disconnect(_updater.get(), &AppUpdater::offerRequested, this, nullptr);
        QSignalSpy offered(_updater.get(), &AppUpdater::offerRequested);
        // The task is kept in a variable, because the check is still waiting for its answer and
        // has to be finished further down.
        auto first = _updater->autoCheck();
        QTRY_COMPARE(offered.count(), 1);
        // This check must return while the first offer is open. If it waited for an answer of its
        // own, the test would hang here.
        runManualCheck();
        QCOMPARE(offered.count(), 1);
        _updater->answerOffer(false);
        QCoro::waitFor(std::move(first));
        // The decline belongs to the automatic check that made the offer, so the version is stored
        // as skipped in spite of the manual check in between.
        QCOMPARE(settings::find(*_client->store, settings::updateSkipped).value_or(-1), qint64(42));
    }

    // Accepted: downloaded into a private folder, verified and handed over, with progress to 100 %.
    void anAcceptedUpdateIsDownloadedVerifiedAndHandedOver()
    {
        _server->script("/api/update", HttpFixture::Answer::json(downloadable(42)));
        _answer = true;
        QList<double> progress;
        connect(_updater.get(), &AppUpdater::progressChanged, this,
                [&] { progress.append(_updater->progress()); });
        runManualCheck();
        waitForTheDownload();
        QCOMPARE(_notices, QStringList());
        QCOMPARE(_installer->opened.size(), 1);
        QCOMPARE(_installer->bytes, package);
        const QFileInfo file(_installer->opened.first());
        QCOMPARE(file.absolutePath(), QDir(_dir->filePath(u"updates"_s)).absolutePath());
        QVERIFY(file.fileName().startsWith(u"sonvira-update-"_s));
        QCOMPARE(file.suffix(), u"deb"_s); // the desktop's handler opens it by its type
        // The mask leaves only the read and write bits of group and others, and none may be set.
        // Otherwise another user could read the package or exchange it between the check and the
        // installation.
        QCOMPARE(QFileInfo(file.absolutePath()).permissions() &
                     (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup |
                      QFileDevice::WriteGroup),
                 QFileDevice::Permissions());
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);
        // Equal neighbours pass; only a step backwards fails.
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
    }

    // Every refused or failed download ends in one notice, leaves no file and installs nothing.
    void failedDownloads_data()
    {
        QTest::addColumn<QByteArray>("offerBody");
        QTest::addColumn<HttpFixture::Answer>("file");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("fetched");
        HttpFixture::Answer good;
        good.body = package;
        HttpFixture::Answer damaged = good;
        // Byte 100 is a "k" in the good package. The size stays the same, so nothing but the
        // digest can reveal the change.
        damaged.body[100] = 'X';
        HttpFixture::Answer missing = HttpFixture::Answer::json(R"({"error": "gone"})", 404);
        HttpFixture::Answer stalled = good;
        // Announces 168000 bytes while the body has 84000. The server keeps the connection open
        // after them, so the client waits for bytes that do not come.
        stalled.headers.append({"Content-Length", QByteArray::number(package.size() * 2)});
        const QByteArray upper = digestOf(package).toUpper();
        QTest::newRow("digest mismatch")
            << downloadable(42) << damaged << u"Не удалось обновить: файл повреждён, попробуйте ещё раз"_s
            << true;
        // The digits have the right value and the package would match them, but a digest in any
        // other form than lower case is refused before a request for the file goes out.
        QTest::newRow("digest in capitals") << downloadable(42).replace(digestOf(package), upper) << good
                                            << u"Не удалось обновить: файл повреждён, попробуйте ещё раз"_s
                                            << false; // refused before fetching
        QTest::newRow("empty digest")
            << downloadable(42).replace(digestOf(package), "") << good
            << u"Не удалось обновить: файл повреждён, попробуйте ещё раз"_s << false;
        QTest::newRow("no digest") << offer(42, R"("url": "/update/app.apk")") << good
                                   << u"Не удалось обновить: файл повреждён, попробуйте ещё раз"_s << false;
        QTest::newRow("status 404") << downloadable(42) << missing
                                    << u"Не удалось обновить: сервер ответил 404"_s << true;
        // Announced and offered at twice its size, it stops halfway.
        const QByteArray twice =
            downloadable(42).replace("\"size\": " + QByteArray::number(package.size()),
                                     "\"size\": " + QByteArray::number(package.size() * 2));
        QTest::newRow("stalled body")
            << twice << stalled << u"Не удалось обновить: нет связи с сервером"_s << true;
    }
    void failedDownloads()
    {
        QFETCH(QByteArray, offerBody);
        QFETCH(HttpFixture::Answer, file);
        _server->script("/api/update", HttpFixture::Answer::json(offerBody));
        _server->script("/update/app.apk", file);
        _answer = true;
        runManualCheck();
        waitForTheDownload();
        QFETCH(QString, notice);
        QCOMPARE(_notices, QStringList{notice});
        QVERIFY(_installer->opened.isEmpty());
        QCOMPARE(filesLeft(), QStringList());
        QFETCH(bool, fetched);
        // Tells a refusal made from the offer alone from a failure during the download, even where
        // both give the same notice.
        QCOMPARE(_server->requestCount("/update/app.apk") > 0, fetched);
    }

    void theInstallersRefusalIsReported()
    {
        _server->script("/api/update", HttpFixture::Answer::json(downloadable(42)));
        // Set on the installer of the current updater; a later makeUpdater() would replace it and
        // lose the text. The reason appears word for word behind the usual beginning of the
        // notice.
        _installer->failure = u"нет обработчика"_s;
        _answer = true;
        runManualCheck();
        waitForTheDownload();
        QCOMPARE(_notices, QStringList{u"Не удалось обновить: нет обработчика"_s});
    }

    // Only a package the publisher signed is fetched and handed over: the signature must cover this
    // version code and this digest and be made with the publisher's key. Every other offer says why
    // once and downloads nothing.
    void onlyAPackageSignedByThePublisherIsFetched_data()
    {
        QTest::addColumn<QByteArray>("signature"); // the offer's member, "" for none
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("notice"); // "" when it installs
        const QByteArray digest = digestOf(package);
        // Wraps a text as the offer's member. An empty text yields a member with an empty string,
        // which differs from no member at all, though both must count as "not signed".
        const auto member = [](const QByteArray& text) { return "\"signature\": \"" + text + "\""; };
        const QByteArray good = publisher.sign(42, digest);
        const QString notSigned = u"Не удалось обновить: обновление не подписано"_s;
        const QString mismatch = u"Не удалось обновить: подпись обновления не сходится"_s;
        QTest::newRow("signed by the publisher") << member(good) << true << QString();
        QTest::newRow("signed with another key") << member(stranger.sign(42, digest)) << true << mismatch;
        QTest::newRow("over another digest")
            << member(publisher.sign(42, digestOf("other"))) << true << mismatch;
        QTest::newRow("over another version code") << member(publisher.sign(43, digest)) << true << mismatch;
        // Dropping the last group of four characters leaves 84, which is still valid base64 but
        // decodes to 63 bytes instead of 64. The length has to be checked before the signature is
        // verified.
        QTest::newRow("truncated") << member(good.left(good.size() - 4)) << true << mismatch;
        // The length stays the same but "!" is outside the base64 alphabet. A decoder that skips
        // unknown characters must not lead to acceptance.
        QTest::newRow("not base64") << member("!" + good.mid(1)) << true << mismatch;
        QTest::newRow("missing") << QByteArray() << true << notSigned;
        QTest::newRow("empty") << member("") << true << notSigned;
        QTest::newRow("null") << QByteArray(R"("signature": null)") << true << notSigned;
        // Not requiring a signature permits only its absence. One that is present has to verify
        // all the same, as the next row shows.
        QTest::newRow("missing where none is required") << QByteArray() << false << QString();
        QTest::newRow("another key's where none is required")
            << member(stranger.sign(42, digest)) << false << mismatch;
    }
    void onlyAPackageSignedByThePublisherIsFetched()
    {
        QFETCH(QByteArray, signature);
        QFETCH(bool, required);
        QFETCH(QString, notice);
        _server->script("/api/update", HttpFixture::Answer::json(offer(42, packageMembers(signature))));
        // The option has to be set before makeUpdater(), which copies it into the new updater.
        _options.signatureRequired = required;
        makeUpdater(41);
        _answer = true;
        runManualCheck();
        waitForTheDownload();
        if (notice.isEmpty()) {
            QCOMPARE(_notices, QStringList());
            QCOMPARE(_installer->bytes, package);
            return;
        }
        QCOMPARE(_notices, QStringList{notice});
        QVERIFY(_installer->opened.isEmpty());
        // A bad signature is found from the offer alone, so not even the first byte of the package
        // is asked for.
        QCOMPARE(_server->requestCount("/update/app.apk"), 0);
        QCOMPARE(filesLeft(), QStringList());
    }

    // A download ends at its bounds: a body that trickles in, one that takes longer than the
    // deadline, one longer than the offered size (or, without one, the bound), a redirect to another
    // host. Each says why, leaves no file and hands nothing over; a redirect on the service's host is
    // followed.
    void aDownloadEndsAtItsBounds_data()
    {
        QTest::addColumn<QByteArray>("offerBody");
        QTest::addColumn<HttpFixture::Answer>("file");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<qint64>("minBytesPerWindow"); // of 200 ms
        QTest::addColumn<QString>("notice");           // "" when it installs
        HttpFixture::Answer trickling;
        // One byte every 20 ms is about 10 bytes in a window of 200 ms, far below the minimum of
        // 1024. Data keeps arriving, so a time-out for silence alone would not end this download.
        trickling.body = package;
        trickling.trickleBytes = 1;
        trickling.trickleEveryMs = 20;
        HttpFixture::Answer steady = trickling;
        // 2048 bytes every 10 ms need about 42 pieces for the 84000 bytes, so some 400 ms. That is
        // fast enough in itself but well past the deadline of 150 ms.
        steady.trickleBytes = 2048;
        steady.trickleEveryMs = 10;
        // About 1 GiB of the package over and over.
        HttpFixture::Answer huge;
        huge.body = package;
        // 12782 copies of the 84000 bytes. The fixture repeats the body, so the test need not
        // build it in memory.
        huge.repeat = (qint64(1) << 30) / package.size();
        HttpFixture::Answer hugeUnannounced = huge;
        // Without an announced length the client cannot refuse at the start. It has to count what
        // arrives and stop as soon as the bound is passed.
        hugeUnannounced.closeDelimited = true;
        const auto redirect = [](const QByteArray& location) {
            HttpFixture::Answer answer;
            answer.status = 302;
            answer.headers.append({"Location", location});
            return answer;
        };
        // The comma in front is removed together with the member, so the rest stays valid JSON.
        const QByteArray unsized =
            downloadable(42).replace(", \"size\": " + QByteArray::number(package.size()), "");
        const QString tooLarge = u"Не удалось обновить: файл обновления слишком большой"_s;
        QTest::newRow("trickling") << downloadable(42) << trickling << 10000 << qint64(1024)
                                   << u"Не удалось обновить: связь с сервером слишком медленная"_s;
        QTest::newRow("past the deadline") << downloadable(42) << steady << 150 << qint64(0)
                                           << u"Не удалось обновить: загрузка идёт слишком долго"_s;
        QTest::newRow("announced longer than offered")
            << downloadable(42) << huge << 10000 << qint64(0) << tooLarge;
        QTest::newRow("longer than offered")
            << downloadable(42) << hugeUnannounced << 10000 << qint64(0) << tooLarge;
        QTest::newRow("no size offered, longer than the bound")
            << unsized << hugeUnannounced << 10000 << qint64(0) << tooLarge;
        QTest::newRow("redirected to another host")
            << downloadable(42) << redirect("http://localhost:PORT/update/elsewhere.apk") << 10000
            << qint64(0) << u"Не удалось обновить: сервер перенаправил загрузку на другой адрес"_s;
        QTest::newRow("redirected on the service's host")
            << downloadable(42) << redirect("http://127.0.0.1:PORT/update/elsewhere.apk") << 10000
            << qint64(0) << QString();
    }
    void aDownloadEndsAtItsBounds()
    {
        QFETCH(QByteArray, offerBody);
        QFETCH(HttpFixture::Answer, file);
        QFETCH(int, deadlineMs);
        QFETCH(qint64, minBytesPerWindow);
        QFETCH(QString, notice);
        // Taken by reference, so the replacement changes the header itself. Headers without PORT
        // are left as they are.
        for (auto& [name, value] : file.headers)
            value.replace("PORT", QByteArray::number(_server->port()));
        _server->script("/api/update", HttpFixture::Answer::json(offerBody));
        _server->script("/update/app.apk", file);
        // The target of the redirects answers with the good package in all rows. If a redirect to
        // the other host were followed, the update would install and the row would fail.
        HttpFixture::Answer elsewhere;
        elsewhere.body = package;
        _server->script("/update/elsewhere.apk", elsewhere);
        _options.downloadDeadline = std::chrono::milliseconds(deadlineMs);
        _options.minBytesPerWindow = minBytesPerWindow;
        _options.rateWindow = 200ms;
        // 1 MiB, the bound for an offer without a size. The good package fits in it, and the body
        // of about 1 GiB exceeds it early.
        _options.maxUnsizedPackage = 1024 * 1024;
        makeUpdater(41);
        _answer = true;
        runManualCheck();
        waitForTheDownload();
        if (notice.isEmpty()) {
            QCOMPARE(_notices, QStringList());
            QCOMPARE(_installer->bytes, package);
            return;
        }
        QCOMPARE(_notices, QStringList{notice});
        QVERIFY(_installer->opened.isEmpty());
        QCOMPARE(filesLeft(), QStringList());
        QCOMPARE(_server->requestCount("/update/elsewhere.apk"), 0);
    }

    // "Отмена" stops an optional update's download: nothing is said, kept or handed over. A mandatory
    // one's cannot be stopped and is installed.
    void onlyAnOptionalDownloadCanBeStopped_data()
    {
        QTest::addColumn<bool>("mandatory");
        QTest::newRow("optional") << false;
        QTest::newRow("mandatory") << true;
    }
    void onlyAnOptionalDownloadCanBeStopped()
    {
        QFETCH(bool, mandatory);
        _server->script("/api/update",
                        HttpFixture::Answer::json(downloadable(42, mandatory ? R"("mandatory": true)" : "")));
        HttpFixture::Answer slow;
        slow.body = package;
        // The 84000 bytes come in 11 pieces, about 200 ms in all, which gives the test time to see
        // the download running and to cancel it.
        slow.trickleBytes = 8192;
        slow.trickleEveryMs = 20;
        _server->script("/update/app.apk", slow);
        _answer = true;
        // Started but not awaited, so that the test can act while the download runs. The task is
        // finished further down.
        auto checking = _updater->manualCheck();
        QTRY_VERIFY(_updater->downloading());
        QCOMPARE(_updater->cancellable(), !mandatory);
        // Called in both rows: for a mandatory update the call itself must have no effect,
        // whatever a button shows.
        _updater->cancelDownload();
        // waitForTheDownload() would not return here after a cancel, since a stopped download
        // leaves neither a package nor a notice.
        QTRY_VERIFY_WITH_TIMEOUT(!_updater->downloading(), 10000);
        QCoro::waitFor(std::move(checking));
        QCOMPARE(_notices, QStringList());
        if (mandatory) {
            QCOMPARE(_installer->bytes, package);
            return;
        }
        QVERIFY(_installer->opened.isEmpty());
        QCOMPARE(filesLeft(), QStringList());
    }

    // Release notes past 8192 characters are cut at a character's boundary with "…"; shorter ones,
    // up to exactly 8192, are kept whole.
    void longReleaseNotesAreCut_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("shown");
        // Each emoji takes two UTF-16 units, a surrogate pair, so this text has 40 units.
        const QString pairs = QString(u"😀"_s).repeated(20);
        // 8191 letters and the "…" make exactly 8192, so the cut text with its mark keeps within
        // the bound.
        QTest::newRow("a megabyte") << QString(1024 * 1024, u'я') << QString(8191, u'я') + u'…';
        // The first pair takes the units 8190 and 8191. A cut after 8191 units would leave half of
        // it, so the whole pair goes and the result is one unit shorter than usual.
        QTest::newRow("a surrogate pair across the cut")
            << QString(8190, u'a') + pairs << QString(8190, u'a') + u'…';
        // The letter and its accent are two units but one visible character. Cutting between them
        // would leave a letter without its accent, so both go.
        QTest::newRow("a combining mark across the cut")
            << QString(8190, u'a') + QString(u"е\u0301"_s).repeated(5) << QString(8190, u'a') + u'…';
        QTest::newRow("exactly the bound") << QString(8192, u'b') << QString(8192, u'b');
    }
    void longReleaseNotesAreCut()
    {
        QFETCH(QString, notes);
        QFETCH(QString, shown);
        // The answer goes straight into fromJson() without a server. The url has to be there,
        // because an offer without one gives no result and there would be nothing to read the
        // notes from.
        const QJsonObject answer{{u"version_code"_s, 42}, {u"notes"_s, notes}, {u"url"_s, u"/u"_s}};
        QCOMPARE(UpdateInfo::fromJson(answer, _server->baseUrl())->notes, shown);
    }

    // Without a Content-Length the progress comes from "size"; without either it stays at 0 until
    // the whole file is there.
    void progressWithoutContentLength_data()
    {
        QTest::addColumn<bool>("sized");
        QTest::newRow("size given") << true;
        QTest::newRow("size 0") << false;
    }
    void progressWithoutContentLength()
    {
        QFETCH(bool, sized);
        QByteArray body = downloadable(42);
        // The offer stays valid with size 0, because the signature does not cover that member; 0
        // counts as not given.
        if (!sized)
            body.replace("\"size\": " + QByteArray::number(package.size()), "\"size\": 0");
        _server->script("/api/update", HttpFixture::Answer::json(body));
        HttpFixture::Answer file;
        file.body = package;
        file.closeDelimited = true;
        _server->script("/update/app.apk", file);
        QList<double> progress;
        // Check and download are called directly, without an offer to answer or an installer. The
        // callback then receives the raw fractions, and a failed check would raise here.
        const UpdateInfo info = *QCoro::waitFor(_updater->newerOnServer());
        const QString path = QCoro::waitFor(_updater->download(info, [&](double f) { progress.append(f); }));
        QVERIFY(QFile::exists(path));
        QCOMPARE(progress.last(), 1.0);
        // With a size, the first fraction is already more than 0, since it is reported when bytes
        // have arrived. Without one, a single report of 1.0 at the end is all there may be.
        if (sized)
            QVERIFY(progress.first() > 0.0);
        else
            QCOMPARE(progress, QList<double>{1.0}); // nothing to divide by until the end
    }
};

// Builds a test program of its own, with the event loop that the waits and the queued answers
// above depend on.
QTEST_MAIN(TestAppUpdater)
#include "tst_appupdater.moc"
