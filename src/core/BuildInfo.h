#pragma once

#include <QString>

// What the build says about itself (CMake: the project's version, SONVIRA_BUILD_NUMBER and
// SONVIRA_PROJECT_URL).
namespace buildInfo {

QString versionName();
// The build number as the build gives it, read by buildNumberFrom.
int buildNumber();
// The project's page, the about card's developer row.
QString developerUrl();

// The platform this build names when it asks for an update ("linux"), and the type of package it
// installs from ("deb": the Debian package its own packaging makes).
QString packagePlatform();
QString packageSuffix();

// Where the listener's own music is, as the screens say it: "на компьютере" on a desktop,
// "на телефоне" on a phone.
QString onThisDevice();

// A build number text read as a decimal integer; 0 when it is not one.
int buildNumberFrom(const QString& text);

} // namespace buildInfo
