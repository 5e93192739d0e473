/*
 * Checks how appearance settings are loaded from a store, and how colours and radii are derived
 * from them. The loading tests build a Fixture, whose callback writes settings to a temporary
 * database that a second store then reopens for the provider. They look at the loaded values and
 * at the number of changed signals, which tells a completed load (one) from one cut short (none).
 * The luminance, palette and theme tests need no store and call static functions directly.
 */
#include "appearance/SonviraTheme.h"
#include "appearance/ThemeProvider.h"
#include "core/KeyValueStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
using Fill = std::function<void(KeyValueStore&)>;

// A store holding what `fill` wrote, reopened so the provider reads it from disk.
struct Fixture
{
    // Members are destroyed in reverse order: the spy, the provider, the store and last the
    // directory with the database file. The provider holds a pointer to the store, so keep the
    // store declared before it.
    QTemporaryDir dir;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<ThemeProvider> theme;
    std::unique_ptr<QSignalSpy> changes;

    explicit Fixture(const Fill& fill)
    {
        const QString path = dir.filePath(u"s.sqlite"_s);
        {
            // The writer lives in its own scope so that it is gone before the same file is opened
            // again.
            KeyValueStore writer(path);
            QCoro::waitFor(writer.ready());
            fill(writer);
        }
        store = std::make_unique<KeyValueStore>(path);
        theme = std::make_unique<ThemeProvider>(store.get());
        // The spy is attached before the wait for the store; attached later, it could miss the
        // load's signal.
        changes = std::make_unique<QSignalSpy>(theme.get(), &ThemeProvider::changed);
        QCoro::waitFor(store->ready());
        // Gives work queued on the event loop a turn, so that the load is over when a test starts
        // looking.
        QCoreApplication::processEvents();
    }
};
} // namespace

class TestThemeProvider : public QObject
{
    Q_OBJECT

private slots:
    void anEmptyStoreGivesTheCreationValues()
    {
        Fixture f([](KeyValueStore&) {});
        const ThemeProvider& t = *f.theme;
        // A store without any settings still counts as a completed load and is announced once.
        QCOMPARE(f.changes->count(), 1);
        QCOMPARE(t.palette().name(), u"OLED"_s);
        QCOMPARE(t.uiRadius(), 14.0);
        QCOMPARE(t.fontSize(), 1.0);
        QCOMPARE(t.listDensity(), ThemeProvider::ListDensity::Normal);
        QVERIFY(t.showCovers() && t.showDuration() && t.showArtist() && t.animationsEnabled());
        QCOMPARE(t.coverShape(), ThemeProvider::CoverShape::Rounded);
        QCOMPARE(t.coverSize(), 52.0);
        QVERIFY(!t.showTrackNumber() && !t.accentBorder());
        QCOMPARE(t.accentOpacity(), 0.08);
    }

    void storedValuesAreReadAndClamped()
    {
        Fixture f([](KeyValueStore& s) {
            // Numbers outside the enum's range are pulled to its nearest end and do not stop the
            // load: 5 becomes Comfortable and -3 becomes Rounded.
            s.setInt(u"listDensity"_s, 5);
            s.setInt(u"coverShape"_s, -3);
            s.setDouble(u"coverSize"_s, 60);
            s.setBool(u"showArtist"_s, false);
            s.setDouble(u"accentOpacity"_s, 0.2);
            s.setString(u"themeId"_s, u"rose"_s);
            s.setInt(u"bgType"_s, 3);
            s.setString(u"customBgUrl"_s, u"file:///bg.png"_s);
            s.setString(u"bgColor"_s, u"#ff0000"_s);
            s.setBool(u"glassEffect"_s, true);
        });
        const ThemeProvider& t = *f.theme;
        QCOMPARE(f.changes->count(), 1);
        QCOMPARE(t.listDensity(), ThemeProvider::ListDensity::Comfortable);
        QCOMPARE(t.coverShape(), ThemeProvider::CoverShape::Rounded);
        QCOMPARE(t.coverSize(), 60.0);
        QCOMPARE(t.showArtist(), false);
        QCOMPARE(t.accentOpacity(), 0.2);
        // The palette stays OLED whatever was stored.
        QCOMPARE(t.palette().name(), u"OLED"_s);
    }

