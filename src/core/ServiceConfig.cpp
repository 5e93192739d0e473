/*
 * Reads service settings from the environment first and falls back to values fixed at build time.
 */
#include "core/ServiceConfig.h"

namespace ServiceConfig {

QString defaultBaseUrl()
{
    QString url = qEnvironmentVariable("SONVIRA_BASE_URL");
    if (url.isEmpty())
        url = QStringLiteral(SONVIRA_DEFAULT_BASE_URL);
    // "host//" becomes "host", ready for paths that start with a slash.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString updatePublicKey()
{
    const QString key = qEnvironmentVariable("SONVIRA_UPDATE_PUBLIC_KEY").trimmed();
    return key.isEmpty() ? QStringLiteral(SONVIRA_UPDATE_PUBLIC_KEY) : key;
}

bool unsignedUpdatesRefused()
{
    return SONVIRA_REQUIRE_SIGNED_UPDATES;
}

} // namespace ServiceConfig
