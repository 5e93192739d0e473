#include "platform/DeepLink.h"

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

std::optional<QString> trackId(const QUrl& link)
{
    if (!link.isValid())
        return std::nullopt;
    QStringList segments = link.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // In "sonvira://t/<id>" the "t" is the host, which is not looked at.
    if (link.scheme() == kScheme)
        segments.prepend(QStringLiteral("t"));
    if (segments.size() != 2 || segments[0] != QLatin1StringView("t"))
        return std::nullopt;
    return segments[1];
}

} // namespace DeepLink
