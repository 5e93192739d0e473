#include "appearance/SoftGlow.h"

#include <QTest>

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
        QTest::newRow("outside a circle, diagonal") << QPointF(30, 40) << QSizeF(80, 80) << 40.0 << 10.0;
        QTest::newRow("beside a rounded rect") << QPointF(0, 35) << QSizeF(200, 50) << 14.0 << 10.0;
        QTest::newRow("off a rounded corner") << QPointF(86 + 3, 11 + 4) << QSizeF(200, 50) << 14.0 << -9.0;
        QTest::newRow("radius larger than the shape") << QPointF(0, 0) << QSizeF(20, 10) << 50.0 << -5.0;
    }
    void distanceToTheShapesEdge()
    {
        QFETCH(QPointF, point);
        QFETCH(QSizeF, size);
        QFETCH(double, radius);
        QFETCH(double, distance);
        QCOMPARE(SoftGlow::distanceToRoundedRect(point, size, radius) + 100, distance + 100);
    }

    void theHaloFadesOutwards()
    {
        QCOMPARE(SoftGlow::intensity(0, 40), 0.5);
        QVERIFY(SoftGlow::intensity(-100, 40) > 0.99);
        QVERIFY(SoftGlow::intensity(10, 40) > SoftGlow::intensity(20, 40));
        QVERIFY(SoftGlow::intensity(100, 40) < 0.01);
    }
};

QTEST_MAIN(TestSoftGlow)
#include "tst_softglow.moc"
