/*
 * Checks which folder PicturePicker::startFolder() returns, using a temporary folder as the home.
 * Each row writes its own user-dirs.dirs and folders there, asks, and removes the folders again.
 */
#include "platform/PicturePicker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The picture pickers open in the listener's Pictures folder, else at home.
class TestPicturePicker : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        qputenv("HOME", QFile::encodeName(_home.path()));
        // The desktop's folder settings are looked up under this path, so without it a value set
        // on the machine would lead the test to the real file.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(_home.filePath(u".config"_s)));
        QVERIFY(QDir().mkpath(_home.filePath(u".config"_s)));
    }

    void theStartFolder_data()
    {
        QTest::addColumn<QString>("userDirs"); // the desktop's user-dirs.dirs; empty: none
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no Pictures folder") << QString() << QStringList() << QString();
        QTest::newRow("the usual Pictures folder")
            << QString() << QStringList{u"Pictures"_s} << u"Pictures"_s;
        QTest::newRow("the desktop names another")
            << u"XDG_PICTURES_DIR=\"$HOME/Изображения\"\n"_s << QStringList{u"Pictures"_s, u"Изображения"_s}
            << u"Изображения"_s;
        // Pictures exists here but is not tried: once the desktop names a folder that is missing,
        // the answer is the home folder, which an empty expected stands for.
        QTest::newRow("the named one is missing")
            << u"XDG_PICTURES_DIR=\"$HOME/Изображения\"\n"_s << QStringList{u"Pictures"_s} << QString();
    }
    void theStartFolder()
    {
        QFETCH(QString, userDirs);
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        const QString dirsFile = _home.filePath(u".config/user-dirs.dirs"_s);
        // The home is shared by the rows, so a file left by the row before would decide this one.
        QFile::remove(dirsFile);
        if (!userDirs.isEmpty()) {
            QFile file(dirsFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(userDirs.toUtf8());
        }
        for (const QString& folder : folders)
            QVERIFY(QDir(_home.path()).mkpath(folder));

        QCOMPARE(PicturePicker::startFolder(), expected.isEmpty() ? _home.path() : _home.filePath(expected));

        for (const QString& folder : folders)
            QVERIFY(QDir(_home.filePath(folder)).removeRecursively());
    }
};

QTEST_GUILESS_MAIN(TestPicturePicker)
#include "tst_picturepicker.moc"
