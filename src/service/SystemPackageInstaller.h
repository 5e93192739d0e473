#pragma once

#include "service/PackageInstaller.h"

// Opens the package with the desktop's handler for its type (xdg-open on Linux): a ".deb" goes to the
// software centre, which shows it and installs it once the listener agrees.
class SystemPackageInstaller : public PackageInstaller
{
public:
    std::optional<QString> open(const QString& path) override;
};
