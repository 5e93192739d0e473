// CPU time and frames of the whole program per minute of playback with the full player open and synced
// lyrics on screen, against the same program showing the home screen, at the phone and desktop sizes;
// then the frames of each screen paused (an idle window draws none).
//
// Usage: xvfb-run -a -s "-screen 0 1280x800x24" build/bench/ui/bench_player [seconds per phase]
// The scene graph is chosen as the program chooses it; SONVIRA_RENDERER=software|gpu or
// QT_QUICK_BACKEND picks one (OpenGL is llvmpipe under Xvfb).

#include "BenchEnvironment.h"
#include "FakeCredentialStore.h"
#include "SceneSearch.h"
#include "app/QmlPlugins.h"
#include "app/RendererChoice.h"
#include "app/SonviraApp.h"
#include "playback/PlayerPositionNotifier.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <qcorotask.h>

#include <sys/resource.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Runs the event loop for `ms`, asleep while nothing happens (the CPU measured is the program's).
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Done> void runUntil(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        runFor(20);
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
    runFor(1500);
    Phase phase;
    const auto counter = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++phase.frames; });
    QElapsedTimer clock;
    clock.start();
    const double before = cpuSeconds();
    runFor(seconds * 1000);
    phase.seconds = clock.elapsed() / 1000.0;
    phase.cpuPerMinute = (cpuSeconds() - before) * 60.0 / phase.seconds;
    QObject::disconnect(counter);
    return phase;
}

// Playing, then paused for as long; playback goes on afterwards.
struct ScreenCost
{
    Phase playing;
    Phase paused;
};

ScreenCost measureScreen(QQuickWindow* window, PlayerProvider* player, int seconds)
{
    ScreenCost screen;
    screen.playing = measure(window, seconds);
    player->pause();
    screen.paused = measure(window, seconds);
    player->play();
    return screen;
}

double perMinute(const Phase& phase)
{
    return phase.frames * 60.0 / phase.seconds;
}

void report(const char* name, const ScreenCost& screen, const ScreenCost& home)
{
    std::printf("  %-22s %6.2f CPU s/min, %6.1f frames/min playing, %5.1f frames/min paused", name,
                screen.playing.cpuPerMinute, perMinute(screen.playing), perMinute(screen.paused));
    if (&screen != &home && home.playing.cpuPerMinute > 0)
        std::printf("  (%.2fx the home screen)", screen.playing.cpuPerMinute / home.playing.cpuPerMinute);
    std::printf("\n");
}
} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Basic"_s);
    RendererChoice::apply();
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 20;

    const BenchEnvironment environment;
    if (!environment.ready())
        return 1;
    SonviraApp root({environment.storePath(), std::nullopt, std::make_unique<FakeCredentialStore>()});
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
    const ScreenCost desktopHome = measureScreen(window, root.player(), seconds);
    QObject* shellState = find(u"desktopShellState"_s);
    shellState->setProperty("showLyrics", true);
    shellState->setProperty("playerOpen", true);
    const ScreenCost desktopPlayer = measureScreen(window, root.player(), seconds);
    shellState->setProperty("playerOpen", false);

    // Phone: the home tab under the mini-player, then the full player scrolled to the lyrics card.
    window->resize(390, 844);
    root.player()->seek(0);
    const ScreenCost phoneHome = measureScreen(window, root.player(), seconds);
    QMetaObject::invokeMethod(find(u"playerMorph"_s), "open");
    runUntil([&] { return find(u"playerMorph"_s)->property("value").toDouble() == 1.0; }, 3000);
    if (QObject* page = find(u"playerPage"_s))
        page->setProperty("contentY", 400);
    const ScreenCost phonePlayer = measureScreen(window, root.player(), seconds);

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
