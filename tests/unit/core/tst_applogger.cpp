/*
 * Checks the in-memory log, first on local instances and then on the shared one that Qt's logging
 * feeds. The local tests cover copying, clearing and the size cap. The last test turns capturing
 * on, logs from two threads under two categories, and reads back what arrived.
 */
#include "core/AppLogger.h"

#include <QLoggingCategory>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcTest, "sonvira.test", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOther, "elsewhere.test", QtInfoMsg)

class TestAppLogger : public QObject
{
    Q_OBJECT

private slots:
    void copiesAreSnapshotsInOrder()
    {
        AppLogger log;
        log.add(LogEntry::Level::Info, u"player"_s, u"first"_s);
        log.add(LogEntry::Level::Warning, u"api"_s, u"second"_s);
        const auto before = log.logs();
        log.clear();
        const auto after = log.logs();

        QCOMPARE(before.size(), 2);
        QCOMPARE(before[0].message, u"first"_s);
        QCOMPARE(before[1].category, u"api"_s);
        QCOMPARE(before[1].level, LogEntry::Level::Warning);
        // Two entries can get the same clock reading, so equal times are allowed.
        QVERIFY(before[0].time <= before[1].time);
        QVERIFY(after.isEmpty());
    }

    void theSharedInstanceIsOne() { QCOMPARE(&AppLogger::instance(), &AppLogger::instance()); }

    void theOldestEntriesGoBeyondTheCap()
    {
        AppLogger log;
        for (int i = 0; i < AppLogger::maxEntries + 5; ++i)
            log.add(LogEntry::Level::Info, u"t"_s, QString::number(i));
        const auto entries = log.logs();
        QCOMPARE(entries.size(), AppLogger::maxEntries);
        // Entries 0 to 4 were pushed out by the last five added.
        QCOMPARE(entries.first().message, u"5"_s);
        QCOMPARE(entries.last().message, QString::number(AppLogger::maxEntries + 4));
    }

    // The program's own categories land in the shared log with their level, debug lines too, and
    // others do not; a line written on another thread arrives on this one.
    void ownCategoriesAreCaptured()
    {
        AppLogger::captureMessages();
        AppLogger::captureMessages(); // once is enough; a second call changes nothing
        AppLogger& log = AppLogger::instance();
        log.clear();

        qCWarning(lcTest) << "slow answer";
        qCInfo(lcOther) << "not ours";
        // qCDebug() skips a category whose debug level is off before any handler sees the line, so
        // capturing has to switch that level on.
        qCDebug(lcTest) << "below the level the category prints";
        QThread* worker = QThread::create([] { qCInfo(lcTest) << "from a worker"; });
        worker->start();
        worker->wait();
        delete worker;

        // Retries while running the event loop, which wait() above kept blocked. Three of the four
        // lines count, as the foreign category is left out.
        QTRY_COMPARE(log.logs().size(), 3);
        const auto entries = log.logs();
        // The category is stored without its "sonvira." prefix.
        QCOMPARE(entries[0].category, u"test"_s);
        QCOMPARE(entries[0].level, LogEntry::Level::Warning);
        QCOMPARE(entries[0].message, u"slow answer"_s);
        QCOMPARE(entries[1].level, LogEntry::Level::Debug);
        QCOMPARE(entries[2].level, LogEntry::Level::Info);
        QCOMPARE(entries[2].message, u"from a worker"_s);
        log.clear();
    }
};

QTEST_GUILESS_MAIN(TestAppLogger)
#include "tst_applogger.moc"
