/*
 * Checks how a track is read from JSON, written back, compared and shown. Reading is lenient about
 * absent members, which get defaults, and strict about members of a wrong type, which make the
 * whole read return nothing; the tests therefore verify the result before they look into it.
 * Writing is compared byte for byte, so the order of members and the choice between null and
 * leaving a member out are part of what is fixed here. The tests share no state and need neither
 * files nor a network.
 */
#include "core/Track.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Text that does not parse gives an empty object and no error, so a typo in a literal would be
// tested as if it were {}.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
} // namespace

class TestTrack : public QObject
{
    Q_OBJECT

private slots:
    void readsDefaultsAndIds_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("durationSec");

        // A numeric key is turned into text: 42 becomes the id "42".
        QTest::newRow("key as number, defaults") << R"({"key": 42, "title": "A"})" << "42" << "A" << 0;
        // A null id counts as absent and does not stop the search for one, so the key is used.
        QTest::newRow("null id falls back to key") << R"({"id": null, "key": "k1"})" << "k1" << "Без названия" << 0;
        QTest::newRow("id wins over key") << R"({"id": 7, "key": "k1"})" << "7" << "Без названия" << 0;
        // A track with no identity is still read, with an empty id; callers that need one have to
        // check for it themselves.
        QTest::newRow("neither id nor key") << R"({})" << "" << "Без названия" << 0;
        QTest::newRow("null title") << R"({"title": null})" << "" << "Без названия" << 0;
        // The fraction is cut off, not rounded: 215.9 gives 215, where rounding would give 216.
        QTest::newRow("fractional seconds truncate") << R"({"duration_sec": 215.9})" << "" << "Без названия" << 215;
        // -3.7 gives -3, where rounding down would give -4. The negative number is kept as read;
        // only displayDuration() hides it.
        QTest::newRow("negative seconds truncate toward zero")
            << R"({"duration_sec": -3.7})" << "" << "Без названия" << -3;
        QTest::newRow("unknown keys ignored") << R"({"id": "x", "extra": [1, 2]})" << "x" << "Без названия" << 0;
    }
    void readsDefaultsAndIds()
    {
        QFETCH(QString, json);
        const auto track = Track::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
        QVERIFY(track);
        QFETCH(QString, id);
        QCOMPARE(track->id(), id);
        QFETCH(QString, title);
        QFETCH(int, durationSec);
        QCOMPARE(track->title(), title);
        QCOMPARE(track->durationSec(), durationSec);
    }

    // A 20 MB title once took gigabytes to lay out: the texts a view shows are cut where they are read.
    void longTextsAreBounded()
    {
        const QString huge(20'000'000, u'a');
        const auto track = Track::fromJson(
            QJsonObject{{u"id"_s, u"t1"_s}, {u"title"_s, huge}, {u"artist"_s, huge}, {u"duration"_s, huge}});
        QVERIFY(track);
        // The cut keeps the first 4096 characters and the read still succeeds: an overlong text is
        // shortened, not refused.
        QCOMPARE(track->title(), QString(4096, u'a'));
        QCOMPARE(track->artist(), QString(4096, u'a'));
        QCOMPARE(track->duration(), QString(4096, u'a'));
        QCOMPARE(track->id(), u"t1"_s);
    }

    // Absent members fall into two groups: artist and url become empty texts, while cover,
    // duration and plays stay without a value, so "unknown" can be told from "empty" or 0.
    void defaultsOfOptionalMembers()
    {
        const auto track = Track::fromJson(parse(R"({"key": 42, "title": "A"})"));
        QVERIFY(track);
        QCOMPARE(track->artist(), QString());
        QCOMPARE(track->url(), QString());
        QCOMPARE(track->source(), u"hitmo"_s);
        QVERIFY(!track->cover());
        QVERIFY(!track->duration());
        QVERIFY(!track->plays());
    }

    // Each row has a valid id and exactly one bad member, so that member alone must be what makes
    // the read fail.
    void wrongTypeFailsTheWholeRead_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("seconds as text") << R"({"id": "1", "duration_sec": "215"})";
        QTest::newRow("title as number") << R"({"id": "1", "title": 5})";
        QTest::newRow("artist as array") << R"({"id": "1", "artist": ["a"]})";
        QTest::newRow("cover as object") << R"({"id": "1", "cover": {}})";
        QTest::newRow("url as bool") << R"({"id": "1", "url": true})";
        QTest::newRow("duration as number") << R"({"id": "1", "duration": 215})";
        QTest::newRow("source as number") << R"({"id": "1", "source": 1})";
        QTest::newRow("plays as text") << R"({"id": "1", "plays": "10"})";
        // Plays are stricter than seconds: 1.5 is refused here, while a fractional duration_sec is
        // truncated.
        QTest::newRow("plays fractional") << R"({"id": "1", "plays": 1.5})";
        // A valid JSON number that no int can hold. It is refused, because converting such a
        // double to int is undefined in C++.
        QTest::newRow("seconds beyond int") << R"({"id": "1", "duration_sec": 1e300})";
    }
    void wrongTypeFailsTheWholeRead()
    {
        QFETCH(QString, json);
        QVERIFY(!Track::fromJson(QJsonDocument::fromJson(json.toUtf8()).object()));
    }

    void roundTripKeepsEveryFieldAndTheMemberOrder()
    {
        // Every member differs from its default, apart from plays, whose 0 must not be mistaken
        // for "no count".
        const Track full(u"t1"_s, u"Песня"_s, u"Артист"_s, u"/covers/1.png"_s, u"/audio/1"_s, u"3:35"_s, 215,
                         u"other"_s, 0);
        // The members come out in a fixed order with id first; a QJsonObject would sort them by
        // name and put artist first.
        const QByteArray text = full.toJson().toJson();
        QCOMPARE(text, QByteArray(R"({"id":"t1","title":"Песня","artist":"Артист","cover":"/covers/1.png",)"
                                  R"("url":"/audio/1","duration":"3:35","duration_sec":215,"source":"other","plays":0})"));
        const auto back = Track::fromJson(QJsonDocument::fromJson(text).object());
        QVERIFY(back);
        QCOMPARE(back->title(), full.title());
        QCOMPARE(back->artist(), full.artist());
        QCOMPARE(back->cover(), full.cover());
        QCOMPARE(back->url(), full.url());
        QCOMPARE(back->duration(), full.duration());
        QCOMPARE(back->durationSec(), full.durationSec());
        QCOMPARE(back->source(), full.source());
        QCOMPARE(back->plays(), std::optional<qint64>(0));

        // The other extreme: cover and duration without a value are written as null, plays is left
        // out altogether, and the source is filled in by the constructor's default.
        const Track bare(u"t2"_s, u"T"_s, QString(), std::nullopt, QString(), std::nullopt, 0);
        QCOMPARE(bare.toJson().toJson(), QByteArray(R"({"id":"t2","title":"T","artist":"","cover":null,"url":"",)"
                                                    R"("duration":null,"duration_sec":0,"source":"hitmo"})"));
    }

    // The hasDuration column tells an empty text from no text at all, which the string column
    // alone cannot. Both fall back to the seconds: 125 is 2 * 60 + 5 and shows as "2:05".
    void displayDuration_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<bool>("hasDuration");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("service text wins") << "3:35" << true << 0 << "3:35";
        QTest::newRow("empty text uses seconds") << "" << true << 125 << "2:05";
        QTest::newRow("nothing known") << "" << true << 0 << "0:00";
        QTest::newRow("no text, 59 s") << "" << false << 59 << "0:59";
        QTest::newRow("no text, 60 s") << "" << false << 60 << "1:00";
        // There is no hours part: 3725 is 62 * 60 + 5, so the minutes run on to 62.
        QTest::newRow("minutes not capped") << "" << false << 3725 << "62:05";
        QTest::newRow("negative") << "" << false << -5 << "0:00";
    }
    void displayDuration()
    {
        QFETCH(QString, duration);
        QFETCH(bool, hasDuration);
        QFETCH(int, seconds);
        QFETCH(QString, shown);
        const Track t(u"x"_s, u"T"_s, {}, {}, {}, hasDuration ? std::optional(duration) : std::nullopt, seconds);
        QCOMPARE(t.displayDuration(), shown);
    }

    // The first two tracks share only the id and must be equal; the third shares everything but
    // the id with the first and must differ.
    void equalityIsById()
    {
        const Track a(u"1"_s, u"A"_s, {}, {}, {}, {}, 0);
        const Track b(u"1"_s, u"B"_s, u"x"_s, {}, u"/u"_s, {}, 10);
        const Track c(u"2"_s, u"A"_s, {}, {}, {}, {}, 0);
        QVERIFY(a == b);
        QVERIFY(a != c);
    }
};

QTEST_GUILESS_MAIN(TestTrack)
#include "tst_track.moc"
