/*
 * Makes the system open sonvira links with this executable. On Windows a registry file is written
 * and imported; on a freedesktop system a desktop entry is written to the user's applications
 * folder and set as the default, unless another entry there or in the system folders already takes
 * the scheme. Failures end the attempt silently, as nothing is returned to the caller.
 */
#include "platform/UrlSchemeRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace UrlSchemeRegistration {

QByteArray windowsRegistryFile(const QString& executablePath)
{
    QString path = executablePath;
    // A .reg string needs each backslash doubled: C:\Apps\player.exe is written as
    // C:\\Apps\\player.exe. The quotes put around it below keep a path with spaces in one piece,
    // and "%1" receives the link.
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
    // Closed before the import starts, so that the whole text is on disk. The file is left behind
    // because the detached process reads it after this function has returned.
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
    // The backslash must come first; later it would double the backslashes added for the other
    // characters.
    for (const QChar c : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')})
        arg.replace(c, QString(QLatin1Char('\\')) + c);
    // A percent sign starts a field code in Exec, so a folder named "100%" is written as "100%%".
    arg.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + arg + QLatin1Char('"');
}

const QString kOwnEntryName = QStringLiteral("sonvira.desktop");
constexpr QByteArrayView kSchemeType = "x-scheme-handler/sonvira";

// Empty when the system names no such folder; registerDesktopHandler() then gives up.
QString ownEntryPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    return dir.isEmpty() ? QString() : QDir(dir).filePath(kOwnEntryName);
}

// Whether the entry's main group lists the scheme among its MimeType values.
bool entryHandlesScheme(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Other groups, such as those for actions, may have keys of the same name, so only lines under
    // the main heading count.
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
        } else if (inMainGroup && line.startsWith("MimeType=")) {
            // sizeof counts the closing NUL, hence the 1: 10 - 1 leaves the 9 characters of the
            // key. A trailing semicolon yields an empty last item, which matches nothing.
            const QList<QByteArray> types = line.mid(qsizetype(sizeof("MimeType=") - 1)).split(';');
            return std::any_of(types.cbegin(), types.cend(),
                               [](const QByteArray& type) { return type.trimmed() == kSchemeType; });
        }
    }
    return false;
}
} // namespace

// The "%u" stands outside the quoted path, so it remains a field code and is replaced by the link.
// NoDisplay keeps the entry out of the menus.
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

bool installedEntryHandlesScheme()
{
    const QString own = ownEntryPath();
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QFileInfoList entries = QDir(dir).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QFileInfo& entry : entries) {
            // Our own entry is passed over; otherwise it would count as an installed one and
            // registerDesktopHandler() would delete it on the next run.
            if (entry.absoluteFilePath() != own && entryHandlesScheme(entry.absoluteFilePath()))
                return true;
        }
    }
    return false;
}

void registerDesktopHandler(const QString& executablePath)
{
    const QString path = ownEntryPath();
    if (path.isEmpty())
        return;
    // An entry from elsewhere takes precedence, and one written by an earlier run is removed so
    // the two do not compete.
    if (installedEntryHandlesScheme()) {
        QFile::remove(path);
        return;
    }
    if (!QDir().mkpath(QFileInfo(path).path()))
        return;
    const QByteArray entry = desktopEntry(executablePath);
    QFile current(path);
    // An identical entry means there is nothing to do, and xdg-mime is not started again. A moved
    // executable changes the Exec line and so leads to a rewrite.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == entry)
        return;
    current.close();
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves the old entry whole.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(entry) != entry.size() || !out.commit())
        return;
    // Reached only after a new entry was stored, because the default refers to it by file name;
    // without the tool the entry still stands.
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        QProcess::startDetached(QStringLiteral("xdg-mime"),
                                {QStringLiteral("default"), QStringLiteral("sonvira.desktop"),
                                 QStringLiteral("x-scheme-handler/sonvira")});
}

} // namespace UrlSchemeRegistration
