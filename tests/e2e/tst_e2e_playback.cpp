#include "SignedInAppTest.h"
#include "playback/PlayerProvider.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// A track heard through while the local music service restarts under it: the stream comes at about
// the pace it plays (so it is still arriving), the service is killed and started again, and the
// position moves on within seconds, without a notice.
class TestE2ePlayback : public SignedInAppTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // 22050 Hz 16-bit mono is 353 kbit/s: 400 keeps just ahead of the listener.
        startSignedIn(u"lena"_s, QSize(1280, 800), {u"--audio-rate-kbps"_s, u"400"_s});
    }
    void cleanupTestCase() { _app.reset(); }

    void aServiceRestartInTheMiddleOfATrackIsHeardThrough()
    {
        const QJsonArray popular =
            ServiceClient(_service.baseUrl()).get(u"/api/popular?limit=1"_s).json.value("tracks").toArray();
        const std::optional<Track> track = Track::fromJson(popular.first().toObject());
        QVERIFY(track);
        QSignalSpy notices(_app.get(), &SonviraApp::playerErrorNotice);
        PlayerProvider* player = _app->player();
        const PlayerPositionNotifier* position = player->positionNotifier();
        player->playList({*track, *track}, 0);
        QTRY_VERIFY_WITH_TIMEOUT(position->position() >= 3000, 15000);

        _service.kill();
        const qint64 atRestart = position->position();
        QVERIFY2(_service.restart(), qPrintable(_service.error()));
        QTRY_VERIFY_WITH_TIMEOUT(position->position() >= atRestart + 3000, 10000);
        QVERIFY(player->playing());
        QCOMPARE(player->currentIndex(), 0);
        QVERIFY(notices.isEmpty());
    }
};

QTEST_MAIN(TestE2ePlayback)
#include "tst_e2e_playback.moc"
