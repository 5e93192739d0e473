/*
 * Returns the values compiled into this build and turns the build number's text into an int.
 */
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
    return QStringLiteral(SONVIRA_PROJECT_URL);
}

QString packagePlatform()
{
    return QStringLiteral("linux");
}

QString packageSuffix()
{
    return QStringLiteral("deb");
}

QString onThisDevice()
{
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return QStringLiteral("на телефоне");
#else
    return QStringLiteral("на компьютере");
#endif
}

int buildNumberFrom(const QString& text)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    // toInt clears ok for text that is not an integer and for one beyond int's range, so "12a"
    // gives 0.
    return ok ? number : 0;
}

} // namespace buildInfo