    void aValueOfAnotherTypeEndsTheLoadAtItsKey()
    {
        Fixture f([](KeyValueStore& s) {
            s.setBool(u"glassEffect"_s, false);
            s.setDouble(u"uiRadius"_s, 20);
            // Settings are read in a fixed order, and text where a number belongs stops the
            // reading here. The radius read before it stays at 20, while the density and covers
            // after it keep their creation values. Nothing is rolled back, and changed is not
            // emitted.
            s.setString(u"fontSize"_s, u"big"_s);
            s.setInt(u"listDensity"_s, 0);
            s.setBool(u"showCovers"_s, false);
        });
        const ThemeProvider& t = *f.theme;
        QCOMPARE(f.changes->count(), 0);
        QCOMPARE(t.uiRadius(), 20.0);
        QCOMPARE(t.fontSize(), 1.0);
        QCOMPARE(t.listDensity(), ThemeProvider::ListDensity::Normal);
        QCOMPARE(t.showCovers(), true);
    }

    void aRetiredValueOfAnotherTypeEndsTheLoadToo()
    {
        Fixture last([](KeyValueStore& s) {
            s.setDouble(u"accentOpacity"_s, 0.2);
            s.setString(u"bgDim"_s, u"dark"_s); // read after every kept value
        });
        QCOMPARE(last.changes->count(), 0);
        QCOMPARE(last.theme->accentOpacity(), 0.2);

        Fixture first([](KeyValueStore& s) {
            // With the very first value unreadable, even the valid radius of 20 is not reached and
            // stays at 14.
            s.setBool(u"themeId"_s, true); // the first value read
            s.setDouble(u"uiRadius"_s, 20);
        });
        QCOMPARE(first.changes->count(), 0);
        QCOMPARE(first.theme->uiRadius(), 14.0);
    }

    void radiusScaling_data()
    {
        QTest::addColumn<double>("uiRadius");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::newRow("default is identity") << 14.0 << 12.0 << 12.0;
        QTest::newRow("zero squares every corner") << 0.0 << 20.0 << 0.0;
        // The factor is the setting divided by 14, held between 0 and 2.5: 100 / 14 is about 7.1,
        // cut to 2.5, so 10 becomes 25.
        QTest::newRow("large is clamped to 2.5x") << 100.0 << 10.0 << 25.0;
        QTest::newRow("half") << 7.0 << 10.0 << 5.0;
        QTest::newRow("negative setting clamps to 0") << -14.0 << 10.0 << 0.0;
    }
    void radiusScaling()
    {
        QFETCH(double, uiRadius);
        QFETCH(double, x);
        QFETCH(double, expected);
        Fixture f([uiRadius](KeyValueStore& s) { s.setDouble(u"uiRadius"_s, uiRadius); });
        QCOMPARE(f.theme->r(x), expected);
    }

    void derivedColoursOfTheOledPalette()
    {
        Fixture f([](KeyValueStore&) {});
        const ThemeProvider& t = *f.theme;
        QCOMPARE(t.textMute(), QColor::fromRgbF(1, 1, 1, 0.4f));
        QCOMPARE(t.border().alpha(), qRound(0.09 * 255));
        QCOMPARE(t.onAccent(), QColor(Qt::black));
        // rgb() reports full opacity whatever the colour's alpha, so only red, green and blue are
        // compared.
        QCOMPARE(t.surface2().rgb(), QColor(0x22, 0x22, 0x22).rgb());
        QCOMPARE(t.surface3().rgb(), QColor(0x30, 0x30, 0x30).rgb());
    }

