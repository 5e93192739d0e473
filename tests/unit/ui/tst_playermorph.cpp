#include "ui/player/PlayerMorph.h"

#include <QAbstractAnimation>
#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QTest>

namespace {
// Drives the animations of this thread while it lives: their time moves only by advanceBy(), so a
// test sees exactly where an animation would be after that long, however fast the machine is.
class ManualAnimationClock : public QAnimationDriver
{
public:
    ManualAnimationClock() { install(); }
    ~ManualAnimationClock() override { uninstall(); }

    // Lets the animations started so far begin, then moves their time forward. They begin through
    // queued calls that queue more (the first animation of the thread takes two), so everything
    // queued is run until nothing is left.
    void advanceBy(qint64 ms)
    {
        while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
        }
        _elapsed += ms;
        advance();
    }
    qint64 elapsed() const override { return _elapsed; }

protected:
    void start() override
    {
        _elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 _elapsed = 0;
};
} // namespace

// The morph value under drags, releases and taps, and the open/close animations reaching their
// ends.
class TestPlayerMorph : public QObject
{
    Q_OBJECT

    static constexpr double kTravel = 600;

    // A morph dragged to `value` (from docked) and left there.
    static void dragTo(PlayerMorph& morph, double value) { morph.dragBy(-value * kTravel, kTravel); }

private slots:
    void dragsFollowTheFinger_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("travel");
        QTest::addColumn<double>("expected");
        QTest::newRow("up by half of travel") << 0.0 << -300.0 << kTravel << 0.5;
        QTest::newRow("down from open") << 1.0 << 150.0 << kTravel << 0.75;
        QTest::newRow("past the top stops at open") << 0.8 << -600.0 << kTravel << 1.0;
        QTest::newRow("past the bottom stops at docked") << 0.2 << 600.0 << kTravel << 0.0;
        QTest::newRow("no travel moves nothing") << 0.5 << -100.0 << 0.0 << 0.5;
        QTest::newRow("negative travel moves nothing") << 0.5 << -100.0 << -20.0 << 0.5;
    }
    void dragsFollowTheFinger()
    {
        QFETCH(double, start);
        QFETCH(double, delta);
        QFETCH(double, travel);
        QFETCH(double, expected);
        PlayerMorph morph;
        dragTo(morph, start);
        QCOMPARE(morph.value(), start);
        morph.dragBy(delta, travel);
        QCOMPARE(morph.value(), expected);
    }

    void releaseSettlesByVelocityThenPosition_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<double>("settled");
        QTest::newRow("half of travel, slow: opens") << 0.5 << 0.0 << 1.0;
        QTest::newRow("a third of travel, slow: closes") << 0.33 << 0.0 << 0.0;
        QTest::newRow("just above the threshold opens") << 0.36 << 100.0 << 1.0;
        QTest::newRow("at the threshold closes") << PlayerMorph::kOpenThreshold << -100.0 << 0.0;
        QTest::newRow("upward flick opens from near docked") << 0.05 << -301.0 << 1.0;
        QTest::newRow("downward flick closes from near open") << 0.95 << 301.0 << 0.0;
        QTest::newRow("exactly 300 down is no fling") << 0.6 << 300.0 << 1.0;
        QTest::newRow("exactly 300 up is no fling") << 0.2 << -300.0 << 0.0;
    }
    void releaseSettlesByVelocityThenPosition()
    {
        QFETCH(double, value);
        QFETCH(double, velocity);
        QFETCH(double, settled);
        PlayerMorph morph;
        dragTo(morph, value);
        morph.endDrag(velocity);
        QTRY_COMPARE(morph.value(), settled);
    }

    void aTapOpensOnlyWhileNearlyDocked_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("opens");
        QTest::newRow("docked") << 0.0 << true;
        QTest::newRow("slightly dragged") << 0.09 << true;
        QTest::newRow("at the limit") << PlayerMorph::kTapLimit << false;
        QTest::newRow("half open") << 0.5 << false;
    }
    void aTapOpensOnlyWhileNearlyDocked()
    {
        QFETCH(double, value);
        QFETCH(bool, opens);
        ManualAnimationClock clock;
        PlayerMorph morph;
        dragTo(morph, value);
        QCOMPARE(morph.tap(), opens);
        clock.advanceBy(PlayerMorph::kOpenMs);
        QCOMPARE(morph.value(), opens ? 1.0 : value);
    }

    void animationsPassThroughAndReachTheirEnds()
    {
        PlayerMorph morph;
        QSignalSpy changes(&morph, &PlayerMorph::valueChanged);
        morph.open();
        QTRY_COMPARE(morph.value(), 1.0);
        QVERIFY(changes.count() > 2); // animated, not a jump
        morph.close();
        QTRY_COMPARE(morph.value(), 0.0);
    }

    void aDragStopsARunningAnimation()
    {
        ManualAnimationClock clock;
        PlayerMorph morph;
        dragTo(morph, 0.4);
        morph.open();
        morph.dragBy(60, kTravel); // the finger caught the player
        QCOMPARE(morph.value(), 0.3);
        clock.advanceBy(PlayerMorph::kOpenMs);
        QCOMPARE(morph.value(), 0.3);
    }
};

QTEST_MAIN(TestPlayerMorph)
#include "tst_playermorph.moc"
