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
    // Sign-in and code attempts a minute from one client address; 0: no limit. Every client of this
    // service is on loopback, so this is a limit on the whole service and sits above the per-account one.
    int attemptsPerAddress = 60;
    int audioRateKbps = 0; // audio bodies are sent no faster than this; 0: as fast as the connection takes
    UpdateSettings update;
};

// Reads the command line. Returns nullopt after printing the usage (--help) or an error.
std::optional<Options> parseOptions(int argc, char** argv, int& exitCode);

} // namespace devservice
