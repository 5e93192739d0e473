/*
 * Checks how the app claims its link scheme: the text of the Windows registry file, the text of
 * the Linux desktop entry, and when that entry is written or removed. The desktop tests point the
 * XDG variables at temporary folders, so the real user's files are neither read nor changed. Those
 * variables hold for the whole process, so each such test sets the ones it needs before calling
 * the registration.
 */
#include "platform/UrlSchemeRegistration.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestUrlScheme : public QObject
{
    Q_OBJECT

private slots:
    void theRegistryFileHasEightCrLfLines()
    {
        const QByteArray file =
            UrlSchemeRegistration::windowsRegistryFile(uR"(C:\Program Files\Sonvira\sonvira.exe)"_s);
        const QList<QByteArray> lines = file.split('\n');
        QCOMPARE(lines.size(), 9); // eight lines, each ended by CR LF
        QVERIFY(lines.last().isEmpty());
        // The ninth piece is the empty rest after the last line feed, so the loop stops at eight.
        for (int i = 0; i < 8; ++i)
            QVERIFY2(lines[i].endsWith('\r'), lines[i].constData());
        QCOMPARE(lines[0], QByteArray("Windows Registry Editor Version 5.00\r"));
        QCOMPARE(lines[1], QByteArray("\r"));
        QCOMPARE(lines[2], QByteArray("[HKEY_CURRENT_USER\\Software\\Classes\\sonvira]\r"));
        QCOMPARE(lines[3], QByteArray("@=\"URL:sonvira Protocol\"\r"));
        QCOMPARE(lines[4], QByteArray("\"URL Protocol\"=\"\"\r"));
        QCOMPARE(lines[6],
                 QByteArray("[HKEY_CURRENT_USER\\Software\\Classes\\sonvira\\shell\\open\\command]\r"));
        // Spelled without a raw string literal: moc skips the next slot after one that spans lines.
        QCOMPARE(lines[7],
                 QByteArray("@=\"\\\"C:\\\\Program Files\\\\Sonvira\\\\sonvira.exe\\\" \\\"%1\\\"\"\r"));
    }

    void theDesktopEntryQuotesThePath()
    {
        const QByteArray entry = UrlSchemeRegistration::desktopEntry(u"/opt/my \"odd\" $dir/sonvira"_s);
        // Inside the quoted path the quotes and the dollar sign get a backslash, as the desktop
        // entry format asks. The %u stays outside the quotes, where the launcher puts the link.
        QVERIFY(entry.contains("Exec=\"/opt/my \\\"odd\\\" \\$dir/sonvira\" %u\n"));
        QVERIFY(entry.contains("MimeType=x-scheme-handler/sonvira;\n"));
    }

    void theDesktopEntryIsInstalledForTheUser()
    {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        // Nothing installed, whatever this machine has in /usr/share.
        qputenv("XDG_DATA_DIRS", home.filePath(u"system"_s).toUtf8());
        // With an empty PATH no helper program is found, so the test does not touch the desktop's
        // own defaults.
        qputenv("PATH", ""); // no xdg-mime: the entry alone
        UrlSchemeRegistration::registerDesktopHandler(u"/usr/bin/sonvira"_s);
        QFile entry(QDir(home.path()).filePath(u"applications/sonvira.desktop"_s));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QCOMPARE(entry.readAll(), UrlSchemeRegistration::desktopEntry(u"/usr/bin/sonvira"_s));
    }

    // Each case starts with an entry left by an earlier run of a build that was not installed.
    void anInstalledEntryTakesOverTheScheme_data()
    {
        QTest::addColumn<QString>("folder"); // "system" (XDG_DATA_DIRS) or "home" (XDG_DATA_HOME)
        QTest::addColumn<QByteArray>("installed");
        QTest::addColumn<bool>("registers");

        const QByteArray head = "[Desktop Entry]\nType=Application\nName=Sonvira\nExec=sonvira %U\n";
        QTest::newRow("nothing installed") << u"system"_s << QByteArray() << true;
        QTest::newRow("installed system-wide")
            << u"system"_s << head + "MimeType=audio/flac;x-scheme-handler/sonvira;\n"
            << false;
        // The list has no closing semicolon here, and the entry must be recognised all the same.
        QTest::newRow("installed for the user") << u"home"_s << head + "MimeType=x-scheme-handler/sonvira\n"
                                                << false;
        QTest::newRow("an entry for other types") << u"system"_s << head + "MimeType=audio/flac;\n" << true;
        // The type has to match as a whole; a search for the bare text would also find it inside
        // sonvira2.
        QTest::newRow("a longer scheme name") << u"system"_s << head + "MimeType=x-scheme-handler/sonvira2;\n"
                                              << true;
        // Only the MimeType of the main group counts, not one under an action.
        QTest::newRow("the scheme in an action group")
            << u"system"_s << head + "\n[Desktop Action x]\nMimeType=x-scheme-handler/sonvira;\n"
            << true;
    }

    void anInstalledEntryTakesOverTheScheme()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, installed);
        QFETCH(bool, registers);

        QTemporaryDir root;
        const QDir home(root.filePath(u"home"_s)), system(root.filePath(u"system"_s));
        QVERIFY(QDir().mkpath(home.filePath(u"applications"_s)) &&
                QDir().mkpath(system.filePath(u"applications"_s)));
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        qputenv("XDG_DATA_DIRS", system.path().toUtf8());
        qputenv("PATH", "");
        // This is the file registerDesktopHandler() writes itself. The installed entry has another
        // name, so both can lie in the same folder.
        QFile own(home.filePath(u"applications/sonvira.desktop"_s));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write(UrlSchemeRegistration::desktopEntry(u"/old/build/sonvira"_s));
        own.close();
        if (!installed.isEmpty()) {
            QFile entry(QDir(root.filePath(folder)).filePath(u"applications/org.sonvira.Sonvira.desktop"_s));
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write(installed);
        }

        // The old entry from own names the scheme too, yet the rows that register expect false
        // here: the app's own file does not count as an installed one.
        QCOMPARE(UrlSchemeRegistration::installedEntryHandlesScheme(), !registers);
        UrlSchemeRegistration::registerDesktopHandler(u"/new/build/sonvira"_s);
        if (registers) {
            // The old build's path must be gone, so the entry is compared as a whole with one for
            // the new path.
            QVERIFY(own.open(QIODevice::ReadOnly));
            QCOMPARE(own.readAll(), UrlSchemeRegistration::desktopEntry(u"/new/build/sonvira"_s));
        } else {
            // Entries in the user's folder come before the system ones, so skipping the write is
            // not enough; the old file has to be removed.
            QVERIFY2(!own.exists(), "the stale entry would shadow the installed one");
        }
    }
};

QTEST_GUILESS_MAIN(TestUrlScheme)
#include "tst_urlscheme.moc"
