#include "core/ServiceConfig.h"

namespace ServiceConfig {

QString defaultBaseUrl()
{
    QString url = qEnvironmentVariable("SONVIRA_BASE_URL");
    if (url.isEmpty())
        url = QStringLiteral(SONVIRA_DEFAULT_BASE_URL);
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace ServiceConfig
