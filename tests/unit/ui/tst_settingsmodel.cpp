/*
 * Checks the sleep-timer dial, its texts and the start/cancel flow of a settings page model, plus
 * the parsing of build numbers. The model is run against a real player provider and key-value
 * store, with a fake audio backend and a temporary directory beneath them. Format, angle and ring
 * functions are pure and are tested from data tables, while the model tests imitate a finger by
 * sending press, move and release points around a fixed centre. Everything is rebuilt before each
 * test and each data row, so every model starts at 15 minutes with no timer running.
 */
#include "FakeAudioPlayer.h"
#include "SharedState.h"
#include "core/BuildInfo.h"
#include "core/KeyValueStore.h"
#include "playback/PlayerProvider.h"
#include "ui/settings/DialMath.h"
#include "ui/settings/SettingsFormat.h"
#include "ui/settings/SettingsModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {
// Shared by the point builder and each dial call, so that angles are measured around the same
// point they were made from.
const QPointF centre(125, 125);

// The point on a circle of radius 100 around the dial's centre at `degrees` clockwise from 12.
QPointF at(double degrees)
{
    // Screen y grows downwards, hence the minus before the cosine: 0 degrees gives (125, 25),
    // straight up, and 90 gives (225, 125), to the right.
    const double a = degrees * std::numbers::pi / 180;
    return {centre.x() + 100 * std::sin(a), centre.y() - 100 * std::cos(a)};
}

// Puts a finger on the dial at `from` degrees and turns it by `by` degrees in 5-degree moves,
// without lifting it.
void turn(SettingsModel& model, double from, double by)
{
    // The finger is left down, so the caller must call dialRelease() itself. The turn is split
    // into small moves because end points alone are ambiguous: 0 and 360 degrees are the same
    // point.
    model.dialPress(at(from), centre);
    // The division truncates, so a turn that is not a multiple of 5 degrees stops short of what
    // was asked. A turn of 0 is a press without moves.
    const int steps = int(std::abs(by) / 5);
    for (int i = 1; i <= steps; ++i)
        model.dialMove(at(from + std::copysign(5.0 * i, by)), centre);
}
} // namespace

class TestSettingsModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    // The members are declared in order of dependency, so implicit destruction also takes the
    // model first and the directory last.
    std::unique_ptr<SharedState> _shared;
    std::unique_ptr<KeyValueStore> _store;
    std::unique_ptr<PlayerProvider> _player;
    std::unique_ptr<SettingsModel> _model;

