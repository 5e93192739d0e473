/*
 * Runs PlayerPositionNotifier against a clock the test sets by hand, so the 250 ms limit between
 * announcements is checked to the millisecond. The scripted test feeds a list of steps and counts
 * the changed signals, then reads the position and duration back. The last test leaves an update
 * held back and runs the event loop until it is announced.
 */
#include "playback/PlayerPositionNotifier.h"

#include <QSignalSpy>
#include <QTest>

// One step of a script: at a clock time, an update to a position or a forced announcement.
struct Step
{
    qint64 atMs;
    qint64 positionMs; // -1: forceNotify
};
Q_DECLARE_METATYPE(QList<Step>)

class TestPositionNotifier : public QObject
{
    Q_OBJECT

private slots:
    void announcesAtMostEvery250Ms_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<int>("announcements");
        QTest::newRow("the first update announces") << QList<Step>{{5, 100}} << 1;
        QTest::newRow("100 ms apart") << QList<Step>{{1000, 100}, {1100, 200}} << 1;
        QTest::newRow("249 ms apart") << QList<Step>{{1000, 100}, {1249, 200}} << 1;
        QTest::newRow("250 ms apart") << QList<Step>{{1000, 100}, {1250, 200}} << 2;
        // Announced at 0, 250, 500, 750 and 1000 ms, which makes 5; the updates between them fall
        // inside an interval.
        QTest::newRow("a steady stream every 50 ms for 1 s")
            << QList<Step>{{0, 0},    {50, 1},   {100, 2},  {150, 3},  {200, 4},  {250, 5},  {300, 6},
                           {350, 7},  {400, 8},  {450, 9},  {500, 10}, {550, 11}, {600, 12}, {650, 13},
                           {700, 14}, {750, 15}, {800, 16}, {850, 17}, {900, 18}, {950, 19}, {1000, 20}}
            << 5;
        // Announced at 1000, 1010 (forced) and 1020; the update at 1030 comes 10 ms after the last
        // one and is held back.
        QTest::newRow("a forced announcement lets the next update through")
            << QList<Step>{{1000, 100}, {1010, -1}, {1020, 0}, {1030, 5}} << 3;
    }
    void announcesAtMostEvery250Ms()
    {
        QFETCH(QList<Step>, steps);
        qint64 now = 0;
        PlayerPositionNotifier notifier([&now] { return now; });
        QSignalSpy announced(&notifier, &PlayerPositionNotifier::changed);
        for (const Step& step : steps) {
            now = step.atMs;
            if (step.positionMs < 0)
                notifier.forceNotify();
            else
                notifier.update(step.positionMs, 9000);
        }
        // The position check below compares with the last step, so a script has to end with an
        // update, not with -1.
        QTEST(int(announced.size()), "announcements");
        // Unannounced values are still the ones a reader gets.
        QCOMPARE(notifier.position(), steps.last().positionMs);
        QCOMPARE(notifier.duration(), 9000);
    }

    // A paused player reports a seek once: held back by the interval, it is still announced.
    void anUpdateHeldBackIsAnnouncedWhenTheIntervalEnds()
    {
        qint64 now = 1000;
        PlayerPositionNotifier notifier([&now] { return now; });
        QSignalSpy announced(&notifier, &PlayerPositionNotifier::changed);
        notifier.update(100, 9000);
        now = 1100;
        notifier.update(40000, 9000);
        QCOMPARE(announced.size(), 1);
        // Waiting runs the event loop but does not move this clock, so it is set to the end of the
        // interval first.
        now = 1250;
        QVERIFY(announced.wait(5000));
        QCOMPARE(announced.size(), 2);
        QCOMPARE(notifier.position(), 40000);
    }
};

QTEST_GUILESS_MAIN(TestPositionNotifier)
#include "tst_positionnotifier.moc"
