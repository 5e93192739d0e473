/*
 * Plays generated tones through a real MpvAudioPlayer with a Sound attached and measures the
 * samples PcmTap gives back, so loudness, equaliser and gaps are judged on the output. The inputs
 * are built as float samples, turned into 16-bit WAV and reach the player as files or from a
 * WavHttpServer. One helper plays a list to its end with a fresh player, while a Kept carries
 * settings and measured loudness from one play to the next. The last two tests play nothing: they
 * look at the stored settings and at the filter text.
 */
#include "PcmTap.h"
#include "WavHttpServer.h"
#include "core/KeyValueStore.h"
#include "playback/LoudnessStore.h"
#include "playback/MpvAudioPlayer.h"
#include "playback/Sound.h"

#include <QDataStream>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

using namespace Qt::StringLiterals;
using State = AudioPlayer::ProcessingState;

namespace {
constexpr int waitMs = 60000;
constexpr double trackSeconds = 8;

// Stereo samples of a tone, the same on both sides.
std::vector<float> tone(double seconds, double hz, double amplitude)
{
    // Left and right samples alternate, so a frame takes two floats and one second takes twice the
    // sample rate.
    std::vector<float> samples(size_t(seconds * PcmTap::sampleRate) * 2);
    for (size_t frame = 0; frame < samples.size() / 2; ++frame)
        samples[frame * 2] = samples[frame * 2 + 1] =
            float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(frame) / PcmTap::sampleRate));
    return samples;
}

// A 1 kHz tone that measures `lufs`; with `clicks`, a sample near full scale every second, which
// leaves its loudness alone and puts its true peak at about -0.4 dBTP.
std::vector<float> toneAt(double lufs, bool clicks = false)
{
    std::vector<float> samples = tone(trackSeconds, 1000, 0.1);
    // The difference in dB becomes an amplitude factor: a tone that measured -23 and should be at
    // -8 needs 15 dB, a factor of about 5.6.
    const double scale = std::pow(10.0, (lufs - pcm::integratedLufs(samples, 0, trackSeconds)) / 20.0);
    for (float& sample : samples)
        sample = float(sample * scale);
    // Clicks go in after the scaling, so their height does not depend on `lufs`. They sit at
    // seconds 1 to 7 of the 8, on both sides.
    for (size_t second = 1; clicks && second < size_t(trackSeconds); ++second)
        samples[second * PcmTap::sampleRate * 2] = samples[second * PcmTap::sampleRate * 2 + 1] = 0.95f;
    return samples;
}

QByteArray wav(const std::vector<float>& samples)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // WAV numbers are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = quint32(samples.size() * 2);
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make the 36.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // Format chunk of 16 bytes: PCM, two channels, the rate, bytes per second, 4 bytes per frame
    // and 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(2) << quint32(PcmTap::sampleRate)
        << quint32(PcmTap::sampleRate * 4) << quint16(4) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    // Clamped before the conversion, as a sample above 1.0 would not fit into 16 bits; 1.0 itself
    // becomes 32767.
    for (const float sample : samples)
        out << qint16(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    return bytes;
}

// Looks at the latest state alone, so a Completed followed by another state does not count. With
// no signal yet the answer is false.
bool completed(const QSignalSpy& states)
{
    return !states.isEmpty() && states.last().at(1).value<State>() == State::Completed;
}

// The sound settings as a listener left them, and what was measured: one store file per test.
struct Kept
{
    // The store is declared before the loudness, which points to it: it is built first and
    // destroyed last. Waiting here means a test starts with the store's contents read.
    explicit Kept(const QString& path) : store(path), loudness(&store, u"mpv"_s)
    {
        QCoro::waitFor(store.ready());
    }
    KeyValueStore store;
    LoudnessStore loudness;
};

// Plays the list to its end through a player of its own with its sound, and gives what it wrote.
// `setUp` runs before the list loads, `meanwhile` once it plays.
std::vector<float> played(Kept& kept, const QList<AudioSource>& sources, double pace,
                          const std::function<void(Sound&)>& setUp = {},
                          const std::function<void(Sound&, const PcmTap&)>& meanwhile = {})
{
    // The tap is declared outside the block so that it outlives the player writing to it; the
    // samples are taken once player and sound are gone.
    PcmTap tap(pace);
    {
        MpvAudioPlayer::Settings settings = MpvAudioPlayer::Settings::fromEnvironment();
        settings.options += tap.options();
        MpvAudioPlayer player(settings);
        Sound sound(&kept.store, &kept.loudness, &player);
        if (setUp)
            setUp(sound);
        // Watching starts before the load, so no state change of this list is missed.
        QSignalSpy states(&player, &AudioPlayer::stateChanged);
        QCoro::waitFor(player.load(sources, 0));
        player.play();
        if (meanwhile)
            meanwhile(sound, tap);
        // A list that does not complete in time gives no samples, which the callers' length checks
        // turn into a failure.
        if (!QTest::qWaitFor([&] { return completed(states); }, waitMs))
            return {};
    }
    return tap.samples();
}
} // namespace

