/*
 * Picks links and files out of the command line, and packs file addresses into one line of text
 * and back. launchFiles gives addresses in the form filesMessage joins; filesOf can split at
 * spaces because a fully encoded address holds none.
 */
#include "platform/DeepLink.h"

#include <QFileInfo>

namespace DeepLink {

std::optional<QString> lastLaunchLink(const QStringList& arguments)
{
    std::optional<QString> last;
    for (const QString& arg : arguments) {
        if (arg.startsWith(kScheme + QLatin1StringView("://")))
            last = arg;
    }
    return last;
}

QStringList launchFiles(const QStringList& arguments)
{
    QStringList files;
    for (const QString& arg : arguments.mid(1)) {
        if (arg.isEmpty() || arg.startsWith(QLatin1Char('-')) ||
            arg.startsWith(kScheme + QLatin1StringView("://")))
            continue;
        const QUrl given(arg);
        // An argument that is not a file address is taken as a path and made absolute here,
        // against this process's working directory, which the receiver of a message need not
        // share.
        const QString path = given.isLocalFile() ? given.toLocalFile() : QFileInfo(arg).absoluteFilePath();
        files.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    }
    return files;
}

QString filesMessage(const QStringList& fileUrls)
{
    QStringList parts;
    for (const QString& url : fileUrls)
        parts.append(QUrl(url).toString(QUrl::FullyEncoded)); // no spaces left inside a part
    return parts.join(QLatin1Char(' '));
}

QStringList filesOf(const QString& message)
{
    QStringList paths;
    for (const QString& part : message.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QUrl url = QUrl::fromEncoded(part.toUtf8(), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}

std::optional<QString> trackId(const QUrl& link)
{
    if (!link.isValid())
        return std::nullopt;
    QStringList segments = link.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // In "sonvira://t/<id>" the "t" is the host, which is not looked at.
    if (link.scheme() == kScheme)
        segments.prepend(QStringLiteral("t"));
    // Exactly two segments are needed: the path /t/abc gives "abc", while /t/abc/x and /t name no
    // track.
    if (segments.size() != 2 || segments[0] != QLatin1StringView("t"))
        return std::nullopt;
    return segments[1];
}

} // namespace DeepLink
