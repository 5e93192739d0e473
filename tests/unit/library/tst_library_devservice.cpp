// Downloads and the offline-likes replay against the local music service.

#include "DevServiceProcess.h"
#include "LibraryHarness.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads at most that many bytes from the start of the file. A file that cannot be opened gives an
// empty array, so a missing download fails the comparison with its signature.
QByteArray head(const QString& path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

QStringList idsOf(const QList<Track>& tracks)
{
    QStringList ids;
    for (const Track& track : tracks)
        ids.append(track.id());
    return ids;
}

} // namespace

// Both tests share one service process, one harness and one list of popular tracks, made in
// initTestCase, so what one test downloads or likes is still there for the next. The service has
// to run before the harness is built, because its base URL is a constructor argument.
class TestLibraryDevService : public QObject
{
    Q_OBJECT

    DevServiceProcess _service;
    // Declared before the harness that works in it, so that member destruction, which runs in
    // reverse order, also removes the folder last.
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<LibraryHarness> _app;
    QList<Track> _popular;

private slots:
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.error()));
        _dir = std::make_unique<QTemporaryDir>();
        // The braces pass default download options.
        _app =
            std::make_unique<LibraryHarness>(_dir->path(), _service.baseUrl(), DownloadsProvider::Options{});
        _app->init();
        _popular = QCoro::waitFor(_app->api->getPopular());
        // replayReachesTheAccount takes the tracks at 0, 1 and 2, so a shorter list has to stop
        // the run here.
        QVERIFY(_popular.size() >= 3);
    }
    void cleanupTestCase()
    {
        // The harness goes before the folder whose path it was given; resetting the QTemporaryDir
        // deletes that folder.
        _app.reset();
        _dir.reset();
    }

    void downloadsServicePathsAndProxiedAddresses()
    {
        Track own, outside;
        // Sorts the tracks by address: a path starting with "/" belongs to the service, anything
        // else is an outside address. Later tracks overwrite earlier ones, so the last of either
        // kind is used.
        for (const Track& track : std::as_const(_popular)) {
            (track.url().startsWith(u'/') ? own : outside) = track;
        }
        QVERIFY(own.isValid() && outside.isValid());

        for (const Track& track : {own, outside}) {
            _app->download(track);
            QVERIFY2(_app->downloads->isDownloaded(track.id()), qPrintable(track.url()));
            const QString audio = *_app->downloads->localAudioPath(track.id());
            QCOMPARE(head(audio, 4), QByteArray("RIFF"));
            // A 44-byte WAV header, then 22050 samples of two bytes for every second: a 10-second
            // track has to be 441044 bytes long. A download cut short would still pass the
            // signature check above, but not this one.
            QCOMPARE(QFileInfo(audio).size(), 44 + qint64(track.durationSec()) * 22050 * 2);
            QCOMPARE(head(_app->downloads->localCoverPath(track.id()), 4), QByteArray("\x89PNG"));
        }
    }

    void replayReachesTheAccount()
    {
        LibraryHarness& app = *_app;
        const QJsonObject registered = QCoro::waitFor(app.api->registerUser(u"offline_ann"_s, u"secret"_s));
        QVERIFY(!registered.contains("error"_L1));
        const QJsonObject login = QCoro::waitFor(app.api->login(u"offline_ann"_s, u"secret"_s));
        QVERIFY(!login.contains("error"_L1));
        QVERIFY(app.player->session()->isLoggedIn());

        // Three cases for the replay: liked on both sides, liked on the service but unliked
        // offline, and liked offline alone.
        const Track liked = _popular.at(0), unliked = _popular.at(1), again = _popular.at(2);
        for (const Track& track : {liked, unliked, again})
            app.download(track);
        // The service already holds two of the wishes; the replay brings it to all three.
        QCOMPARE(QCoro::waitFor(app.api->toggleFavorite(liked)), std::optional(true));
        // Without this like on the service, the offline unlike below would have nothing to take
        // away and the replay could skip it unnoticed.
        QCOMPARE(QCoro::waitFor(app.api->toggleFavorite(unliked)), std::optional(true));
        QVERIFY(app.likeService->keepOfflineLike(liked, true));
        QVERIFY(app.likeService->keepOfflineLike(unliked, false));
        QVERIFY(app.likeService->keepOfflineLike(again, true));

        QCoro::waitFor(app.likeService->syncPendingLikes());

        // Nothing may stay pending after the replay, or the same wishes would be sent again.
        QCOMPARE(app.likeService->pendingLikesCount(), 0);
        const auto favorites = QCoro::waitFor(app.api->getFavorites());
        QVERIFY(favorites);
        QStringList ids = idsOf(*favorites);
        // Both lists are sorted, since the test is about which tracks are liked and not about
        // their order.
        ids.sort();
        QStringList expected{liked.id(), again.id()};
        expected.sort();
        QCOMPARE(ids, expected);
    }
};

QTEST_GUILESS_MAIN(TestLibraryDevService)
#include "tst_library_devservice.moc"
