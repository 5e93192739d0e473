#pragma once

#include "DevServiceProcess.h"
#include "ServiceClient.h"

#include <QTemporaryDir>

#include <cstdio>

// The surroundings of a benchmark of the whole program: a local music service, a temporary home that
// the app's data and cache go to, the service's address, the null audio output unless one is chosen
// (no sound card under Xvfb), and a listener "bench" (password "secret") to sign in with.
class BenchEnvironment
{
public:
    BenchEnvironment()
    {
        if (!_service.start()) {
            std::fprintf(stderr, "the local music service did not start: %s\n", qPrintable(_service.error()));
            return;
        }
        qputenv("XDG_DATA_HOME", _home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", _home.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("SONVIRA_BASE_URL", _service.baseUrl().toUtf8());
        if (qEnvironmentVariableIsEmpty("SONVIRA_AUDIO_OUTPUT"))
            qputenv("SONVIRA_AUDIO_OUTPUT", "null");
        if (!ServiceClient(_service.baseUrl()).signUpWithoutEmail(QStringLiteral("bench"))) {
            std::fprintf(stderr, "could not create the listener\n");
            return;
        }
        _ready = true;
    }

    // False (and why is printed) when the service did not start or the listener could not be made.
    bool ready() const { return _ready; }
    QString storePath() const { return _home.filePath(QStringLiteral("store.sqlite")); }

private:
    DevServiceProcess _service;
    QTemporaryDir _home;
    bool _ready = false;
};
