#include "core/AppLogger.h"

#include <QTest>

using namespace Qt::StringLiterals;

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
        QVERIFY(before[0].time <= before[1].time);
        QVERIFY(after.isEmpty());
    }

    void theSharedInstanceIsOne() { QCOMPARE(&AppLogger::instance(), &AppLogger::instance()); }
};

QTEST_GUILESS_MAIN(TestAppLogger)
#include "tst_applogger.moc"
