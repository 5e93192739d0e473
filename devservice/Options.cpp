/*
 * Turns the command line into an Options value. Defaults are filled in first, then one pass from
 * left to right overwrites them, so a repeated option keeps its last value. Numbers go through one
 * strict parser, and each branch adds its own range check before storing the result. An empty
 * result means the program should not go on: exitCode is 0 after the usage text and 2 after an
 * error, whose message goes to stderr.
 */
#include "Options.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace devservice {

namespace {
// This is a printf format as well as a text: its single %d takes the default port. A literal
// percent sign added here would have to be written twice.
const char* const kUsage = R"(Usage: sonvira-devservice [options]
The local music service: the app's whole wire protocol on 127.0.0.1.

  --port N              port to listen on (default %d; 0 picks a free one and prints it)
  --data DIR            where the database lives (default $XDG_DATA_HOME/sonvira-devservice)
  --dev-mail            log e-mailed codes and answer GET /dev/last-code?email=
  --dev-clock           answer POST /dev/clock {"advance_ms": N} by moving the clock forward
  --code-ttl SECONDS    how long an e-mailed code stays valid (default 600)
  --import-step-ms MS   length of one stage of an import job (default 2000)
  --attempts-per-address N
                        sign-in and code attempts a minute from one address (default 60; 0: no
                        limit); each account has 10 failed ones a minute from each address
  --audio-rate-kbps N   send audio no faster than N kilobits a second (default: unlimited)
  --update-version NAME version name the update check offers
  --update-code N       version code the update check offers (default 0)
  --update-notes TEXT   release notes of the update
  --update-mandatory    the update cannot be declined
  --update-file PATH    the package offered to a check that names no platform (the phone's); its
                        size, SHA-256 and signature (the key in the data folder) are sent with the offer
  --update-file-for PLATFORM PATH
                        the package offered to a check naming PLATFORM (GET /api/update?platform=
                        linux: a Debian package), in place of the one above
  --help                this text
)";

// A variable that is set but empty counts as unset, since it would otherwise give a path starting
// at the root. With HOME=/home/u and no XDG_DATA_HOME the result is
// /home/u/.local/share/sonvira-devservice. The last resort is relative, so it depends on the
// working directory.
std::string defaultDataDir()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/sonvira-devservice";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/sonvira-devservice";
    return "sonvira-devservice-data";
}

// Accepts a decimal number only if it fills the whole text: "80" passes, while "80x" fails because
// parsing stops before the x. Leading spaces, a plus sign and values too large for long long fail
// too. After "80x" the output already holds 80, so use it only when the result is true.
bool toInteger(std::string_view text, long long& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}
} // namespace

std::optional<Options> parseOptions(int argc, char** argv, int& exitCode)
{
    Options options;
    options.port = SONVIRA_DEVSERVICE_PORT;
    options.dataDir = defaultDataDir();
    exitCode = 0;
    // Returning an empty optional lets a branch report the error and leave the parser in one
    // statement.
    const auto fail = [&](const std::string& message) -> std::optional<Options> {
        std::fprintf(stderr, "sonvira-devservice: %s (see --help)\n", message.c_str());
        exitCode = 2;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // At the end of the line it gives nullptr and leaves i alone. Whatever follows is taken,
        // dashes or not: "--data --dev-mail" sets the directory to "--dev-mail".
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long long number = 0;
        // exitCode is still 0 here, which tells the caller this is no error. Arguments are handled
        // in order, so a bad option before --help is reported instead of the usage.
        if (arg == "--help") {
            std::printf(kUsage, SONVIRA_DEVSERVICE_PORT);
            return std::nullopt;
        } else if (arg == "--dev-mail") {
            options.devMail = true;
        } else if (arg == "--dev-clock") {
            options.devClock = true;
        } else if (arg == "--update-mandatory") {
            options.update.mandatory = true;
        } else if (arg == "--port") {
            const char* v = value();
            // The tests run left to right, so a missing value is caught before toInteger would
            // build a string_view from a null pointer. Zero is a valid port here, and the upper
            // limit also keeps the cast to int exact.
            if (!v || !toInteger(v, number) || number < 0 || number > 65535)
                return fail("--port needs a port number");
            options.port = static_cast<int>(number);
        } else if (arg == "--data") {
            const char* v = value();
            if (!v || !*v)
                return fail("--data needs a directory");
            options.dataDir = v;
        } else if (arg == "--code-ttl") {
            const char* v = value();
            if (!v || !toInteger(v, number) || number < 1)
                return fail("--code-ttl needs a number of seconds");
            options.codeLifetime = std::chrono::seconds(number);
        } else if (arg == "--import-step-ms") {
            const char* v = value();
            if (!v || !toInteger(v, number) || number < 1)
                return fail("--import-step-ms needs a number of milliseconds");
            options.importStep = std::chrono::milliseconds(number);
        } else if (arg == "--attempts-per-address") {
            const char* v = value();
            // Zero is let through because it means no limit, unlike the audio rate below, which
            // starts at 1 and expresses "unlimited" by leaving the option out.
            if (!v || !toInteger(v, number) || number < 0 || number > 1000000)
                return fail("--attempts-per-address needs a number of attempts");
            options.attemptsPerAddress = static_cast<int>(number);
        } else if (arg == "--audio-rate-kbps") {
            const char* v = value();
            if (!v || !toInteger(v, number) || number < 1 || number > 1'000'000)
                return fail("--audio-rate-kbps needs a number of kilobits a second");
            options.audioRateKbps = static_cast<int>(number);
        } else if (arg == "--update-version") {
            const char* v = value();
            // Only a missing argument is refused, so an empty name is accepted; the same goes for
            // the notes.
            if (!v)
                return fail("--update-version needs a name");
            options.update.versionName = v;
        } else if (arg == "--update-code") {
            const char* v = value();
            if (!v || !toInteger(v, number) || number < 0)
                return fail("--update-code needs a number");
            options.update.versionCode = number;
        } else if (arg == "--update-notes") {
            const char* v = value();
            if (!v)
                return fail("--update-notes needs a text");
            options.update.notes = v;
        } else if (arg == "--update-file") {
            const char* v = value();
            if (!v || !*v)
                return fail("--update-file needs a path");
            options.update.file = v;
        } else if (arg == "--update-file-for") {
            // Both arguments are taken before either is checked, platform first. The order of
            // these two lines matters, as each call moves i by one.
            const char* platform = value();
            const char* v = value();
            // The search finds the first character outside the set, and npos means there is none:
            // "linux" passes, "Linux" fails at its first letter.
            if (!platform || !*platform ||
                std::string_view(platform).find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") !=
                    std::string_view::npos)
                return fail("--update-file-for needs a platform of lower-case letters and digits");
            if (!v || !*v)
                return fail("--update-file-for needs a path");
            // Different platforms add up, while naming the same one again replaces its path.
            options.update.platformFiles[platform] = v;
        } else {
            // Arguments that are not options end here too, since the program takes no positional
            // ones.
            return fail("unknown option " + std::string(arg));
        }
    }
    return options;
}

} // namespace devservice
