#include "playback/SleepTimer.h"

#include <QSignalSpy>
#include <QTest>

// The sleep timer on its own: when it ends, what a new start and a cancel do.
class TestSleepTimer : public QObject
{
    Q_OBJECT

private slots:
    void aNewStartReplacesTheRunningTimer()
    {
        SleepTimer timer;
        QSignalSpy ended(&timer, &SleepTimer::ended);
        const QDateTime before = QDateTime::currentDateTime();
        timer.start(15 * 60 * 1000);
        QVERIFY(*timer.endsAt() >= before.addSecs(15 * 60));
        timer.start(50);
        QVERIFY(*timer.endsAt() < before.addSecs(60));
        QVERIFY(ended.wait(5000));
        QVERIFY(!timer.endsAt());
        // Ended once: nothing is left running that could end it again.
        QVERIFY(!timer.running());
        QCOMPARE(ended.size(), 1);
    }

    void aCancelledTimerNeverEnds()
    {
        SleepTimer timer;
        QSignalSpy ended(&timer, &SleepTimer::ended);
        QSignalSpy endsAt(&timer, &SleepTimer::endsAtChanged);
        timer.start(50);
        timer.cancel();
        QVERIFY(!timer.endsAt());
        QVERIFY(!timer.running());
        QCOMPARE(endsAt.size(), 2);
        timer.cancel(); // nothing running: nothing announced
        QCOMPARE(endsAt.size(), 2);
        QCOMPARE(ended.size(), 0);
    }

    void aNegativeTimeEndsAtOnce()
    {
        SleepTimer timer;
        QSignalSpy ended(&timer, &SleepTimer::ended);
        timer.start(-5000);
        QVERIFY(ended.wait(2000));
    }
};

QTEST_GUILESS_MAIN(TestSleepTimer)
#include "tst_sleeptimer.moc"
