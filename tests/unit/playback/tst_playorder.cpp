#include "playback/PlayOrder.h"

#include <QTest>

using Loop = AudioPlayer::LoopMode;

class TestPlayOrder : public QObject
{
    Q_OBJECT

    QRandomGenerator _random{20261215};

private slots:
    void neighboursOnTheOrder_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("loop");
        QTest::addColumn<int>("next");     // -1: none
        QTest::addColumn<int>("previous"); // -1: none
        QTest::newRow("middle") << 1 << int(Loop::Off) << 2 << 0;
        QTest::newRow("end, no loop") << 2 << int(Loop::Off) << -1 << 1;
        QTest::newRow("start, no loop") << 0 << int(Loop::Off) << 1 << -1;
        QTest::newRow("end, whole list loops") << 2 << int(Loop::All) << 0 << 1;
        QTest::newRow("start, whole list loops") << 0 << int(Loop::All) << 1 << 2;
        QTest::newRow("current item loops") << 1 << int(Loop::One) << 1 << 1;
    }
    void neighboursOnTheOrder()
    {
        QFETCH(int, current);
        QFETCH(int, loop);
        QFETCH(int, next);
        QFETCH(int, previous);
        PlayOrder order(&_random);
        order.reset(3, false, 0);
        QCOMPARE(order.next(current, Loop(loop)).value_or(-1), next);
        QCOMPARE(order.previous(current, Loop(loop)).value_or(-1), previous);
    }

    void shuffleStartsWithTheCurrentItemAndTurnsBack()
    {
        PlayOrder order(&_random);
        order.reset(50, false, 0);
        order.setShuffled(true, 17);
        QCOMPARE(order.sourceAt(0), 17);
        QList<int> sorted = order.sources();
        std::sort(sorted.begin(), sorted.end());
        QList<int> all(50);
        std::iota(all.begin(), all.end(), 0);
        QCOMPARE(sorted, all);
        QVERIFY(order.sources() != all); // 1 in 49! that a shuffle leaves everything in place

        order.setShuffled(false, 17);
        QCOMPARE(order.sources(), all);
    }

    void appendedItemsLandAfterTheCurrentOne()
    {
        PlayOrder order(&_random);
        order.reset(10, true, 4);
        for (int i = 0; i < 20; ++i) {
            const int current = order.sourceAt(5);
            order.insert(order.size(), 1, current, PlayOrder::Placement::Anywhere);
            QVERIFY(order.positionOf(10 + i) > 5);
        }
        PlayOrder plain(&_random);
        plain.reset(3, false, 0);
        plain.insert(3, 1, 1, PlayOrder::Placement::Anywhere);
        QCOMPARE(plain.positionOf(3), 3);
    }

    // Shuffled, tracks put to play next follow the current one in the order they were chosen, and
    // the rest of the order keeps its sequence through inserts, removals and moves of the list.
    void editsKeepTheShuffledOrder()
    {
        PlayOrder order(&_random);
        order.reset(8, true, 3);
        const auto others = [&order](QList<int> before) {
            QList<int> kept = order.sources();
            kept.removeIf([&before](int source) { return !before.contains(source); });
            return kept;
        };
        const QList<int> start = order.sources();

        order.insert(2, 1, 3, PlayOrder::Placement::Next); // sources 2.. move up: the current is 4
        order.insert(0, 1, 4, PlayOrder::Placement::Next); // now the first is 3, the current 5
        QCOMPARE(order.sourceAt(0), 5);
        QCOMPARE(order.sourceAt(1), 3);
        QCOMPARE(order.sourceAt(2), 0);

        QList<int> shifted = start;
        for (int& s : shifted)
            s = s >= 2 ? s + 2 : s + 1;
        QCOMPARE(others(shifted), shifted);

        order.remove(3); // the first track put to play next
        QCOMPARE(order.sourceAt(1), 0);
        order.insert(9, 1, 4, PlayOrder::Placement::Next); // still after the one left ahead
        QCOMPARE(order.sourceAt(2), 9);

        const QList<int> beforeMove = order.sources();
        order.move(9, 0);
        QCOMPARE(order.size(), beforeMove.size());
        QCOMPARE(order.sourceAt(0), 5);
        QCOMPARE(order.sourceAt(2), 0); // the moved source keeps its place in the order
    }

    void aMovedItemPlaysWhereItWasPutWhenUnshuffled()
    {
        PlayOrder order(&_random);
        order.reset(5, false, 0);
        order.move(4, 1);
        order.remove(2);
        order.insert(1, 2, 0, PlayOrder::Placement::Next);
        QCOMPARE(order.sources(), (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(order.next(0, Loop::Off), 1);
    }
};

QTEST_GUILESS_MAIN(TestPlayOrder)
#include "tst_playorder.moc"
