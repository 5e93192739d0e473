/*
 * Hands the path to the desktop as a file URL; success means the request was accepted, not that
 * anything was installed.
 */
#include "service/SystemPackageInstaller.h"

#include <QDesktopServices>
#include <QUrl>

std::optional<QString> SystemPackageInstaller::open(const QString& path)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return std::nullopt;
    return QStringLiteral("система не открыла файл обновления");
}
