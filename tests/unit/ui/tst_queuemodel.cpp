/*
 * Checks that QueueModel mirrors the player's queue row by row with the narrowest signals
 * possible, and that likes reach both it and LikedTracksModel. Edits go either through the model
 * or straight to the player, and in both cases the model is expected to follow the player. One
 * SharedState holds the likes, so a single change there is seen by whatever model watches them.
 * Spies are attached after the starting queue is in place, so that they count only the signals of
 * the edit under test.
 */
#include "FakeAudioPlayer.h"
#include "SharedState.h"
#include "core/KeyValueStore.h"
#include "playback/PlayerProvider.h"
#include "ui/library/LikedTracksModel.h"
#include "playback/QueueModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Ids are the prefix plus the index, "a0", "a1" and so on, and title and artist are built from the
// id, so that any row can be traced to its track.
QList<Track> tracks(const QString& prefix, int count)
{
    QList<Track> list;
    for (int i = 0; i < count; ++i) {
        const QString id = prefix + QString::number(i);
        list.append(Track(id, u"Title "_s + id, u"Artist "_s + id, std::nullopt, u"/api/stream/"_s + id,
                          std::nullopt, 180));
    }
    return list;
}
} // namespace

class TestQueueModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    // The player is built from the shared state and the store, and the model watches the player.
    // cleanup() takes them down from the last to the first.
    std::unique_ptr<SharedState> _shared;
    std::unique_ptr<KeyValueStore> _store;
    std::unique_ptr<PlayerProvider> _player;
    std::unique_ptr<QueueModel> _model;

    QStringList titles() const
    {
        QStringList list;
        for (int row = 0; row < _model->rowCount(); ++row)
            list << _model->data(_model->index(row), QueueModel::TitleRole).toString();
        return list;
    }
    // The row marked as current, or -1 if there is none. It does not stop at the first mark: two
    // marks give -2, so comparing with a row number also proves that no other row is marked.
    int currentRow() const
    {
        int found = -1;
        for (int row = 0; row < _model->rowCount(); ++row) {
            if (_model->data(_model->index(row), QueueModel::CurrentRole).toBool()) {
                if (found != -1)
                    return -2; // two rows marked
                found = row;
            }
        }
        return found;
    }

