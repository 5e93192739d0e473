#pragma once

#include "service/PackageInstaller.h"

// Opens the package with the system's default handler for its type.
class SystemPackageInstaller : public PackageInstaller
{
public:
    std::optional<QString> open(const QString& path) override;
};