    void onAccentFollowsLuminance_data()
    {
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QColor>("onAccent");
        QTest::newRow("white") << QColor::fromRgb(0xFFFFFF) << QColor(Qt::black);
        QTest::newRow("black") << QColor::fromRgb(0x000000) << QColor(Qt::white);
        // The luminance is taken from linear light, not from raw channel values: 0xB2 is 0.698 of
        // full scale but only 0.445 once linearised. On raw values this grey would pass 0.45 and
        // get black.
        QTest::newRow("grey just below 0.45 (0.445)") << QColor::fromRgb(0xB2B2B2) << QColor(Qt::white);
        QTest::newRow("grey just above 0.45 (0.451)") << QColor::fromRgb(0xB3B3B3) << QColor(Qt::black);
        QTest::newRow("pure green weighs most") << QColor::fromRgb(0x00FF00) << QColor(Qt::black);
        QTest::newRow("pure red") << QColor::fromRgb(0xFF0000) << QColor(Qt::white);
        QTest::newRow("midnight violet") << QColor::fromRgb(0x7C5CFF) << QColor(Qt::white);
        // Close to the limit: green gives about 0.395, blue 0.072 and red 0.006, together 0.473,
        // just enough for black.
        QTest::newRow("ocean cyan") << QColor::fromRgb(0x2EC4FF) << QColor(Qt::black);
        QTest::newRow("sunset") << QColor::fromRgb(0xFF6B4A) << QColor(Qt::white);
        QTest::newRow("gold") << QColor::fromRgb(0xF5B942) << QColor(Qt::black);
    }
    void onAccentFollowsLuminance()
    {
        QFETCH(QColor, accent);
        QFETCH(QColor, onAccent);
        QCOMPARE(ThemeProvider::onAccentFor(accent), onAccent);
    }

    void thePaletteTableIsComplete()
    {
        const auto& all = SonviraPalette::all();
        QStringList ids;
        for (const auto& [id, palette] : all)
            ids << id;
        // The order counts, and it is not alphabetical, so a container sorted by id would fail
        // here. The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(ids, (QStringList{u"oled"_s, u"midnight"_s, u"ocean"_s, u"sunset"_s, u"forest"_s, u"rose"_s,
                                   u"gold"_s}));
        // fromRgba() takes alpha in the top byte, so the leading FF means opaque.
        QCOMPARE(SonviraPalette::byId(u"rose"_s)->accent(), QColor::fromRgba(0xFFFF5D8F));
        QVERIFY(!SonviraPalette::byId(u"nope"_s));
    }

    void theThemeIsDerivedFromThePalette()
    {
        const SonviraPalette oled = *SonviraPalette::byId(u"oled"_s);
        const SonviraTheme t = SonviraTheme::build(oled);
        QCOMPARE(t, SonviraTheme::build(oled));
        QCOMPARE(t.pageBackground, QColor(Qt::black));
        QCOMPARE(t.cardColor, QColor::fromRgba(0xFF111111));
        QCOMPARE(t.onPrimary, QColor(Qt::black));
        QCOMPARE(t.error, QColor::fromRgba(0xFFFF5D6C));
        QCOMPARE(t.displayLarge, (SonviraTextStyle{28, 800, -0.6, Qt::white}));
        QCOMPARE(t.bodyMedium.color, QColor::fromRgbF(1, 1, 1, 0.4f));
        // Alpha is compared in 8-bit steps: 0.14 * 255 = 35.7 gives 36, and 0.16 * 255 = 40.8
        // gives 41.
        QCOMPARE(t.sliderInactiveTrack.alpha(), qRound(0.14 * 255));
        QCOMPARE(t.sliderOverlay.alpha(), qRound(0.16 * 255));
        const SonviraTheme rose = SonviraTheme::build(*SonviraPalette::byId(u"rose"_s));
        // This colour does not come from the luminance rule of onAccentFor(), which would give
        // white for rose's accent, at about 0.31.
        QCOMPARE(rose.onPrimary, QColor::fromRgba(0xFF130A10));
        QCOMPARE(rose.sliderActiveTrack, QColor::fromRgba(0xFFFF5D8F));
    }
};

QTEST_MAIN(TestThemeProvider)
#include "tst_themeprovider.moc"
