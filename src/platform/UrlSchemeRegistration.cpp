#include "platform/UrlSchemeRegistration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace UrlSchemeRegistration {

QByteArray windowsRegistryFile(const QString& executablePath)
{
    QString path = executablePath;
    path.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    const QStringList lines{
        QStringLiteral("Windows Registry Editor Version 5.00"),
        QString(),
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\Classes\\sonvira]"),
        QStringLiteral("@=\"URL:sonvira Protocol\""),
        QStringLiteral("\"URL Protocol\"=\"\""),
        QString(),
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\Classes\\sonvira\\shell\\open\\command]"),
        QStringLiteral("@=\"\\\"") + path + QStringLiteral("\\\" \\\"%1\\\"\""),
    };
    QByteArray out;
    for (const QString& line : lines)
        out += line.toUtf8() + "\r\n";
    return out;
}

void registerWindowsProtocol(const QString& executablePath)
{
    const QString temp = qEnvironmentVariable("TEMP");
    if (temp.isEmpty())
        return;
    const QString file = temp + QStringLiteral("\\sonvira_protocol.reg");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    out.write(windowsRegistryFile(executablePath));
    out.close();
    if (QStandardPaths::findExecutable(QStringLiteral("reg")).isEmpty())
        return;
    // Not waited for: the import must not hold up the window.
    QProcess::startDetached(QStringLiteral("reg"), {QStringLiteral("import"), file});
}

namespace {
// Quotes an argument of a desktop entry's Exec key.
QString quoteExecArgument(QString arg)
{
    for (const QChar c : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')})
        arg.replace(c, QString(QLatin1Char('\\')) + c);
    arg.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + arg + QLatin1Char('"');
}
} // namespace

QByteArray desktopEntry(const QString& executablePath)
{
    return QByteArray("[Desktop Entry]\n"
                      "Type=Application\n"
                      "Name=Sonvira\n"
                      "Comment=Music player\n"
                      "Exec=") +
           quoteExecArgument(executablePath).toUtf8() +
           " %u\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "Categories=AudioVideo;Audio;Player;\n"
           "MimeType=x-scheme-handler/sonvira;\n";
}

void registerDesktopHandler(const QString& executablePath)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return;
    const QString path = QDir(dir).filePath(QStringLiteral("sonvira.desktop"));
    const QByteArray entry = desktopEntry(executablePath);
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == entry)
        return;
    current.close();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(entry) != entry.size() || !out.commit())
        return;
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        QProcess::startDetached(QStringLiteral("xdg-mime"),
                                {QStringLiteral("default"), QStringLiteral("sonvira.desktop"),
                                 QStringLiteral("x-scheme-handler/sonvira")});
}

} // namespace UrlSchemeRegistration
