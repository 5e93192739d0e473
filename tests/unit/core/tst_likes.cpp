/*
 * Checks the list of liked tracks and the per-track status that follows it. A change to the list
 * reaches the status, which announces it only when the liked state of its current track has moved.
 * The tracks differ mainly by id, which decides what counts as the same track.
 */
#include "core/LikeStatus.h"
#include "core/Likes.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
Track song(const QString& id, const QString& title = u"T"_s)
{
    return Track(id, title, u"A"_s, {}, u"/s/"_s + id, {}, 1);
}

QStringList idsOf(const Likes& likes)
{
    QStringList ids;
    for (const Track& track : likes.tracks())
        ids.append(track.id());
    return ids;
}
} // namespace

// The one owner of the like state and the per-track view controls bind to.
class TestLikes : public QObject
{
    Q_OBJECT

private slots:
    void theListKeepsFirstPlacesAndSkipsTracksWithoutId()
    {
        Likes likes(nullptr);
        // The second "a" keeps the first one's place but brings its own title, and the track with
        // an empty id is dropped: four entries become a, b.
        likes.replace({song(u"a"_s), song(u"b"_s), song(u""_s), song(u"a"_s, u"Newer"_s)});
        QCOMPARE(idsOf(likes), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(likes.tracks().first().title(), u"Newer"_s);

        const quint64 before = likes.revision();
        likes.remove(u"a"_s);
        likes.insert(song(u"a"_s));
        likes.insert(song(u""_s)); // no id: nothing to like
        QCOMPARE(idsOf(likes), (QStringList{u"b"_s, u"a"_s}));
        // The removal and the re-insertion count one each, and "a" returns at the end; the track
        // without id adds nothing.
        QCOMPARE(likes.revision(), before + 2);
        QVERIFY(!likes.contains(QString()));
    }

    void aStatusMovesOnlyForItsOwnTrack()
    {
        Likes likes(nullptr);
        LikeStatus status;
        status.setLikes(&likes);
        status.setTrackId(u"a"_s);
        QSignalSpy moved(&status, &LikeStatus::likedChanged);

        likes.insert(song(u"b"_s)); // another track: no announcement
        QCOMPARE(moved.size(), 0);
        likes.insert(song(u"a"_s));
        QVERIFY(status.liked());
        likes.replace({song(u"a"_s), song(u"c"_s)}); // still liked: no announcement
        QCOMPARE(moved.size(), 1);
        // From one liked track to another: the value stays true, so nothing is announced.
        status.setTrackId(u"c"_s);
        QCOMPARE(moved.size(), 1);
        likes.clear();
        QVERIFY(!status.liked());
        QCOMPARE(moved.size(), 2);
        // Without an id the status is never liked, whatever enters the list.
        status.setTrackId(QString());
        likes.insert(song(u"c"_s));
        QVERIFY(!status.liked());
    }
};

QTEST_GUILESS_MAIN(TestLikes)
#include "tst_likes.moc"
