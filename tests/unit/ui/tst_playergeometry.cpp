/*
 * Checks the layout arithmetic of PlayerGeometry with tables of inputs and expected results. Each
 * function ending in _data fills the rows for the test of the same name, which calls one static
 * function and compares the result with the expected column.
 */
#include "ui/player/PlayerGeometry.h"

#include <QTest>

class TestPlayerGeometry : public QObject
{
    Q_OBJECT

private slots:
    void phoneCoverSide_data()
    {
        // The rows fit the smaller of the height and the width less 40, kept between 120 and 560:
        // 360 × 500 gives 320, and a height of 40 is raised to 120.
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("side");
        QTest::newRow("phone, tall area") << 360.0 << 500.0 << 320.0;
        QTest::newRow("short area") << 360.0 << 250.0 << 250.0;
        QTest::newRow("very short page") << 360.0 << 40.0 << 120.0;
        QTest::newRow("narrow page") << 100.0 << 500.0 << 120.0;
        QTest::newRow("wide and tall") << 700.0 << 900.0 << 560.0;
    }
    void phoneCoverSide()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QTEST(PlayerGeometry::phoneCoverSide(width, height), "side");
    }

    // A 42-wide chip at (x, 700) in a window of the given width.
    void volumePanelStaysInsideTheWindow_data()
    {
        // The rows fit a panel 240 wide, centred on the chip and kept 8 from the edges: 174 + 21 −
        // 120 = 75, and at the right 390 − 240 − 8 = 142. Where both edges cannot be kept, the
        // left one wins.
        QTest::addColumn<qreal>("chipX");
        QTest::addColumn<qreal>("windowWidth");
        QTest::addColumn<qreal>("left");
        QTest::newRow("centred on the chip") << 174.0 << 390.0 << 75.0;
        QTest::newRow("clamped at the left edge") << 10.0 << 390.0 << 8.0;
        QTest::newRow("clamped at the right edge") << 340.0 << 390.0 << 142.0;
        QTest::newRow("window narrower than the panel") << 50.0 << 200.0 << 8.0;
    }
    void volumePanelStaysInsideTheWindow()
    {
        QFETCH(qreal, chipX);
        QFETCH(qreal, windowWidth);
        const QPointF at = PlayerGeometry::volumePanelPosition(chipX, 700, 42, windowWidth);
        QTEST(at.x(), "left");
        // The height does not depend on the row: the panel's top is 64 above the chip's at 700.
        QCOMPARE(at.y(), 636.0);
    }

    void lyricsColumnWidth_data()
    {
        QTest::addColumn<qreal>("bodyWidth");
        QTest::addColumn<qreal>("width");
        QTest::newRow("narrow: at least 260") << 600.0 << 260.0;
        QTest::newRow("in between") << 1056.0 << 380.0;
        QTest::newRow("wide: at most 460") << 2000.0 << 460.0;
    }
    void lyricsColumnWidth()
    {
        QFETCH(qreal, bodyWidth);
        QTEST(PlayerGeometry::lyricsColumnWidth(bodyWidth), "width");
    }

    void desktopCoverSide_data()
    {
        // Height comes first here, unlike in phoneCoverSide(). The rows fit the height less 300,
        // limited by the width and kept between 120 and 440: 650 gives 350, while 400 would give
        // 100 and is raised to 120.
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("side");
        QTest::newRow("short column") << 400.0 << 600.0 << 120.0;
        QTest::newRow("tall column") << 900.0 << 600.0 << 440.0;
        QTest::newRow("tall but narrow") << 900.0 << 300.0 << 300.0;
        QTest::newRow("in between") << 650.0 << 600.0 << 350.0;
    }
    void desktopCoverSide()
    {
        QFETCH(qreal, height);
        QFETCH(qreal, width);
        QTEST(PlayerGeometry::desktopCoverSide(height, width), "side");
    }

    void progressMovesInWholeDevicePixels_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qreal>("length");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<qreal>("fraction");
        // 240 s on a 480-pixel bar: two pixels a second.
        QTest::newRow("on a pixel") << qint64(60000) << qint64(240000) << 480.0 << 1.0 << 0.25;
        // 60125 ms is pixel 120.25, which rounds to 120 and so stays at 0.25; 60300 ms is pixel
        // 120.6 and moves on to 121.
        QTest::newRow("a quarter pixel on stays") << qint64(60125) << qint64(240000) << 480.0 << 1.0 << 0.25;
        QTest::newRow("past half a pixel moves")
            << qint64(60300) << qint64(240000) << 480.0 << 1.0 << 121.0 / 480;
        QTest::newRow("twice as many device pixels")
            << qint64(60150) << qint64(240000) << 480.0 << 2.0 << 241.0 / 960;
        QTest::newRow("before the start") << qint64(-500) << qint64(240000) << 480.0 << 1.0 << 0.0;
        QTest::newRow("past the end") << qint64(250000) << qint64(240000) << 480.0 << 1.0 << 1.0;
        // Without a duration there is nothing to divide by, and the bar stays empty.
        QTest::newRow("no duration") << qint64(5000) << qint64(0) << 480.0 << 1.0 << 0.0;
        // A bar of length 0 has no pixels to round to, so the plain share of the time is returned.
        QTest::newRow("bar not laid out") << qint64(1000) << qint64(3000) << 0.0 << 1.0 << 1.0 / 3;
    }
    void progressMovesInWholeDevicePixels()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(qreal, length);
        QFETCH(qreal, ratio);
        QTEST(PlayerGeometry::progressFraction(position, duration, length, ratio), "fraction");
    }
};

// The functions only calculate, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestPlayerGeometry)
#include "tst_playergeometry.moc"
