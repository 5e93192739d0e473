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
        const QByteArray file = UrlSchemeRegistration::windowsRegistryFile(uR"(C:\Program Files\Sonvira\sonvira.exe)"_s);
        const QList<QByteArray> lines = file.split('\n');
        QCOMPARE(lines.size(), 9); // eight lines, each ended by CR LF
        QVERIFY(lines.last().isEmpty());
        for (int i = 0; i < 8; ++i)
            QVERIFY2(lines[i].endsWith('\r'), lines[i].constData());
        QCOMPARE(lines[0], QByteArray("Windows Registry Editor Version 5.00\r"));
        QCOMPARE(lines[1], QByteArray("\r"));
        QCOMPARE(lines[2], QByteArray("[HKEY_CURRENT_USER\\Software\\Classes\\sonvira]\r"));
        QCOMPARE(lines[3], QByteArray("@=\"URL:sonvira Protocol\"\r"));
        QCOMPARE(lines[4], QByteArray("\"URL Protocol\"=\"\"\r"));
        QCOMPARE(lines[6], QByteArray("[HKEY_CURRENT_USER\\Software\\Classes\\sonvira\\shell\\open\\command]\r"));
        QCOMPARE(lines[7], QByteArray(R"(@="\"C:\\Program Files\\Sonvira\\sonvira.exe\" \"%1\""
)").trimmed() + "\r");
    }

    void theDesktopEntryQuotesThePath()
    {
        const QByteArray entry = UrlSchemeRegistration::desktopEntry(u"/opt/my \"odd\" $dir/sonvira"_s);
        QVERIFY(entry.contains("Exec=\"/opt/my \\\"odd\\\" \\$dir/sonvira\" %u\n"));
        QVERIFY(entry.contains("MimeType=x-scheme-handler/sonvira;\n"));
    }

    void theDesktopEntryIsInstalledForTheUser()
    {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        qputenv("PATH", ""); // no xdg-mime: the entry alone
        UrlSchemeRegistration::registerDesktopHandler(u"/usr/bin/sonvira"_s);
        QFile entry(QDir(home.path()).filePath(u"applications/sonvira.desktop"_s));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QCOMPARE(entry.readAll(), UrlSchemeRegistration::desktopEntry(u"/usr/bin/sonvira"_s));
    }
};

QTEST_GUILESS_MAIN(TestUrlScheme)
#include "tst_urlscheme.moc"
