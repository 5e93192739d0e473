#pragma once

#include <QByteArray>
#include <QString>

// Registers the program as the handler of "sonvira://" links for the current user.
namespace UrlSchemeRegistration {

// The registry file that makes `executablePath` the handler on Windows (CR LF line ends).
QByteArray windowsRegistryFile(const QString& executablePath);

// Writes the registry file to "<TEMP>\sonvira_protocol.reg" and imports it with "reg import",
// waiting for the tool. Silently does nothing where TEMP or the tool is missing (as on Linux).
void registerWindowsProtocol(const QString& executablePath);

// A freedesktop entry whose Exec runs `executablePath` with the link.
QByteArray desktopEntry(const QString& executablePath);

// Whether a desktop entry other than the one registerDesktopHandler writes (one installed with the
// program, system-wide or in the user's data folder) lists x-scheme-handler/sonvira.
bool installedEntryHandlesScheme();

// On Linux: installs the desktop entry for the current user and makes it the default handler of
// x-scheme-handler/sonvira. Does nothing when the entry is already current. Where an installed entry
// handles the scheme, nothing is registered and an entry left by an earlier run of a build that was
// not installed is removed, so that it cannot shadow the installed one.
void registerDesktopHandler(const QString& executablePath);

} // namespace UrlSchemeRegistration