private slots:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        _store = std::make_unique<KeyValueStore>(_dir->filePath(u"store.sqlite"_s));
        _shared = std::make_unique<SharedState>([] { return u"http://b.test"_s; });
        // The player gets a store that is not ready yet. The wait and the pass through the event
        // loop below let it finish what depended on that before a model is attached.
        _player = std::make_unique<PlayerProvider>(_shared->forPlayer(_store.get()), new FakeAudioPlayer);
        QCoro::waitFor(_store->ready());
        QCoreApplication::processEvents();
        _model = std::make_unique<QueueModel>();
        // Owned by the model, so the tester checks every signal the model sends during a test and
        // goes away with it.
        new QAbstractItemModelTester(_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     _model.get());
        _model->setPlayer(_player.get());
    }
    void cleanup()
    {
        // Users go before what they use, and the directory last, when the store no longer has its
        // file open there.
        _model.reset();
        _player.reset();
        _shared.reset();
        _store.reset();
        _dir.reset();
    }

    void rowsFollowTheQueue()
    {
        QCOMPARE(_model->rowCount(), 0);
        QCOMPARE(currentRow(), -1);

        QSignalSpy count(_model.get(), &QueueModel::countChanged);
        _player->playList(tracks(u"a"_s, 3), 1);
        QTRY_COMPARE(titles(), (QStringList{u"Title a0"_s, u"Title a1"_s, u"Title a2"_s}));
        QCOMPARE(currentRow(), 1);
        QCOMPARE(_model->data(_model->index(2), QueueModel::ArtistRole).toString(), u"Artist a2"_s);
        QCOMPARE(_model->data(_model->index(2), QueueModel::TrackRole).value<Track>().id(), u"a2"_s);
        // Only a lower bound: how often the count is announced while a whole list is replaced is
        // left open.
        QVERIFY(count.size() >= 1);

        QSignalSpy inserted(_model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(_model.get(), &QAbstractItemModel::modelReset);
        // Appending one track must come as one inserted row. A reset would give the same rows but
        // make a view lose its scroll position, which is why both signals are counted.
        _player->addToQueue(tracks(u"b"_s, 1).first());
        QTRY_COMPARE(_model->rowCount(), 4);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(titles().last(), u"Title b0"_s);

        // A new list replaces all four rows, and the mark goes to its own start index.
        _player->playList(tracks(u"c"_s, 2), 0);
        QTRY_COMPARE(titles(), (QStringList{u"Title c0"_s, u"Title c1"_s}));
        QCOMPARE(currentRow(), 0);
        QCOMPARE(_model->property("count").toInt(), 2);

        // Clearing the user's state empties the queue too, and with no rows there is no mark.
        _player->session()->clearUserState();
        QTRY_COMPARE(_model->rowCount(), 0);
        QCOMPARE(currentRow(), -1);
    }

    // An edit moves, takes out or puts in the rows it touches, so a list in view keeps its place; the
    // current mark stays on the entry that plays.
    void editsChangeOnlyTheRowsTheyTouch_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("signal"); // the one row signal the model sends
        QTest::addColumn<QString>("rows");   // the ids after it
        QTest::addColumn<int>("current");
        // All rows start from a0 to a4 with a2 playing at row 2. Taking out row 0 moves a2 up to
        // row 1.
        QTest::newRow("remove") << u"remove 0"_s << u"removed"_s << u"a1,a2,a3,a4"_s << 1;
        // The second number is the row where the track ends up, counted after the move: a0 lands
        // at row 3, between a3 and a4.
        QTest::newRow("move down") << u"move 0 3"_s << u"moved"_s << u"a1,a2,a3,a0,a4"_s << 1;
        // a4 goes in ahead of a2 and pushes it from row 2 to row 3.
        QTest::newRow("move up") << u"move 4 1"_s << u"moved"_s << u"a0,a4,a1,a2,a3"_s << 3;
        // Moving the playing track takes the mark along to row 4.
        QTest::newRow("move the current") << u"move 2 4"_s << u"moved"_s << u"a0,a1,a3,a4,a2"_s << 4;
        // The new track goes right behind the playing one, at row 3, so the mark stays at row 2.
        QTest::newRow("next") << u"next"_s << u"inserted"_s << u"a0,a1,a2,b0,a3,a4"_s << 2;
        // Clearing keeps the track that plays as the only row. This is the one edit that resets
        // the model.
        QTest::newRow("clear") << u"clear"_s << u"reset"_s << u"a2"_s << 0;
    }
    void editsChangeOnlyTheRowsTheyTouch()
    {
        QFETCH(QString, edit);
        QFETCH(QString, signal);
        QFETCH(QString, rows);
        QFETCH(int, current);
        _player->playList(tracks(u"a"_s, 5), 2);
        QTRY_COMPARE(_model->rowCount(), 5);
        QSignalSpy removed(_model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(_model.get(), &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(_model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(_model.get(), &QAbstractItemModel::modelReset);

        // The edit is a word with up to two row numbers after it, so "move 0 3" becomes move(0,
        // 3).
        const QStringList words = edit.split(u' ');
        if (words[0] == u"remove")
            _model->remove(words[1].toInt());
        else if (words[0] == u"move")
            _model->move(words[1].toInt(), words[2].toInt());
        else if (words[0] == u"next")
            _player->playNext(tracks(u"b"_s, 1).first());
        else
            _player->clearQueue();

        QStringList ids;
        for (int row = 0; row < _model->rowCount(); ++row)
            ids << _model->data(_model->index(row), QueueModel::TrackRole).value<Track>().id();
        // Compared without polling: the rows must be right as soon as the edit returns.
        QCOMPARE(ids.join(u','), rows);
        QCOMPARE(currentRow(), current);
        const QHash<QString, qsizetype> sent{{u"removed"_s, removed.size()},
                                             {u"moved"_s, moved.size()},
                                             {u"inserted"_s, inserted.size()},
                                             {u"reset"_s, reset.size()}};
        // The expected signal comes exactly once and the other three not at all, so a move done as
        // a removal plus an insertion would fail.
        for (auto each = sent.cbegin(); each != sent.cend(); ++each)
            QCOMPARE(each.value(), each.key() == signal ? 1 : 0);
    }

    void theCurrentMarkMovesWithTheIndexOnly()
    {
        _player->playList(tracks(u"a"_s, 4), 0);
        QTRY_COMPARE(currentRow(), 0);

        QSignalSpy changed(_model.get(), &QAbstractItemModel::dataChanged);
        _player->jumpToQueueIndex(2);
        QTRY_COMPARE(currentRow(), 2);
        // Row 0 loses the mark and row 2 gains it; the row between them is not announced.
        QCOMPARE(changed.size(), 2); // the row left and the row reached
        // Argument 2 of dataChanged is the list of roles. Naming only this one spares a view from
        // reading title and artist again.
        for (const auto& args : changed)
            QCOMPARE(args.at(2).value<QList<int>>(), QList<int>{QueueModel::CurrentRole});

        changed.clear();
        // Progress within a track changes often while it plays, so it must not touch the rows.
        _player->positionNotifier()->update(5000, 180000);
        _player->positionNotifier()->forceNotify();
        // Gives queued signals the chance to arrive; without it the zero below could simply be too
        // early.
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 0);
    }

    void eachRowShowsItsTracksLike()
    {
        const QList<Track> queued = tracks(u"a"_s, 3);
        _player->playList(queued, 0);
        QTRY_COMPARE(_model->rowCount(), 3);
        const auto liked = [this](int row) {
            return _model->data(_model->index(row), QueueModel::LikedRole).toBool();
        };
        QVERIFY(!liked(1));

        QSignalSpy changed(_model.get(), &QAbstractItemModel::dataChanged);
        // Liking goes through the shared state, not the model, and the row has to show it at once.
        _shared->likes.replace({queued.at(1)});
        QVERIFY(liked(1) && !liked(0) && !liked(2));
        // One signal with the like role alone: neither the unliked rows nor the other roles cause
        // extra updates.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{QueueModel::LikedRole});
    }

    // The likes as rows, kept in step with the one like state.
    void theLikedTracksModelFollowsTheLikes()
    {
        LikedTracksModel likedRows;
        // Declared after the model, so it is destroyed first and never watches a dead one.
        QAbstractItemModelTester tester(&likedRows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        likedRows.setLikes(&_shared->likes);
        QCOMPARE(likedRows.rowCount(), 0);

        _shared->likes.replace(tracks(u"f"_s, 3));
        QCOMPARE(likedRows.rowCount(), 3);
        QCOMPARE(likedRows.data(likedRows.index(2), LikedTracksModel::TitleRole).toString(), u"Title f2"_s);
        // f0 is liked already, so toggling takes it out. An empty track is enough for that, since
        // the id finds the entry.
        _shared->likes.toggle(u"f0"_s, Track());
        QCOMPARE(likedRows.property("count").toInt(), 2);
        // The rows close up: f1 has moved from row 1 to row 0.
        QCOMPARE(likedRows.data(likedRows.index(0), LikedTracksModel::IdRole).toString(), u"f1"_s);
        // The player's session clears the likes as well as the queue, because it works on the same
        // shared state.
        _player->session()->clearUserState();
        QCOMPARE(likedRows.rowCount(), 0);
    }
};

QTEST_MAIN(TestQueueModel)
#include "tst_queuemodel.moc"
