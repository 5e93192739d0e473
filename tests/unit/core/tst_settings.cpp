// The typed reads and writes of the declared settings over the key-value store: defaults for missing
// values, type errors, and that what they write is what the stored names and types hold on disk.

#include "core/KeyValueStore.h"
#include "core/Settings.h"

#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

using Fill = std::function<void(KeyValueStore&)>;
using Read = std::function<QVariant(const KeyValueStore&)>;

namespace {
// A text setting with a default of its own: the declared text settings have none.
constexpr SettingKey<QString> label{"label"_L1, "none"_L1};

// A value that is absent turns into an invalid QVariant, so a row can expect "nothing there" with
// a plain QVariant() and share one column with rows of any type.
template <typename T> QVariant variantOf(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// The key is captured by reference, so it has to outlive the test row: pass one of the declared
// constants, not a temporary, which would be gone by the time the read runs.
template <typename T> Read reading(const SettingKey<T>& key)
{
    return [&key](const KeyValueStore& store) { return QVariant::fromValue(settings::read(store, key)); };
}

// Unlike reading(), a missing value stays missing here: no default of the key takes its place.
template <typename T> Read finding(const SettingKey<T>& key)
{
    return [&key](const KeyValueStore& store) { return variantOf(settings::find(store, key)); };
}

// The check yields no value, only an exception on a wrong type. The invalid QVariant stands for
// "passed", so a passing row expects QVariant() and false.
template <typename T> Read checkingType(const RetiredSettingKey<T>& key)
{
    return [&key](const KeyValueStore& store) {
        settings::checkType(store, key);
        return QVariant();
    };
}

// Leaves the new store empty, which is the state the rows about missing values need.
const Fill nothing = [](KeyValueStore&) {};
} // namespace

// Each row pairs a fill with a read. The fill runs on one store, which is then closed, and the
// read runs on a second store opened on the same file, so a row passes only when the value made it
// to disk. All rows share the temporary folder but not a file in it.
class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;

private slots:
    void readsWhatTheStoreHolds_data()
    {
        QTest::addColumn<Fill>("stored");
        QTest::addColumn<Read>("read");
        QTest::addColumn<QVariant>("expected"); // invalid: none
        QTest::addColumn<bool>("typeError");

        // Missing values.
        QTest::newRow("a missing flag is its default")
            << nothing << reading(settings::desktopLyrics) << QVariant(true) << false;
        QTest::newRow("a missing integer is its default")
            << nothing << reading(settings::listDensity) << QVariant::fromValue(qint64(1)) << false;
        QTest::newRow("a missing real is its default")
            << nothing << reading(settings::coverSize) << QVariant(52.0) << false;
        QTest::newRow("a missing text is its default")
            << nothing << reading(label) << QVariant(u"none"_s) << false;
        QTest::newRow("find tells a missing value")
            << nothing << finding(settings::pendingLikes) << QVariant() << false;
        QTest::newRow("a missing retired value passes")
            << nothing << checkingType(settings::bgDim) << QVariant() << false;

        // Values an earlier build stored under their names.
        QTest::newRow("a stored flag") << Fill([](KeyValueStore& s) { s.setBool(u"desktopLyrics"_s, false); })
                                       << reading(settings::desktopLyrics) << QVariant(false) << false;
        // The value goes in as text and comes out as bytes: the expected variant holds the UTF-8
        // of the stored string, in which each Cyrillic letter takes two bytes.
        QTest::newRow("a stored text read as its UTF-8")
            << Fill([](KeyValueStore& s) { s.setString(u"sonvira.player.v3"_s, u"{\"t\":\"ёж\"}"_s); })
            << finding(settings::olderPlayerState) << QVariant(u"{\"t\":\"ёж\"}"_s.toUtf8()) << false;
        QTest::newRow("a retired value of its type passes")
            << Fill([](KeyValueStore& s) { s.setDouble(u"bgDim"_s, 0.5); }) << checkingType(settings::bgDim)
            << QVariant() << false;

        // Values of another type; numbers are not converted either.
        QTest::newRow("text under a flag")
            << Fill([](KeyValueStore& s) { s.setString(u"desktopLyrics"_s, u"no"_s); })
            << reading(settings::desktopLyrics) << QVariant() << true;
        // 20 would fit a real exactly and the read is still refused. In the rows that expect a
        // type error the third column is not compared, so it stays an invalid QVariant.
        QTest::newRow("an integer under a real")
            << Fill([](KeyValueStore& s) { s.setInt(u"uiRadius"_s, 20); }) << reading(settings::uiRadius)
            << QVariant() << true;
        QTest::newRow("a real under an integer")
            << Fill([](KeyValueStore& s) { s.setDouble(u"listDensity"_s, 2.0); })
            << reading(settings::listDensity) << QVariant() << true;
        // A wrong type makes find throw as well; an empty result is kept for a value that is
        // missing, so the two cases stay apart.
        QTest::newRow("find of a flag under a text")
            << Fill([](KeyValueStore& s) { s.setBool(u"pendingLikesUser"_s, true); })
            << finding(settings::pendingLikesUser) << QVariant() << true;
        QTest::newRow("a retired value of another type")
            << Fill([](KeyValueStore& s) { s.setBool(u"themeId"_s, true); })
            << checkingType(settings::themeId) << QVariant() << true;

        // Written through the declarations and read back after a reopen, also by name and type as the
        // earlier builds read them.
        QTest::newRow("a written flag")
            << Fill([](KeyValueStore& s) { settings::write(s, settings::showCovers, false); })
            << Read([](const KeyValueStore& s) { return variantOf(s.getBool(u"showCovers"_s)); })
            << QVariant(false) << false;
        // Read back by the literal name and as an integer, so a changed name or type in the
        // declaration fails here, which a read through the same declaration would not notice.
        QTest::newRow("a written integer")
            << Fill([](KeyValueStore& s) { settings::write(s, settings::coverShape, 2); })
            << Read([](const KeyValueStore& s) { return variantOf(s.getInt(u"coverShape"_s)); })
            << QVariant::fromValue(qint64(2)) << false;
        QTest::newRow("a written real")
            << Fill([](KeyValueStore& s) { settings::write(s, settings::accentOpacity, 0.2); })
            << reading(settings::accentOpacity) << QVariant(0.2) << false;
        QTest::newRow("a written text") << Fill([](KeyValueStore& s) {
            settings::write(s, settings::authOrigin, u"http://сервер:8080"_s);
        }) << Read([](const KeyValueStore& s) { return variantOf(s.getString(u"sonvira.auth.origin"_s)); })
                                        << QVariant(u"http://сервер:8080"_s) << false;
        // The write and the removal happen in the same fill, before the store closes, so the
        // reopened file must show neither the text nor an empty one in its place.
        QTest::newRow("a removed text") << Fill([](KeyValueStore& s) {
            settings::write(s, settings::authCookie, u"sid=1"_s);
            settings::remove(s, settings::authCookie);
        }) << finding(settings::authCookie)
                                        << QVariant() << false;
    }
    void readsWhatTheStoreHolds()
    {
        QFETCH(Fill, stored);
        QFETCH(Read, read);
        QFETCH(QVariant, expected);
        QFETCH(bool, typeError);

        // The row's name becomes the file name. With a file shared by all rows, values stored by
        // earlier rows would show up in those that expect none.
        const QString path = _dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".sqlite"_s);
        {
            // The inner scope ends the writer before the second store opens the file, so the two
            // are not open side by side.
            KeyValueStore writer(path);
            QVERIFY(QCoro::waitFor(writer.ready()));
            stored(writer);
        } // committed on destruction
        KeyValueStore store(path);
        QVERIFY(QCoro::waitFor(store.ready()));
        // Both outcomes are checked: a read that returns must belong to a row without a type
        // error, and a TypeError must belong to a row that expects one.
        try {
            const QVariant value = read(store);
            // Tested before the comparison, so a wrongly accepted value fails with this message
            // and not with a puzzling mismatch.
            QVERIFY2(!typeError, "a value of another type was read");
            QCOMPARE(value, expected);
        } catch (const KeyValueStore::TypeError&) {
            QVERIFY2(typeError, "a value of the declared type was refused");
        }
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