class TestSound : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    // Counted up for each path handed out, so one data row does not find the settings or
    // measurements another one stored in the shared directory.
    int _stores = 0;

    QString freshStorePath() { return _dir.filePath(u"store-%1.sqlite"_s.arg(++_stores)); }

    // Gives the path of the WAV file, or an empty string if it could not be opened or written. A
    // name used again replaces the earlier file.
    QString written(const QString& name, const std::vector<float>& samples)
    {
        const QString path = _dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(wav(samples)) < 0)
            return {};
        return path;
    }

private slots:
    void init() { QVERIFY(_dir.isValid()); }

    // A loud track, a quiet one and a quiet one with peaks near full scale, 16 LU apart, as files
    // measured before they play (downloads, music on this computer) and as streams measured as they
    // first play and known from then on.
    void everyTrackPlaysAtTheTargetLoudness_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<int>("plays");
        QTest::addColumn<double>("fromSecond");
        QTest::addColumn<double>("tolerance");
        // The measured part of a track starts at `fromSecond`. A stream heard for the first time
        // has no stored loudness, so its first 5 s are left out and the tolerance is wider.
        QTest::newRow("files, first play") << false << 1 << 0.5 << 1.0;
        QTest::newRow("streams, first play: after its first 5 s") << true << 1 << 5.0 << 2.0;
        QTest::newRow("streams, second play") << true << 2 << 0.5 << 1.0;
    }
    void everyTrackPlaysAtTheTargetLoudness()
    {
        QFETCH(bool, streamed);
        QFETCH(int, plays);
        QFETCH(double, fromSecond);
        QFETCH(double, tolerance);
        const std::vector<float> inputs[] = {toneAt(-8), toneAt(-24), toneAt(-24, true)};
        // Makes sure the input is a real case for the peak limit: its peaks are already above -1
        // dBTP before any gain.
        QVERIFY(pcm::truePeakDb(inputs[2], 0, trackSeconds) > -1.0);
        Kept kept(freshStorePath());
        QList<AudioSource> sources;
        // Kept until the end of the test, as the sources hold URLs these servers answer, in the
        // second play too.
        std::vector<std::unique_ptr<WavHttpServer>> servers;
        for (int i = 0; i < 3; ++i) {
            AudioSource source{AudioSource::Kind::File, {}, {u"t%1"_s.arg(i), {}, {}, {}}};
            if (streamed) {
                servers.push_back(std::make_unique<WavHttpServer>(wav(inputs[i])));
                source.kind = AudioSource::Kind::Stream;
                source.location = servers.back()->url("/ok.wav");
            } else {
                source.location = written(u"track-%1.wav"_s.arg(i), inputs[i]);
                // As a download or the index measures it, before it plays.
                QSignalSpy measured(&kept.loudness, &LoudnessStore::measured);
                kept.loudness.measure(LoudnessStore::keysFor(source), source.location);
                QVERIFY(measured.wait(waitMs));
            }
            sources.append(source);
        }

        // A stream is read at twice its pace, as it would arrive from the service: read at once, it
        // would end long before the positions reported reach its end, which is a stream cut short.
        std::vector<float> output;
        // Each play has its own player and Sound but shares `kept`, so the second one finds the
        // loudness measured in the first. Only the last output is judged.
        for (int play = 0; play < plays; ++play)
            output = played(kept, sources, streamed ? 2 : 0);
        QCOMPARE_GE(pcm::seconds(output), 3 * trackSeconds - 0.05);
        for (int i = 0; i < 2; ++i) {
            // The window stays inside one track: for files, track 1 is measured from 8.5 to 15.8
            // s. The 0.2 s left out at the end keep the next track out of it.
            const double lufs =
                pcm::integratedLufs(output, i * trackSeconds + fromSecond, (i + 1) * trackSeconds - 0.2);
            // No target is set here, so -14 LUFS is the default: the track at -8 has to come down
            // by 6 dB and the one at -24 up by 10.
            QVERIFY2(std::abs(lufs - -14.0) <= tolerance,
                     qPrintable(u"track %1: %2 LUFS"_s.arg(i).arg(lufs)));
        }
        // The quiet track with peaks is raised only as far as its peaks allow.
        const double quietWithPeaks =
            pcm::integratedLufs(output, 2 * trackSeconds + fromSecond, 3 * trackSeconds - 0.2);
        // With peaks at about -0.4 dBTP there is no room to raise this track, so it may not end up
        // louder than it was, give or take 0.1.
        QVERIFY2(quietWithPeaks <= -24.0 + 0.1, qPrintable(QString::number(quietWithPeaks)));
        const double peak = pcm::truePeakDb(output, 0, 3 * trackSeconds);
        QVERIFY2(peak <= -1.0 + 0.01, qPrintable(QString::number(peak)));
    }

    void withNormalisationOffEveryTrackPlaysAtItsOwnLevel()
    {
        Kept kept(freshStorePath());
        const std::vector<float> inputs[] = {toneAt(-8), toneAt(-24)};
        QList<AudioSource> sources;
        for (int i = 0; i < 2; ++i)
            sources.append({AudioSource::Kind::File, written(u"own-%1.wav"_s.arg(i), inputs[i]), {}});
        const std::vector<float> output =
            played(kept, sources, 0, [](Sound& sound) { sound.setNormalize(false); });
        QCOMPARE_GE(pcm::seconds(output), 2 * trackSeconds - 0.05);
        // Same windows as for normalised files, compared with the level each track was made at: -8
        // first, then -24.
        QCOMPARE_LE(std::abs(pcm::integratedLufs(output, 0.5, trackSeconds - 0.2) - -8.0), 0.1);
        QCOMPARE_LE(std::abs(pcm::integratedLufs(output, trackSeconds + 0.5, 2 * trackSeconds - 0.2) - -24.0),
                    0.1);
    }

    // A tone at each band's centre in turn, through a curve that moves every band its own way.
    void eachBandGivesItsGainAtItsCentre()
    {
        // Neighbouring bands get different gains, so a gain applied to the wrong band shows up as
        // a difference of at least 3 dB.
        const equaliser::Gains curve{12, -12, 6, -6, 0, 9, -3, 12, -9, 6};
        std::vector<float> input;
        for (const double hz : equaliser::centresHz) {
            // One second per band, so band 3 is heard from 3 to 4 s. An amplitude of 0.1 is -20
            // dB, which leaves room for the 12 dB boost without clipping.
            const std::vector<float> part = tone(1.0, hz, 0.1);
            input.insert(input.end(), part.begin(), part.end());
        }
        Kept kept(freshStorePath());
        const std::vector<float> output = played(
            kept, {{AudioSource::Kind::File, written(u"sweep.wav"_s, input), {}}}, 0, [&curve](Sound& sound) {
                // Normalisation would add a gain of its own to the differences measured below.
                sound.setNormalize(false);
                for (int band = 0; band < equaliser::bandCount; ++band)
                    sound.setBand(band, curve[band]);
            });
        QCOMPARE_GE(pcm::seconds(output), equaliser::bandCount - 0.05);
        for (int band = 0; band < equaliser::bandCount; ++band) {
            // Output level less input level over the same 0.6 s; the edges of the second, where
            // one tone gives way to the next, are left out.
            const double gain =
                pcm::rmsDb(output, band + 0.3, band + 0.9) - pcm::rmsDb(input, band + 0.3, band + 0.9);
            QVERIFY2(std::abs(gain - curve[band]) <= 1.0,
                     qPrintable(u"%1 Hz: %2 dB"_s.arg(equaliser::centresHz[band]).arg(gain)));
        }
    }

    // A 1 kHz tone at -20 LUFS, changed once a quarter of it has been written.
    void aChangeWhilePlayingLeavesNoGap_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("normalisationOff");
        QTest::addColumn<double>("changeDb");
        // 1 kHz goes from 0 to 6 dB in the first two rows. In the third, normalisation had raised
        // -20 LUFS to -14, so switching it off takes 6 dB away.
        QTest::newRow("a band moves") << u"bass"_s << false << 6.0;
        QTest::newRow("the equaliser comes on") << u"flat"_s << false << 6.0;
        QTest::newRow("normalisation goes off") << u"flat"_s << true << -6.0;
    }
    void aChangeWhilePlayingLeavesNoGap()
    {
        QFETCH(QString, preset);
        QFETCH(bool, normalisationOff);
        QFETCH(double, changeDb);
        Kept kept(freshStorePath());
        AudioSource source{AudioSource::Kind::File, written(u"steady.wav"_s, toneAt(-20)), {}};
        // Measured before it plays, so the track has its normalisation gain from the start and the
        // level moves only through the change under test.
        QSignalSpy measured(&kept.loudness, &LoudnessStore::measured);
        kept.loudness.measure(LoudnessStore::keysFor(source), source.location);
        QVERIFY(measured.wait(waitMs));
        const auto setUp = [&preset](Sound& sound) {
            const auto& presets = equaliser::presets();
            for (int i = 0; i < presets.size(); ++i) {
                if (presets[i].id == preset)
                    sound.setPreset(i);
            }
        };
        bool changedInside = false;
        const auto meanwhile = [&](Sound& sound, const PcmTap& tap) {
            // A timeout here leaves just this lambda; `changedInside` then stays false and the
            // check after the play fails the test.
            QTRY_VERIFY_WITH_TIMEOUT(tap.framesRead() >= 2 * PcmTap::sampleRate, waitMs);
            // The change has to fall between 2 and 5 s of the track, clear of the two stretches
            // compared at the end.
            changedInside = tap.framesRead() < 5 * PcmTap::sampleRate;
            if (normalisationOff)
                sound.setNormalize(false);
            else
                sound.setBand(5, 6); // 1 kHz
        };
        const std::vector<float> output = played(kept, {source}, 4, setUp, meanwhile);
        QVERIFY(changedInside);
        // Lost audio would make the output shorter than the 8 s and repeated audio longer, so the
        // length is held from both sides.
        QCOMPARE_GE(pcm::seconds(output), trackSeconds - 0.02);
        QCOMPARE_LE(pcm::seconds(output), trackSeconds + 0.02);
        QCOMPARE_LE(pcm::longestSilenceMs(output), 5.0);
        // 0.5 to 1.5 s lies before the change and 6 to 7.5 s after it.
        const double change = pcm::rmsDb(output, 6, 7.5) - pcm::rmsDb(output, 0.5, 1.5);
        QVERIFY2(std::abs(change - changeDb) <= 0.5, qPrintable(QString::number(change)));
    }

    void theSoundSettingsSurviveARestart_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("band");
        QTest::addColumn<QList<double>>("bands");
        QTest::newRow("a preset") << 4 << -1 << QList<double>{4, 3, 2, 0, -1, -1, 1, 2, 3, 4};
        // Starts from preset 1 and moves band 9 to -7.5; the other nine bands keep the preset's
        // values. A band of -1, as in the row above, leaves the preset untouched.
        QTest::newRow("the listener's own curve") << 1 << 9 << QList<double>{6, 5, 4, 2, 0, 0, 0, 0, 0, -7.5};
    }
    void theSoundSettingsSurviveARestart()
    {
        QFETCH(int, preset);
        QFETCH(int, band);
        QFETCH(QList<double>, bands);
        const QString path = freshStorePath();
        MpvAudioPlayer player;
        {
            // This block is the first run: its Sound and store are gone before the same file is
            // opened again.
            Kept kept(path);
            Sound sound(&kept.store, &kept.loudness, &player);
            sound.setNormalize(false);
            sound.setTargetLufs(-18);
            sound.setPreset(preset);
            if (band >= 0)
                sound.setBand(band, -7.5);
            // Waits until the settings are written, so that the second run can read them.
            QCoro::waitFor(kept.store.flush());
        }
        Kept kept(path);
        Sound sound(&kept.store, &kept.loudness, &player);
        // Normalisation is on by default, so false can only have come from the store. The check is
        // retried until it does, and the others follow it.
        QTRY_COMPARE(sound.normalize(), false);
        QCOMPARE(sound.targetLufs(), -18.0);
        // Moving a band away from a preset selects 7, the listener's own curve.
        QCOMPARE(sound.preset(), band >= 0 ? 7 : preset);
        QCOMPARE(sound.bands(), bands);
    }

    void aFlatCurveWithNormalisationOffPutsNoFilter()
    {
        Kept kept(freshStorePath());
        MpvAudioPlayer player;
        Sound sound(&kept.store, &kept.loudness, &player);
        const AudioSource source{AudioSource::Kind::File, written(u"plain.wav"_s, toneAt(-14)), {}};
        sound.setNormalize(false);
        // The curve is flat until a band is set, so with normalisation off there is nothing to
        // filter and the text is empty.
        QCOMPARE(sound.soundFor(source).filters(), QString());
        sound.setBand(0, 3);
        QVERIFY(sound.soundFor(source).filters().contains(u"equalizer"_s));
        // Back at 0 the band must take its filter away again, not leave one with no gain.
        sound.setBand(0, 0);
        QCOMPARE(sound.soundFor(source).filters(), QString());
    }
};

QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
