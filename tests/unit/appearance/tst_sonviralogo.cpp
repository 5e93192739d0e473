/*
 * Checks the three-bar mark from its geometry up to the screen. The static bars() and paintBars()
 * are tested without a window, the latter on a transparent image. The item itself is then shown in
 * a window and grabbed again after each change, with pixels picked from the same bar positions.
 * The last test counts change signals on an item that has no window.
 */
#include "appearance/SonviraLogo.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

class TestSonviraLogo : public QObject
{
    Q_OBJECT

private slots:
    void barsOfASquareArea()
    {
        const auto bars = SonviraLogo::bars({100, 100});
        QCOMPARE(bars.size(), 3);
        // The outer bars are half as tall as the middle one and sit off its centre line: their
        // middles are at y 53 and 47, against 50.
        QCOMPARE(bars[0], QRectF(20.5, 40, 13, 26));
        QCOMPARE(bars[1], QRectF(43.5, 24, 13, 52));
        QCOMPARE(bars[2], QRectF(66.5, 34, 13, 26));
    }

    void aNonSquareAreaStretchesHeightsAndWidthsSeparately()
    {
        const auto bars = SonviraLogo::bars({200, 100});
        QCOMPARE(bars[1], QRectF(87, 24, 26, 52));
    }

    void paintsOnlyTheBars()
    {
        QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is read.
            QPainter p(&img);
            SonviraLogo::paintBars(p, img.size(), Qt::red);
        }
        QCOMPARE(img.pixelColor(50, 50), QColor(Qt::red));    // inside the middle bar
        QCOMPARE(img.pixelColor(27, 30).alpha(), 0);          // above the first bar
        // Row 24 is the middle bar's top row; a square end would fill this pixel completely.
        QCOMPARE(img.pixelColor(50, 24).alpha() < 255, true); // rounded end
        QCOMPARE(img.pixelColor(5, 50).alpha(), 0);
    }

    // On screen the mark follows its colour and its size: each change paints the picture again.
    void theMarkOnScreenFollowsItsColourAndSize()
    {
        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(200, 100);
        SonviraLogo logo(window.contentItem());
        logo.setSize({100, 100});
        logo.setColor(Qt::red);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QImage shown = window.grabWindow();
        QCOMPARE(shown.pixelColor(50, 50), QColor(Qt::red)); // the middle bar
        QCOMPARE(shown.pixelColor(73, 50), QColor(Qt::red)); // the third bar
        QCOMPARE(shown.pixelColor(27, 30), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(150, 50), QColor(Qt::black)); // beside the item

        logo.setColor(Qt::blue);
        shown = window.grabWindow();
        QCOMPARE(shown.pixelColor(50, 50), QColor(Qt::blue));

        // Doubling the width doubles x and bar width: the bars now span 41 to 67, 87 to 113 and
        // 133 to 159. Column 73, red before, falls in a gap, so a picture left unpainted would
        // show.
        logo.setWidth(200);
        shown = window.grabWindow();
        QCOMPARE(shown.pixelColor(100, 50), QColor(Qt::blue)); // the middle bar, moved
        QCOMPARE(shown.pixelColor(73, 50), QColor(Qt::black)); // between the first two bars
        QCOMPARE(shown.pixelColor(146, 50), QColor(Qt::blue));
    }

    void repaintsOnlyWhenTheColourChanges()
    {
        SonviraLogo logo;
        QSignalSpy spy(&logo, &SonviraLogo::colorChanged);
        // White is the colour a new item starts with.
        logo.setColor(Qt::white); // unchanged
        QCOMPARE(spy.count(), 0);
        logo.setColor(Qt::black);
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestSonviraLogo)
#include "tst_sonviralogo.moc"
