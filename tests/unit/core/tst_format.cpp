#include "core/Format.h"

#include <QTest>

class TestFormat : public QObject
{
    Q_OBJECT

private slots:
    void duration_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("seven seconds") << qint64(7'000) << "0:07";
        QTest::newRow("minutes and seconds") << qint64(225'000) << "3:45";
        QTest::newRow("past an hour, not wrapped") << qint64(4'525'000) << "75:25";
        QTest::newRow("fraction dropped") << qint64(59'900) << "0:59";
        QTest::newRow("negative reads as zero") << qint64(-3'000) << "0:00";
    }
    void duration()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(fmtDuration(ms), text);
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