private slots:
    void init()
    {
        // Order matters here: the store needs the directory for its file, the player is built from
        // both the shared state and the store, and the model is given the player last.
        _dir = std::make_unique<QTemporaryDir>();
        _store = std::make_unique<KeyValueStore>(_dir->filePath(u"store.sqlite"_s));
        _shared = std::make_unique<SharedState>([] { return u"http://b.test"_s; });
        _player = std::make_unique<PlayerProvider>(_shared->forPlayer(_store.get()), new FakeAudioPlayer);
        // Runs the event loop until the store reports that it is ready, so no test begins with the
        // store still opening.
        QCoro::waitFor(_store->ready());
        _model = std::make_unique<SettingsModel>();
        _model->setPlayer(_player.get());
    }
    void cleanup()
    {
        // Users go before what they use: the model holds a plain pointer to the player, and the
        // player was built on the store and shared state. The directory goes last because the
        // store's database file lives in it.
        _model.reset();
        _player.reset();
        _store.reset();
        _shared.reset();
        _dir.reset();
    }

    void captions_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("unit");
        QTest::newRow("0") << 0 << u"0 мин"_s << u"минут"_s;
        QTest::newRow("45") << 45 << u"45 мин"_s << u"минут"_s;
        QTest::newRow("59") << 59 << u"59 мин"_s << u"минут"_s;
        // From an hour up the two texts differ at whole hours: the caption drops the zero minutes,
        // the dial's unit keeps them. Below an hour the unit is only the word, without the number.
        QTest::newRow("60") << 60 << u"1 ч"_s << u"1 ч 0 мин"_s;
        QTest::newRow("75") << 75 << u"1 ч 15 мин"_s << u"1 ч 15 мин"_s;
        QTest::newRow("95") << 95 << u"1 ч 35 мин"_s << u"1 ч 35 мин"_s;
        QTest::newRow("120") << 120 << u"2 ч"_s << u"2 ч 0 мин"_s;
        QTest::newRow("180") << 180 << u"3 ч"_s << u"3 ч 0 мин"_s;
    }
    void captions()
    {
        QFETCH(int, minutes);
        QFETCH(QString, caption);
        QCOMPARE(settingsFormat::sleepCaption(minutes), caption);
        QFETCH(QString, unit);
        QCOMPARE(settingsFormat::dialUnit(minutes), unit);
    }

    void remainingTime_data()
    {
        QTest::addColumn<qint64>("msLeft");
        QTest::addColumn<QString>("text");
        QTest::newRow("3725 s") << qint64(3'725'000) << u"1:02:05"_s;
        QTest::newRow("65 s") << qint64(65'000) << u"01:05"_s;
        // Seconds are cut, not rounded: 65,999 ms is 65 whole seconds, so 01:05 and not 01:06.
        QTest::newRow("fractions dropped") << qint64(65'999) << u"01:05"_s;
        QTest::newRow("4 min 9 s") << qint64(249'000) << u"04:09"_s;
        QTest::newRow("exactly an hour") << qint64(3'600'000) << u"1:00:00"_s;
        QTest::newRow("10 hours") << qint64(36'000'000) << u"10:00:00"_s;
        QTest::newRow("under a second") << qint64(999) << u"00:00"_s;
        // An end that has already passed shows as zero, never as a negative time.
        QTest::newRow("passed") << qint64(-5'000) << u"00:00"_s;
    }
    void remainingTime()
    {
        QFETCH(qint64, msLeft);
        // A fixed moment stands in for the clock, so the result depends only on the row's
        // difference.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        const qint64 seconds = settingsFormat::secondsUntil(now.addMSecs(msLeft), now);
        QFETCH(QString, text);
        QCOMPARE(settingsFormat::remainingText(seconds), text);
    }

    void volumePercent_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.8") << 0.8 << u"80%"_s;
        QTest::newRow("0.996") << 0.996 << u"100%"_s;
        QTest::newRow("0.004") << 0.004 << u"0%"_s;
        // Percentages round to the nearest whole, unlike the countdown: 0.505 is 50.5 and becomes
        // 51, 0.004 is 0.4 and becomes 0.
        QTest::newRow("0.505") << 0.505 << u"51%"_s;
        QTest::newRow("1") << 1.0 << u"100%"_s;
    }
    void volumePercent()
    {
        QFETCH(double, volume);
        QFETCH(QString, text);
        QCOMPARE(settingsFormat::volumePercent(volume), text);
    }

    void rings_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("full");
        QTest::addColumn<int>("active");
        QTest::addColumn<double>("fraction");
        QTest::newRow("0: knob at 12 on the first ring") << 0 << 0 << 0 << 0.0;
        QTest::newRow("15") << 15 << 0 << 0 << 0.25;
        // A ring is 60 minutes. At an exact multiple the knob stays on the ring just completed
        // instead of opening the next: 60 gives active 0, while 75 gives active 1 with 15/60 =
        // 0.25. This also keeps 180 on the third ring, index 2.
        QTest::newRow("60: first full, knob at 12 on it") << 60 << 1 << 0 << 0.0;
        QTest::newRow("75: a quarter of the second, knob at 3") << 75 << 1 << 1 << 0.25;
        QTest::newRow("150") << 150 << 2 << 2 << 0.5;
        QTest::newRow("180: all full, knob at 12 on the third") << 180 << 3 << 2 << 0.0;
    }
    void rings()
    {
        QFETCH(int, minutes);
        const dialMath::Rings rings = dialMath::rings(minutes);
        QFETCH(int, full);
        QCOMPARE(rings.full, full);
        QFETCH(int, active);
        QCOMPARE(rings.active, active);
        QFETCH(double, fraction);
        QCOMPARE(rings.fraction, fraction);
    }

    void angles_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("degrees");
        QTest::newRow("12 o'clock") << QPointF(125, 0) << 0.0;
        QTest::newRow("3 o'clock") << QPointF(250, 125) << 90.0;
        QTest::newRow("6 o'clock") << QPointF(125, 250) << 180.0;
        // Angles run clockwise from 0 up towards 360, so the left side is 270 and not -90.
        QTest::newRow("9 o'clock") << QPointF(0, 125) << 270.0;
    }
    void angles()
    {
        QFETCH(QPointF, point);
        QFETCH(double, degrees);
        QCOMPARE(dialMath::angleAt(point, centre) * 180 / std::numbers::pi, degrees);
    }

    // Starting at the value shown (not at the finger's angle), each move turns it by its own step.
    void dragging_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<double>>("turns"); // degrees, each from where the last ended
        QTest::addColumn<int>("minutes");
        QTest::newRow("a full turn clockwise from 15") << 15 << QList<double>{360} << 75;
        QTest::newRow("pressed anywhere: the finger's place does not jump") << 15 << QList<double>{} << 15;
        QTest::newRow("anticlockwise from 5 stops at 0") << 5 << QList<double>{-180} << 0;
        // Overshoot is not stored. From 5 minutes, -180 degrees would be 30 minutes back, but the
        // value stops at 0; the next 30 degrees then give 5 at 6 degrees a minute.
        QTest::newRow("and turning back moves at once") << 5 << QList<double>{-180, 30} << 5;
        QTest::newRow("past 180 holds at 180") << 15 << QList<double>{1440} << 180;
        // The same at the top: four turns are worth 240 minutes, the value holds at 180, and 60
        // degrees back takes off 10.
        QTest::newRow("and turning back from 180 moves at once") << 15 << QList<double>{1440, -60} << 170;
    }
    void dragging()
    {
        QFETCH(int, start);
        QFETCH(QList<double>, turns);
        // Reach the start value with a first drag from the initial 15.
        turn(*_model, 200, (start - SettingsModel::initialMinutes) * 6.0);
        _model->dialRelease();
        // Confirms the starting value first, so a failure in this preparatory drag is not mistaken
        // for one in the drag under test.
        QCOMPARE(_model->minutes(), start);

        // Deliberately far from the shown value: 200 degrees would read as about 33 minutes, so a
        // dial that jumped to the finger would fail even the row without turns.
        double angle = 200;
        _model->dialPress(at(angle), centre);
        for (double degrees : turns) {
            const int steps = int(std::abs(degrees) / 5);
            for (int i = 1; i <= steps; ++i)
                _model->dialMove(at(angle + std::copysign(5.0 * i, degrees)), centre);
            // The finger stays down between turns, so the next one starts where this one ended; a
            // gap would count as an extra move.
            angle += degrees;
        }
        _model->dialRelease();
        QFETCH(int, minutes);
        QCOMPARE(_model->minutes(), minutes);
    }

    void theCaptionFollowsTheDial()
    {
        QSignalSpy changed(_model.get(), &SettingsModel::minutesChanged);
        turn(*_model, 0, 360);
        _model->dialRelease();
        QCOMPARE(_model->minutes(), 75);
        QCOMPARE(_model->caption(), u"1 ч 15 мин"_s);
        // The turn is 72 moves of 5 degrees, each 5/6 of a minute, so some moves cross no whole
        // minute and none crosses two: 60 reports from 15 to 75.
        QCOMPARE(changed.count(), 60); // one report per whole minute crossed, none in between
    }

    // The page does not scroll while a finger is on the dial; lifting or a cancel gives it back.
    void theDialLocksScrollingWhileHeld()
    {
        QSignalSpy lock(_model.get(), &SettingsModel::scrollLockedChanged);
        _model->dialPress(at(0), centre);
        QVERIFY(_model->scrollLocked());
        _model->dialMove(at(30), centre);
        QVERIFY(_model->scrollLocked());
        _model->dialRelease();
        QVERIFY(!_model->scrollLocked());
        _model->dialRelease(); // a cancel after the release, or the dial removed afterwards
        // One report for locking and one for unlocking; the move and the second release add none.
        QCOMPARE(lock.count(), 2);
        // A move without a finger down changes nothing.
        _model->dialMove(at(90), centre);
        // The 30-degree move while held added 5 to the initial 15. Had the later move to 90
        // counted, there would be 10 more.
        QCOMPARE(_model->minutes(), 20);
    }

    void atZeroMinutesTheStartButtonDoesNothing()
    {
        turn(*_model, 0, -90);
        _model->dialRelease();
        QCOMPARE(_model->minutes(), 0);
        QVERIFY(!_model->canStart());
        // Called although canStart() is false, to show that the model itself refuses and does not
        // rely on a disabled button. An empty endsAt() means the player has no timer set.
        _model->startTimer();
        QVERIFY(!_player->sleepTimer()->endsAt().has_value());
        QVERIFY(!_model->running());
    }

    // Running: the countdown and no toggling of the dial; cancelled: back to the form it had.
    void startedAndCancelled()
    {
        _model->toggleExpanded();
        QVERIFY(_model->expanded());
        QSignalSpy running(_model.get(), &SettingsModel::runningChanged);
        // Taken before the start, so the measured span cannot fall below the full 15 minutes; the
        // extra minute above allows for a slow machine.
        const QDateTime before = QDateTime::currentDateTime();
        _model->startTimer();
        QVERIFY(_model->running());
        QVERIFY(running.count() >= 1);
        QVERIFY(_player->sleepTimer()->endsAt().has_value());
        const qint64 ms = before.msecsTo(*_player->sleepTimer()->endsAt());
        QVERIFY2(ms >= 15 * 60 * 1000 && ms < 15 * 60 * 1000 + 60'000, qPrintable(QString::number(ms)));
        QVERIFY(_model->remaining().startsWith(u"1"_s)); // 15:00 or 14:59
        // Five characters means the mm:ss form, without an hour part.
        QCOMPARE(_model->remaining().size(), 5);

        _model->toggleExpanded(); // the header does nothing while running
        QVERIFY(_model->expanded());

        QSignalSpy ticks(_model.get(), &SettingsModel::remainingChanged);
        QVERIFY(ticks.wait(5000)); // the card's ticker renews the countdown

        _model->cancelTimer();
        QVERIFY(!_model->running());
        // With no timer the text is empty, not 00:00.
        QCOMPARE(_model->remaining(), QString());
        QVERIFY(_model->expanded());
        ticks.clear();
        QVERIFY(!ticks.wait(1500)); // no ticker while nothing runs
    }

    void theVolumeTextFollowsThePlayer()
    {
        QSignalSpy changed(_model.get(), &SettingsModel::volumeTextChanged);
        // Set on the player and not through the model, so the text can only change if the model
        // listens to the player.
        _player->setVolume(0.55);
        QCOMPARE(_model->volumeText(), u"55%"_s);
        QVERIFY(changed.count() >= 1);
    }

    void buildNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("decimal") << u"42"_s << 42;
        // Text is read strictly in base 10: detecting the base from the prefix would make 010 into
        // 8 and 0x10 into 16. Whatever cannot be read whole, including empty text, gives 0.
        QTest::newRow("leading zeros are decimal") << u"010"_s << 10;
        QTest::newRow("not a number") << u"1.2.3"_s << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("hex is not read") << u"0x10"_s << 0;
    }
    void buildNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(buildInfo::buildNumberFrom(text), number);
    }
};

// Supplies main() with an application object, which the timers and signal waits above need. The
// moc output is included below because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_MAIN(TestSettingsModel)
#include "tst_settingsmodel.moc"
