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

    void tracks_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "0 треков";
        QTest::newRow("one") << 1 << "1 трек";
        QTest::newRow("two") << 2 << "2 трека";
        QTest::newRow("four") << 4 << "4 трека";
        QTest::newRow("five") << 5 << "5 треков";
        QTest::newRow("eleven") << 11 << "11 треков";
        QTest::newRow("twelve to fourteen") << 14 << "14 треков";
        QTest::newRow("twenty-one") << 21 << "21 трек";
        QTest::newRow("twenty-two") << 22 << "22 трека";
        QTest::newRow("one hundred eleven") << 111 << "111 треков";
        QTest::newRow("one hundred twelve") << 112 << "112 треков";
        QTest::newRow("one hundred twenty-three") << 123 << "123 трека";
        QTest::newRow("one thousand one") << 1001 << "1001 трек";
    }
    void tracks()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(Format::tracks(n), text);
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
