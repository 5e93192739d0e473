/*
 * Plays a short generated WAV through libmpv from a scripted HTTP fixture and checks what the
 * player reports while the stream of one track cannot be had. The audio answer is built once; each
 * test then scripts how long the connections are dropped before it starts the player, and polls
 * until sound really moves or a notice arrives. The player is built on the store and the shared
 * state, which in turn ask the fixture for its address, so they are taken down in the reverse
 * order.
 */
#include "FixtureTestCase.h"
#include "SharedState.h"
#include "WavFile.h"
#include "core/KeyValueStore.h"
#include "playback/MpvAudioPlayer.h"
#include "playback/PlayerProvider.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <qcorotask.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
constexpr int waitMs = 10000;

Track track(const QString& id)
{
    return Track(id, u"Title "_s + id, u"Artist"_s, std::nullopt, u"/api/stream/"_s + id, std::nullopt, 3);
}
} // namespace

// The player on libmpv against the scriptable service: what a listener sees when the service is
// away while a track loads.
class TestPlaybackFailures : public FixtureTestCase
{
    Q_OBJECT

    HttpFixture::Answer _audio;
    std::unique_ptr<SharedState> _shared;
    std::unique_ptr<KeyValueStore> _store;
    std::unique_ptr<PlayerProvider> _player;
    QStringList _notices;

    void startPlayer()
    {
        _shared = std::make_unique<SharedState>([this] { return _server->baseUrl(); });
        _store = std::make_unique<KeyValueStore>(_dir->filePath(u"store.sqlite"_s));
        MpvAudioPlayer::Settings settings = MpvAudioPlayer::Settings::fromEnvironment();
        // Three delays mean three tries after the first request, so a load that keeps failing
        // makes at least four requests. At 50 ms each they end well inside waitMs.
        settings.retryDelays = {50ms, 50ms, 50ms};
        _player =
            std::make_unique<PlayerProvider>(_shared->forPlayer(_store.get()), new MpvAudioPlayer(settings));
        _player->setOnPlayerError([this](const QString& notice) { _notices.append(notice); });
        QCoro::waitFor(_player->restored());
    }

    // Drops the connections to the stream of track 0 until its `served`-th request, which it answers.
    void serveFrom(int served)
    {
        HttpFixture::Answer dropped;
        dropped.drop = true;
        _server->script("/api/stream/0", dropped);
        // The answer is swapped inside the signal of the request itself. With served at 3,
        // requests 1 and 2 are dropped and the third gets the audio; with -1 the count never
        // matches and the stream stays away.
        connect(_server.get(), &HttpFixture::requestReceived, this, [this, served] {
            if (_server->requestCount("/api/stream/0") == served)
                _server->script("/api/stream/0", _audio);
        });
    }

    // The playing flag alone can be set before any sound is out, so the position must have moved
    // as well.
    bool hearing() const { return _player->playing() && _player->positionNotifier()->position() > 0; }

private slots:
    void initTestCase()
    {
        const QString path = QDir::temp().filePath(u"sonvira-playbackfailures.wav"_s);
        QVERIFY(writeSineWav(path, 3000));
        QFile wav(path);
        QVERIFY(wav.open(QIODevice::ReadOnly));
        _audio.headers = {{"Content-Type", "audio/wav"}};
        _audio.body = wav.readAll();
        wav.remove();
    }
    void init() { setUp(); }
    void cleanup()
    {
        _player.reset();
        _store.reset();
        _shared.reset();
        _notices.clear();
        tearDown();
    }

    void aServiceBackWithinTheTriesIsHeardWithoutANotice()
    {
        serveFrom(3);
        startPlayer();
        _player->playList({track(u"0"_s), track(u"1"_s)}, 0);
        QVERIFY(_player->buffering());
        QTRY_VERIFY_WITH_TIMEOUT(hearing(), waitMs);
        QVERIFY(!_player->buffering());
        QCOMPARE(_player->currentIndex(), 0);
        QVERIFY(_notices.isEmpty());
    }

    void aLoadThatFailsEndsBufferingWithOneNoticeAndPlayTriesAgain()
    {
        // The drop is scripted before the player exists, so the very first request already meets
        // it.
        serveFrom(-1);
        startPlayer();
        _player->playList({track(u"0"_s), track(u"1"_s)}, 0);
        QTRY_COMPARE_WITH_TIMEOUT(_notices, QStringList{u"Не удалось загрузить «Title 0»"_s}, waitMs);
        QVERIFY(!_player->buffering());
        QVERIFY(!_player->playing());
        QCOMPARE(_player->currentIndex(), 0);
        QVERIFY(_server->requestCount("/api/stream/0") >= 4); // the first and its three tries

        // The service is back: Play plays the same track.
        _server->script("/api/stream/0", _audio);
        _player->togglePlay();
        QTRY_VERIFY_WITH_TIMEOUT(hearing(), waitMs);
        QCOMPARE(_player->currentIndex(), 0);
        // Still the one notice of the failed load: the second, successful load adds none.
        QCOMPARE(_notices.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPlaybackFailures)
#include "tst_playbackfailures.moc"
