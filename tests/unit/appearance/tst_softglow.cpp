/*
 * Checks the glow's geometry, its fall-off and the picture it really puts on screen. The first two
 * tests call the static functions distanceToRoundedRect() and intensity() directly. The last one
 * feeds the distance into the intensity for each pixel of a grabbed window and compares the result
 * with what was drawn, so it relies on the formulas the earlier tests pin down.
 */
#include "appearance/SoftGlow.h"

#include <QQuickWindow>
#include <QTest>

#include <cmath>

class TestSoftGlow : public QObject
{
    Q_OBJECT

private slots:
    void distanceToTheShapesEdge_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("distance");
        QTest::newRow("circle centre") << QPointF(0, 0) << QSizeF(80, 80) << 40.0 << -40.0;
        QTest::newRow("circle edge") << QPointF(40, 0) << QSizeF(80, 80) << 40.0 << 0.0;
        // The point is 50 from the centre (a 30-40-50 triangle), less the radius of 40: 10
        // outside.
        QTest::newRow("outside a circle, diagonal") << QPointF(30, 40) << QSizeF(80, 80) << 40.0 << 10.0;
        QTest::newRow("beside a rounded rect") << QPointF(0, 35) << QSizeF(200, 50) << 14.0 << 10.0;
        // The corner's arc is centred at (100 - 14, 25 - 14) = (86, 11). The point lies 5 from
        // there, so 5 - 14 = -9, inside.
        QTest::newRow("off a rounded corner") << QPointF(86 + 3, 11 + 4) << QSizeF(200, 50) << 14.0 << -9.0;
        // The radius is cut to half the shorter side, 5, which puts the centre 5 inside the edge.
        QTest::newRow("radius larger than the shape") << QPointF(0, 0) << QSizeF(20, 10) << 50.0 << -5.0;
    }
    void distanceToTheShapesEdge()
    {
        QFETCH(QPointF, point);
        QFETCH(QSizeF, size);
        QFETCH(double, radius);
        QFETCH(double, distance);
        // QCOMPARE compares doubles relative to their size, which fails near an expected 0; adding
        // 100 moves both sides away from it.
        QCOMPARE(SoftGlow::distanceToRoundedRect(point, size, radius) + 100, distance + 100);
    }

    void theHaloFadesOutwards()
    {
        QCOMPARE(SoftGlow::intensity(0, 40), 0.5);
        QVERIFY(SoftGlow::intensity(-100, 40) > 0.99);
        QVERIFY(SoftGlow::intensity(10, 40) > SoftGlow::intensity(20, 40));
        QVERIFY(SoftGlow::intensity(100, 40) < 0.01);
    }

    // The halo is computed at a fraction of the screen's pixels and scaled up; on screen it must be
    // what the formula gives at every pixel, within 3 levels of 255 (the most is inside the rounded
    // corners, under the shape; a picture half a pixel off is 4 or more levels off at the edge).
    void theHaloOnScreenIsTheFormulasEverywhere_data()
    {
        QTest::addColumn<double>("blur");
        QTest::addColumn<double>("spread");
        QTest::newRow("wide blur") << 40.0 << 0.0;
        QTest::newRow("narrow blur, spread") << 6.0 << 4.0;
    }
    void theHaloOnScreenIsTheFormulasEverywhere()
    {
        QFETCH(double, blur);
        QFETCH(double, spread);
        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(301, 251);
        SoftGlow glow(window.contentItem());
        glow.setSize({301, 251});
        glow.setShapeWidth(120);
        glow.setShapeHeight(70);
        glow.setCornerRadius(14);
        glow.setBlur(blur);
        glow.setSpread(spread);
        glow.setColor(QColor(255, 255, 255, 178));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shown = window.grabWindow();
        // The grab is in device pixels, so this holds only at a device pixel ratio of 1, which the
        // pixel loop below needs too.
        QCOMPARE(shown.size(), QSize(301, 251));

        int worst = 0;
        QPoint worstAt;
        const QPointF centre(301 / 2.0, 251 / 2.0);
        // Spread widens the shape on both sides and the radius once: a spread of 4 gives 128 x 78
        // with radius 18.
        const QSizeF shape(120 + 2 * spread, 70 + 2 * spread);
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                // Samples at pixel centres, relative to the shape's centre: pixel (150, 125)
                // becomes (0, 0).
                const qreal d =
                    SoftGlow::distanceToRoundedRect(QPointF(x + 0.5, y + 0.5) - centre, shape, 14 + spread);
                // White at alpha 178 over black shows as grey 178 at full intensity, and 89 on the
                // edge, where intensity is 0.5.
                const int expected = int(std::lround(178 * SoftGlow::intensity(d, blur)));
                if (const int off = std::abs(qGray(shown.pixel(x, y)) - expected); off > worst) {
                    worst = off;
                    worstAt = {x, y};
                }
            }
        }
        QVERIFY2(
            worst <= 3,
            qPrintable(QStringLiteral("off by %1 at %2,%3").arg(worst).arg(worstAt.x()).arg(worstAt.y())));
    }
};

QTEST_MAIN(TestSoftGlow)
#include "tst_softglow.moc"
