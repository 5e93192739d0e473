#include "core/BuildInfo.h"

namespace buildInfo {

QString versionName()
{
    return QStringLiteral(SONVIRA_VERSION_NAME);
}

int buildNumber()
{
    return buildNumberFrom(QStringLiteral(SONVIRA_BUILD_NUMBER));
}

QString developerUrl()
{
    return QStringLiteral(SONVIRA_DEVELOPER_URL);
}

int buildNumberFrom(const QString& text)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return ok ? number : 0;
}

} // namespace buildInfo
