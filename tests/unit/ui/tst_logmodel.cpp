/*
 * Checks LogModel as a copy of the process-wide AppLogger. A test adds entries to the shared
 * logger, builds a model afterwards and compares the rows, texts and count the model gives.
 * Entries added later reach a model only through reload(), while clear() on the model empties the
 * shared log too.
 */
#include "core/AppLogger.h"
#include "ui/settings/LogModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLogModel : public QObject
{
    Q_OBJECT

    static QStringList messages(const LogModel& model)
    {
        QStringList list;
        for (int row = 0; row < model.rowCount(); ++row)
            list << model.data(model.index(row), LogModel::MessageRole).toString();
        return list;
    }

private slots:
    // QTest runs this before each test function. The logger outlives the tests, so entries left by
    // an earlier one would upset counts such as the four expected in theListenersLines().
    void init() { AppLogger::instance().clear(); }

    // The card's copy is taken when it is built and when it asks again, oldest first.
    void aCopyInOrderRenewedOnReload()
    {
        AppLogger& log = AppLogger::instance();
        log.add(LogEntry::Level::Info, u"player"_s, u"first"_s);
        log.add(LogEntry::Level::Warning, u"api"_s, u"second"_s);
        LogModel model;
        // The tester listens to the model's signals from here on and turns a broken row, index or
        // reset sequence into a test failure, so reload() is checked beyond the texts.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(messages(model), (QStringList{u"first"_s, u"second"_s}));
        QCOMPARE(model.count(), 2);

        log.add(LogEntry::Level::Error, u"downloads"_s, u"third"_s);
        // The log holds three entries now, but the model still answers from its copy.
        QCOMPARE(model.count(), 2);
        QSignalSpy count(&model, &LogModel::countChanged);
        model.reload();
        QCOMPARE(messages(model), (QStringList{u"first"_s, u"second"_s, u"third"_s}));
        QCOMPARE(count.count(), 1);
        QCOMPARE(model.data(model.index(2), LogModel::CategoryRole).toString(), u"downloads"_s);
    }

    // The listener reads what happened at the local time; the debug lines are for developers and
    // are kept in the shared log only.
    void theListenersLines()
    {
        AppLogger& log = AppLogger::instance();
        log.add(LogEntry::Level::Debug, u"player"_s, u"mpv ends entry 4 reason 0 success"_s);
        log.add(LogEntry::Level::Info, u"session"_s, u"Хранилище паролей системы недоступно"_s);
        log.add(LogEntry::Level::Debug, u"startup"_s, u"first frame at 1797542018185"_s);
        log.add(LogEntry::Level::Warning, u"player"_s, u"Не удалось открыть «Северный ветер» — Ада"_s);
        LogModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(messages(model), (QStringList{u"Хранилище паролей системы недоступно"_s,
                                               u"Не удалось открыть «Северный ветер» — Ада"_s}));
        // All four entries are in the log while the model shows two: the Debug ones are left out
        // by the model, not by the logger.
        QCOMPARE(log.logs().size(), 4);

        const LogEntry entry = log.logs().last();
        // The expected time comes from the entry's own stamp, so the test does not depend on when
        // it runs.
        const QString time = entry.time.toLocalTime().toString(u"HH:mm:ss"_s);
        QCOMPARE(model.data(model.index(1), LogModel::LineRole).toString(),
                 time + u" Не удалось открыть «Северный ветер» — Ада"_s);
        // An entry stamped in another zone is shown at the listener's own time.
        LogEntry utc = entry;
        utc.time = entry.time.toUTC();
        QCOMPARE(LogModel::line(utc), LogModel::line(entry));
    }

    void clearEmptiesTheSharedLog()
    {
        AppLogger::instance().add(LogEntry::Level::Info, u"player"_s, u"x"_s);
        LogModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.clear();
        QCOMPARE(model.count(), 0);
        QVERIFY(AppLogger::instance().logs().isEmpty());
        // Row 0 no longer exists, and data() has to answer with an invalid QVariant instead of
        // reading past the end.
        QCOMPARE(model.data(model.index(0), LogModel::MessageRole), QVariant());
    }

    void anEmptyLog()
    {
        LogModel model;
        QCOMPARE(model.count(), 0);
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLogModel)
#include "tst_logmodel.moc"
