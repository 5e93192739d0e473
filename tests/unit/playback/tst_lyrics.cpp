/*
 * Pins down how lyrics are read from JSON and which line belongs to a playback position. The
 * position tests build their lines with timed() and compare the two line rules, currentLine and
 * syncedLine, around the edges of a line. The reading tests pass JSON text through QJsonDocument
 * into fromJson or fromAnswer, and separate a rejected record from one that is valid but has no
 * lyrics. Line times are in seconds, positions in milliseconds.
 */
#include "playback/Lyrics.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QList<LyricLine> timed(const QList<double>& times)
{
    QList<LyricLine> lines;
    for (double t : times)
        lines.append(LyricLine{t, u"line %1"_s.arg(lines.size())});
    return lines;
}

// Reads with the default text handling. Text that does not parse would arrive as an empty object,
// so the malformed records in these tests are valid JSON of the wrong shape.
std::optional<Lyrics> read(const char* json)
{
    return Lyrics::fromJson(QJsonDocument::fromJson(json).object());
}
} // namespace

class TestLyrics : public QObject
{
    Q_OBJECT

private slots:
    void currentLine_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<int>("line");
        QTest::newRow("untimed: always the first") << QList<double>{0, 0, 0} << qint64(60000) << 0;
        QTest::newRow("just before a line") << QList<double>{0, 5.2, 9.8} << qint64(5199) << 0;
        QTest::newRow("exactly at a line") << QList<double>{0, 5.2, 9.8} << qint64(5200) << 1;
        QTest::newRow("after the last") << QList<double>{0, 5.2, 9.8} << qint64(100000) << 2;
        // Nothing has started at 1 s, yet the answer is 0 and not -1: this rule has no "no line
        // yet" result, unlike syncedLine.
        QTest::newRow("before the first timed line") << QList<double>{3, 7} << qint64(1000) << 0;
        // At 15 s the lines at 10 s and 4 s have both started and the one at 20 s has not. The
        // result is 1, the later in the list, not 0 with the larger time.
        QTest::newRow("a line out of order stops the walk") << QList<double>{10, 4, 20} << qint64(15000) << 1;
        QTest::newRow("fractional time") << QList<double>{0, 12.5} << qint64(12500) << 1;
        QTest::newRow("no lines") << QList<double>{} << qint64(1000) << 0;
    }
    // Qt Test runs this once for each row of the function with the same name plus _data, and QTEST
    // compares with the row's "line" column.
    void currentLine()
    {
        QFETCH(QList<double>, times);
        QFETCH(qint64, positionMs);
        QTEST(Lyrics::currentLine(timed(times), positionMs), "line");
    }

    // The desktop view's synced rule and its countdown, at the same positions.
    void syncedLineAndCountdown_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("countdown");
        const QList<double> song{5, 9};
        // The first line is at 5 s, so 3.5 s remain and no countdown shows yet.
        QTest::newRow("long before the first line") << song << qint64(1500) << -1 << 0;
        QTest::newRow("3 s before the first line") << song << qint64(2000) << -1 << 3;
        // The remaining time is rounded up: 2.5 s gives 3, and half a second still gives 1, so 0
        // comes only once the line starts.
        QTest::newRow("2.5 s before") << song << qint64(2500) << -1 << 3;
        QTest::newRow("2 s before") << song << qint64(3000) << -1 << 2;
        QTest::newRow("half a second before") << song << qint64(4500) << -1 << 1;
        QTest::newRow("exactly on the first line") << song << qint64(5000) << 0 << 0;
        QTest::newRow("between the lines") << song << qint64(7000) << 0 << 0;
        QTest::newRow("exactly on the second line") << song << qint64(9000) << 1 << 0;
        QTest::newRow("after the last line") << song << qint64(600000) << 1 << 0;
        // A start time of 0 counts as reached at position 0, so there is neither a -1 nor a
        // countdown before it.
        QTest::newRow("a first line at 0 is current at once") << QList<double>{0, 4} << qint64(0) << 0 << 0;
        QTest::newRow("no lines") << QList<double>{} << qint64(1000) << -1 << 0;
    }
    void syncedLineAndCountdown()
    {
        QFETCH(QList<double>, times);
        QFETCH(qint64, positionMs);
        QTEST(Lyrics::syncedLine(timed(times), positionMs), "line");
        QTEST(Lyrics::countdown(timed(times), positionMs), "countdown");
    }

    void theDesktopReadingKeepsTextsAsGiven()
    {
        const auto lyrics = Lyrics::fromJson(QJsonDocument::fromJson(R"({"found":true,"lines":[
            {"time":1,"text":"  "},{"time":2,"text":" a "},{"time":null}]})")
                                                 .object(),
                                             Lyrics::Texts::AsGiven);
        QVERIFY(lyrics);
        // No line is dropped and no blank is trimmed. A null time becomes 0 and a missing text
        // becomes empty, so the indexes match those of the record.
        QCOMPARE(lyrics->lines, (QList<LyricLine>{{1, u"  "_s}, {2, u" a "_s}, {0, QString()}}));
    }

    void timedWhenAnyLineStartsAfterZero()
    {
        QVERIFY(!Lyrics::isTimed(timed({0, 0, 0})));
        QVERIFY(!Lyrics::isTimed({}));
        // One time above zero is enough, even on the last line and as small as 0.01 s.
        QVERIFY(Lyrics::isTimed(timed({0, 0, 0.01})));
    }

    void readsTheRecord()
    {
        const auto lyrics = read(R"({"found":true,"synced":true,"lines":[
            {"time":1,"text":"  "},{"time":2.5,"text":"  first  "},{"text":"second"},{"time":null,"text":null},
            {"time":3,"text":"third","extra":1}]})");
        QVERIFY(lyrics);
        QVERIFY(lyrics->found);
        QVERIFY(lyrics->synced);
        // Five entries give three lines: the blank text and the null text are dropped, and "
        // first  " is trimmed. A line without a time is kept at 0, and the unknown key is ignored.
        QCOMPARE(lyrics->lines, (QList<LyricLine>{{2.5, u"first"_s}, {0, u"second"_s}, {3, u"third"_s}}));
    }

    void onlyTheJsonValueTrueIsFound_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("found");
        QTest::newRow("true") << QByteArray(R"({"found":true})") << true;
        QTest::newRow("text true") << QByteArray(R"({"found":"true"})") << false;
        QTest::newRow("one") << QByteArray(R"({"found":1})") << false;
        // A null "lines" is accepted as no lines, so the record is still read and only found is
        // false.
        QTest::newRow("missing") << QByteArray(R"({"lines":null})") << false;
    }
    void onlyTheJsonValueTrueIsFound()
    {
        QFETCH(QByteArray, json);
        const auto lyrics = read(json.constData());
        QVERIFY(lyrics);
        QTEST(lyrics->found, "found");
        QVERIFY(lyrics->lines.isEmpty());
    }

    // Each record says it was found and has one value of the wrong type. A single bad line rejects
    // the whole record instead of being skipped.
    void aMalformedRecordIsRejected_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("lines not a list") << QByteArray(R"({"found":true,"lines":{}})");
        QTest::newRow("a line not an object") << QByteArray(R"({"found":true,"lines":["la"]})");
        QTest::newRow("text not text") << QByteArray(R"({"found":true,"lines":[{"text":5}]})");
        QTest::newRow("time not a number")
            << QByteArray(R"({"found":true,"lines":[{"time":"1","text":"a"}]})");
    }
    void aMalformedRecordIsRejected()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!read(json.constData()));
    }

    // What the views show for an answer: its lines, or "not found" / "could not load".
    void anAnswerGivesLyricsOrWhyNot_data()
    {
        QTest::addColumn<QByteArray>("json"); // empty: no answer came
        QTest::addColumn<int>("lines");       // -1: not found, -2: unreadable
        QTest::newRow("no answer") << QByteArray() << -1;
        // The record carries a usable line, but found decides first, so the line is not shown.
        QTest::newRow("not found") << QByteArray(R"({"found":false,"lines":[{"time":1,"text":"a"}]})") << -1;
        QTest::newRow("found as text") << QByteArray(R"({"found":"true","lines":[]})") << -1;
        // Unreadable is reported only when found is true. The same damage in a record that was not
        // found has no row here.
        QTest::newRow("found but unreadable") << QByteArray(R"({"found":true,"lines":"a"})") << -2;
        QTest::newRow("found without lines") << QByteArray(R"({"found":true})") << 0;
        QTest::newRow("found") << QByteArray(R"({"found":true,"lines":[{"time":1,"text":"a"}]})") << 1;
    }
    void anAnswerGivesLyricsOrWhyNot()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, lines);
        // Empty bytes become nullopt instead of being parsed, so fromAnswer sees that no answer
        // came rather than an empty object.
        const std::optional<QJsonObject> answer =
            json.isEmpty() ? std::nullopt : std::optional(QJsonDocument::fromJson(json).object());
        const std::variant<Lyrics, Lyrics::Missing> read = Lyrics::fromAnswer(answer);
        // The column holds either a line count or a negative code for the reason. std::get throws
        // when the variant holds the other type, so a wrong kind of answer cannot pass.
        if (lines >= 0)
            QCOMPARE(std::get<Lyrics>(read).lines.size(), lines);
        else
            QCOMPARE(std::get<Lyrics::Missing>(read),
                     lines == -1 ? Lyrics::Missing::NotFound : Lyrics::Missing::Unreadable);
    }
};

QTEST_GUILESS_MAIN(TestLyrics)
#include "tst_lyrics.moc"
