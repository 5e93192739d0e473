/*
 * Checks the rules for picking a renderer and for telling a software rasteriser by its OpenGL
 * renderer string. Both are table driven: a _data() slot fills the rows, and QTest runs the slot
 * of the same name once per row. The first table gives choose() two variables' values and a
 * callback that stands for a look at the machine, and also checks whether that callback ran. The
 * second passes plain strings, so no GL context is needed.
 */
#include "app/RendererChoice.h"

#include <QTest>

using namespace Qt::StringLiterals;
using RendererChoice::Renderer;
// Lets the enum travel in a QTest data column; the macro has to stand at namespace scope, ahead of
// its use in the class.
Q_DECLARE_METATYPE(Renderer)

class TestRendererChoice : public QObject
{
    Q_OBJECT

private slots:
    void variablesWinOverTheMachine_data()
    {
        QTest::addColumn<QString>("quickBackend");
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("onlySoftwareGl"); // what looking at the machine would find
        QTest::addColumn<Renderer>("expected");
        QTest::addColumn<bool>("looks"); // whether the machine is looked at

        QTest::newRow("rasteriser only") << ""
                                         << "" << true << Renderer::Software << true;
        QTest::newRow("a GPU") << ""
                               << "" << false << Renderer::Qt << true;
        QTest::newRow("auto, rasteriser only") << ""
                                               << "auto" << true << Renderer::Software << true;
        QTest::newRow("software asked, GPU present") << ""
                                                     << "software" << false << Renderer::Software << false;
        QTest::newRow("gpu asked, rasteriser only") << ""
                                                    << "gpu" << true << Renderer::Qt << false;
        // The request and the machine both point to Software here, yet a filled first variable
        // settles it as Qt without a look.
        QTest::newRow("Qt's variable beats ours") << "opengl"
                                                  << "software" << true << Renderer::Qt << false;
        QTest::newRow("Qt's software variable") << "software"
                                                << "" << false << Renderer::Qt << false;
        // A word that is neither "software" nor "gpu" counts like an empty request, so the machine
        // decides.
        QTest::newRow("unknown request looks") << ""
                                               << "vulkan" << true << Renderer::Software << true;
    }
    void variablesWinOverTheMachine()
    {
        QFETCH(QString, quickBackend);
        QFETCH(QString, request);
        QFETCH(bool, onlySoftwareGl);
        QFETCH(Renderer, expected);
        QFETCH(bool, looks);

        bool looked = false;
        // The callback writes to a local by reference, so choose() has to call it before
        // returning, if at all.
        const Renderer got = RendererChoice::choose(quickBackend, request, [&] {
            looked = true;
            return onlySoftwareGl;
        });
        QCOMPARE(got, expected);
        QCOMPARE(looked, looks);
    }

    void softwareRasterizersAreRecognised_data()
    {
        QTest::addColumn<QString>("glRenderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("Mesa llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
        QTest::newRow("Mesa softpipe") << "softpipe" << true;
        QTest::newRow("Mesa swrast") << "Mesa X11 swrast" << true;
        QTest::newRow("old Mesa rasteriser") << "Software Rasterizer" << true;
        // A hardware driver can name LLVM too, so "LLVM" alone must not count as a sign of
        // software.
        QTest::newRow("AMD built with LLVM")
            << "AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)" << false;
        QTest::newRow("Intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
        QTest::newRow("virtual GPU") << "virgl (Intel(R) UHD Graphics 630)" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void softwareRasterizersAreRecognised()
    {
        QFETCH(QString, glRenderer);
        QFETCH(bool, software);
        QCOMPARE(RendererChoice::isSoftwareRasterizer(glRenderer), software);
    }
};

QTEST_GUILESS_MAIN(TestRendererChoice)
#include "tst_rendererchoice.moc"
