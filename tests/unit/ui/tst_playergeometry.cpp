#include "ui/PlayerGeometry.h"

#include <QTest>

class TestPlayerGeometry : public QObject
{
    Q_OBJECT

private slots:
    void phoneCoverSide_data()
    {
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
};

QTEST_APPLESS_MAIN(TestPlayerGeometry)
#include "tst_playergeometry.moc"
