/*
 * Pins down the helpers that turn durations, track counts and names from outside into display
 * text. Each `_data` slot fills a table, and Qt Test then runs the slot of the same name once per
 * row, fetching the columns by name, so names and types must agree between the two. The last test
 * has no table: it builds one huge name to check stripping and cutting together.
 */
#include "core/Format.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestFormat : public QObject
{
    Q_OBJECT

private slots:
    void duration_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // The cast matters: a row value must have exactly its column's type, and a plain int would
        // not match qint64.
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("seven seconds") << qint64(7'000) << "0:07";
        QTest::newRow("minutes and seconds") << qint64(225'000) << "3:45";
        // Minutes have no upper bound: 4525 s is 75 * 60 + 25, so the text is 75:25 and not
        // 1:15:25.
        QTest::newRow("past an hour, not wrapped") << qint64(4'525'000) << "75:25";
        // 59.9 s must stay 0:59; rounding would give 1:00.
        QTest::newRow("fraction dropped") << qint64(59'900) << "0:59";
        QTest::newRow("negative reads as zero") << qint64(-3'000) << "0:00";
    }
    void duration()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(fmtDuration(ms), text);
    }

    // The Russian plural follows the last digit (1, 2 to 4, the rest), except that a number ending
    // in 11 to 14 takes the last form. So 21 gives "трек", while 111 ends in 11 and gives
    // "треков".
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

    void bidiControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain name kept") << u"Аня Ivanova 1"_s << u"Аня Ivanova 1"_s;
        QTest::newRow("right-to-left text kept") << u"שלום مرحبا"_s << u"שלום مرحبا"_s;
        // Shown with the override in force, this name would read "trackexe.jpg" and hide its real
        // ending.
        QTest::newRow("override spoofing a file name") << u"track\u202Egpj.exe"_s << u"trackgpj.exe"_s;
        QTest::newRow("every embedding and override")
            << u"\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee"_s << u"abcde"_s;
        QTest::newRow("every isolate") << u"\u2066a\u2067b\u2068c\u2069"_s << u"abc"_s;
        QTest::newRow("marks") << u"\u200Ea\u200Fb\u061Cc"_s << u"abc"_s;
        // These code points sit just outside the removed ranges, so a range widened by one fails
        // here.
        QTest::newRow("neighbours of the ranges kept")
            << u"\u200D\u2029\u202F\u2065\u206A"_s << u"\u200D\u2029\u202F\u2065\u206A"_s;
        QTest::newRow("only controls") << u"\u202E\u2066"_s << QString();
    }
    void bidiControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(withoutBidiControls(name), shown);
    }

    // A text from outside keeps at most its limit of characters and never half of a surrogate pair.
    void boundedTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QString>("kept");
        QTest::newRow("shorter text whole") << u"Песня"_s << qsizetype(8) << u"Песня"_s;
        QTest::newRow("text of the limit whole") << u"abcd"_s << qsizetype(4) << u"abcd"_s;
        QTest::newRow("longer text cut") << u"abcdef"_s << qsizetype(4) << u"abcd"_s;
        // The note sign takes two UTF-16 units, and the limit counts units. A cut at 4 would fall
        // between them, so only 3 units remain; in the next row the pair ends exactly at 4 and
        // stays.
        QTest::newRow("pair at the cut dropped whole") << u"abc\U0001F3B5d"_s << qsizetype(4) << u"abc"_s;
        QTest::newRow("pair before the cut kept") << u"ab\U0001F3B5d"_s << qsizetype(4) << u"ab\U0001F3B5"_s;
    }
    void boundedTexts()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, limit);
        QFETCH(QString, kept);
        QCOMPARE(bounded(text, limit), kept);
    }

    void outsideNameIsBoundedAndPlain()
    {
        // The leading control must not use up the limit: cutting to 4095 first and stripping
        // afterwards would leave 4094 letters.
        const QString huge = u"\u202E"_s + QString(20'000'000, u'я');
        const QString name = outsideName(huge);
        QCOMPARE(name.size(), 4095);
        QCOMPARE(name, QString(4095, u'я'));
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
