#pragma once

#include <QString>

#include <optional>

// Hands a verified update package to the system for installation: on this desktop, the system's
// default handler for the file's type. Tests put in one that records what would be opened.
class PackageInstaller
{
public:
    virtual ~PackageInstaller() = default;
    // Empty when the handler took the file, else its message.
    virtual std::optional<QString> open(const QString& path) = 0;
};
