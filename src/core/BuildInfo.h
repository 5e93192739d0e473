#pragma once

#include <QString>

// What the build says about itself (CMake: the project's version, SONVIRA_BUILD_NUMBER and
// SONVIRA_DEVELOPER_URL).
namespace buildInfo {

QString versionName();
// The build number as the build gives it, read by buildNumberFrom.
int buildNumber();
// The developer's page opened from the settings screen.
QString developerUrl();

// A build number text read as a decimal integer; 0 when it is not one.
int buildNumberFrom(const QString& text);

} // namespace buildInfo
