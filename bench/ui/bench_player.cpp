// CPU time of the whole program per minute of playback with the full player open and synced lyrics
// on screen, against the same program showing the home screen, at the phone and desktop sizes.
//
// Usage: xvfb-run -a -s "-screen 0 1280x800x24" build/bench/ui/bench_player [seconds per phase]
// Set QT_QUICK_BACKEND=software for the software scene graph, or leave it unset for OpenGL (llvmpipe
// under Xvfb).

#include "DevServiceProcess.h"
#include "FakeCredentialStore.h"
#include "SceneSearch.h"
#include "ServiceClient.h"
#include "app/QmlPlugins.h"
#include "app/SonviraApp.h"
#include "playback/PlayerPositionNotifier.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <qcorotask.h>

#include <sys/resource.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

template <typename Done> void runUntil(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// User and system CPU seconds of the process, all threads (the audio engine's included).
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Phase
{
    double cpuPerMinute = 0;
    int frames = 0;
    double seconds = 0;
};

// Lets the window settle, then counts CPU seconds and frames over `seconds` of playback.
Phase measure(QQuickWindow* window, int seconds)
{
    runUntil([] { return false; }, 1500);
    Phase phase;
    const auto counter = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++phase.frames; });
    QElapsedTimer clock;
    clock.start();
    const double before = cpuSeconds();
    runUntil([] { return false; }, seconds * 1000);
    phase.seconds = clock.elapsed() / 1000.0;
    phase.cpuPerMinute = (cpuSeconds() - before) * 60.0 / phase.seconds;
    QObject::disconnect(counter);
    return phase;
}

void report(const char* name, const Phase& phase, const Phase& home)
{
    std::printf("  %-22s %6.2f CPU s/min, %5.1f frames/s", name, phase.cpuPerMinute,
                phase.frames / phase.seconds);
    if (&phase != &home && home.cpuPerMinute > 0)
        std::printf("  (%.2fx the home screen)", phase.cpuPerMinute / home.cpuPerMinute);
    std::printf("\n");
}
} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Basic"_s);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 20;

    DevServiceProcess service;
    if (!service.start()) {
        std::fprintf(stderr, "the local music service did not start: %s\n", qPrintable(service.error()));
        return 1;
    }
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(u"data"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(u"cache"_s).toUtf8());
    qputenv("SONVIRA_BASE_URL", service.baseUrl().toUtf8());
    if (qEnvironmentVariableIsEmpty("SONVIRA_AUDIO_OUTPUT"))
        qputenv("SONVIRA_AUDIO_OUTPUT", "null");
    if (!ServiceClient(service.baseUrl()).signUpWithoutEmail(u"bench"_s)) {
        std::fprintf(stderr, "could not create the listener\n");
        return 1;
    }

    SonviraApp root(
        {home.filePath(u"store.sqlite"_s), std::nullopt, std::make_unique<FakeCredentialStore>()});
    if (!root.show())
        return 1;
    QQuickWindow* window = root.window();
    window->resize(1280, 800);
    runUntil([&] { return root.splashDone(); }, 8000);
    auto login = root.api()->login(u"bench"_s, u"secret"_s);
    QCoro::waitFor(login);
    runUntil([&] { return root.loggedIn(); }, 5000);

    // The longest popular track with synced lyrics, played from its start.
    const QList<Track> popular = QCoro::waitFor(root.api()->getPopular());
    int synced = -1;
    for (int row = 0; row < popular.size(); ++row) {
        const auto record =
            QCoro::waitFor(root.api()->getLyrics(popular[row].artist(), popular[row].title()));
        if (record && record->value(u"synced"_s) == QJsonValue(true) &&
            (synced < 0 || popular[row].durationSec() > popular[synced].durationSec()))
            synced = row;
    }
    if (synced < 0) {
        std::fprintf(stderr, "no track with synced lyrics\n");
        return 1;
    }
    root.player()->playList(popular, synced);
    runUntil([&] { return root.player()->positionNotifier()->position() > 0; }, 10000);
    auto find = [&](const QString& name) { return findInScene(window->contentItem(), name); };

    // Desktop: the home page, then the player view with its lyrics column.
    const Phase desktopHome = measure(window, seconds);
    QObject* shellState = find(u"desktopShellState"_s);
    shellState->setProperty("showLyrics", true);
    shellState->setProperty("playerOpen", true);
    const Phase desktopPlayer = measure(window, seconds);
    shellState->setProperty("playerOpen", false);

    // Phone: the home tab under the mini-player, then the full player scrolled to the lyrics card.
    window->resize(390, 844);
    root.player()->seek(0);
    const Phase phoneHome = measure(window, seconds);
    QMetaObject::invokeMethod(find(u"playerMorph"_s), "open");
    runUntil([&] { return find(u"playerMorph"_s)->property("value").toDouble() == 1.0; }, 3000);
    if (QObject* page = find(u"playerPage"_s))
        page->setProperty("contentY", 400);
    const Phase phonePlayer = measure(window, seconds);

    std::printf("scene graph: %s; %d s per phase; position at the end %lld ms\n",
                qPrintable(window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                               ? u"software"_s
                               : u"OpenGL"_s),
                seconds, root.player()->positionNotifier()->position());
    std::printf("desktop 1280x800\n");
    report("home", desktopHome, desktopHome);
    report("player view + lyrics", desktopPlayer, desktopHome);
    std::printf("phone 390x844\n");
    report("home", phoneHome, phoneHome);
    report("full player + lyrics", phonePlayer, phoneHome);
    return 0;
}
