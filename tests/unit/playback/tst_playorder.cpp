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
            const int position = order.append(current);
            QCOMPARE(order.sourceAt(position), 10 + i);
            QVERIFY(position > 5);
        }
        PlayOrder plain(&_random);
        plain.reset(3, false, 0);
        QCOMPARE(plain.append(1), 3);
    }
};

QTEST_GUILESS_MAIN(TestPlayOrder)
#include "tst_playorder.moc"
