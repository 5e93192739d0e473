#pragma once

#include "Updates.h"

#include <chrono>
#include <optional>
#include <string>

namespace devservice {

struct Options
{
    int port = 0;
    std::string dataDir;
    bool devMail = false;
    bool devClock = false;
    std::chrono::seconds codeLifetime{600};
    std::chrono::milliseconds importStep{2000};
    UpdateSettings update;
};

// Reads the command line. Returns nullopt after printing the usage (--help) or an error.
std::optional<Options> parseOptions(int argc, char** argv, int& exitCode);

} // namespace devservice
