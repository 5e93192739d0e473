#include "core/NextEmission.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcorotask.h>

#include <memory>

class Pinger : public QObject
{
    Q_OBJECT
signals:
    void ping();
};

class TestNextEmission : public QObject
{
    Q_OBJECT

private slots:
    void severalEmissionsBeforeTheWaiterRunsResumeItOnce()
    {
        Pinger pinger;
        int resumed = 0;
        auto waiter = [&]() -> QCoro::Task<> {
            co_await nextEmission(&pinger, &Pinger::ping);
            ++resumed;
        };
        // The waiter's frame ends after the first resumption; the later queued calls must not touch it.
        for (int round = 0; round < 50; ++round) {
            auto task = waiter();
            emit pinger.ping();
            emit pinger.ping();
            emit pinger.ping();
            QCoro::waitFor(task);
        }
        QCoreApplication::processEvents();
        QCOMPARE(resumed, 50);
    }

    void aTimeLimitEndsTheWaitOnceWhicheverComesFirst()
    {
        using namespace std::chrono_literals;
        constexpr auto limit = 30ms;
        Pinger pinger;
        int resumed = 0;
        auto waiter = [&]() -> QCoro::Task<> {
            co_await nextEmission(&pinger, &Pinger::ping, limit);
            ++resumed;
        };
        auto silent = waiter(); // nothing is emitted: the limit ends the wait
        QCoro::waitFor(silent);
        QCOMPARE(resumed, 1);

        auto answered = waiter(); // emitted first: the limit passing later must not resume it again
        emit pinger.ping();
        QCoro::waitFor(answered);
        // A timer started now with a longer interval fires after the waiter's limit has passed.
        bool limitPassed = false;
        QTimer::singleShot(limit * 2, Qt::PreciseTimer, [&limitPassed] { limitPassed = true; });
        QTRY_VERIFY(limitPassed);
        emit pinger.ping();
        QCoreApplication::processEvents();
        QCOMPARE(resumed, 2);
    }

    void aDestroyedObjectDoesNotKeepTheWaiterWaiting()
    {
        auto pinger = std::make_unique<Pinger>();
        Pinger* raw = pinger.get();
        pinger.reset();
        bool resumed = false;
        auto waiter = [&]() -> QCoro::Task<> {
            co_await nextEmission(raw, &Pinger::ping);
            resumed = true;
        };
        // A dangling pointer would be a caller's fault; a null one is "gone".
        raw = nullptr;
        QCoro::waitFor(waiter());
        QVERIFY(resumed);
    }
};

QTEST_GUILESS_MAIN(TestNextEmission)
#include "tst_nextemission.moc"
