// Frames per second while a list of 2,000 tracks scrolls under the app's real shared objects
// with a track playing, against a baseline list of plain one-text rows in the same run; then the
// frames drawn while the list stands still and the track plays, and resident memory.
//
// Usage: xvfb-run -a -s "-screen 0 1280x800x24" build/bench/ui/bench_scroll [rows] [scroll ms]

#include "BenchEnvironment.h"
#include "FakeCredentialStore.h"
#include "ProcStatus.h"
#include "app/QmlPlugins.h"
#include "app/SonviraApp.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>

#include <qcorotask.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Runs the event loop until `done` holds or the time runs out.
template <typename Done> void runUntil(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The catalogue's popular tracks repeated under distinct ids up to `rows`; the first keeps its id.
QList<Track> benchTracks(const QList<Track>& popular, int rows)
{
    QList<Track> tracks;
    for (int i = 0; i < rows; ++i) {
        const Track& t = popular.at(i % popular.size());
        tracks << (i < popular.size() ? t
                                      : Track(u"%1-%2"_s.arg(t.id()).arg(i), t.title(), t.artist(), t.cover(),
                                              t.url(), t.duration(), t.durationSec(), t.source(), t.plays()));
    }
    return tracks;
}

struct Frames
{
    int count = 0;
    double seconds = 0;
    double perSecond() const { return seconds > 0 ? count / seconds : 0; }
};

Frames scrollFrames(QQuickView& view, const QVariantList& tracks, bool tiles, int scrollMs)
{
    view.setInitialProperties({{u"tracks"_s, tracks}, {u"tiles"_s, tiles}});
    view.setSource(QUrl(u"qrc:/bench/ScrollBench.qml"_s));
    QQuickItem* list = view.rootObject();
    runUntil([] { return false; }, 1000); // settle: first rows and covers
    Frames frames;
    const auto counter = QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { ++frames.count; });
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(list, "scrollThrough", Q_ARG(QVariant, scrollMs));
    runUntil([] { return false; }, scrollMs);
    frames.seconds = clock.elapsed() / 1000.0;
    QObject::disconnect(counter);
    return frames;
}
} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Basic"_s);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    const int scrollMs = argc > 2 ? QByteArray(argv[2]).toInt() : 8000;

    // Signed in below, so the guest limit does not stop the track.
    const BenchEnvironment environment;
    if (!environment.ready())
        return 1;
    SonviraApp root({environment.storePath(), std::nullopt, std::make_unique<FakeCredentialStore>()});
    auto login = root.api()->login(u"bench"_s, u"secret"_s);
    QCoro::waitFor(login);
    auto popularTask = root.api()->getPopular();
    const QList<Track> popular = QCoro::waitFor(popularTask);
    if (popular.isEmpty()) {
        std::fprintf(stderr, "no popular tracks\n");
        return 1;
    }
    const QList<Track> tracks = benchTracks(popular, rows);
    QVariantList trackValues;
    for (const Track& t : tracks)
        trackValues << QVariant::fromValue(t);

    root.player()->playList({tracks.first()}, 0);
    runUntil([&] { return root.player()->positionNotifier()->position() > 0; }, 10000);

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    view.show();

    scrollFrames(view, trackValues, false, 2000); // warms the glyph and shader caches, not counted
    const Frames baseline = scrollFrames(view, trackValues, false, scrollMs);
    const Frames rowsFrames = scrollFrames(view, trackValues, true, scrollMs);

    Frames idle;
    {
        runUntil([] { return false; }, 500);
        const auto counter = QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { ++idle.count; });
        QElapsedTimer clock;
        clock.start();
        runUntil([] { return false; }, 3000);
        idle.seconds = clock.elapsed() / 1000.0;
        QObject::disconnect(counter);
    }

    std::printf("scene graph: %s, window 1280x800, %d rows, scrolled top to bottom in %.1f s\n",
                qPrintable(view.rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                               ? u"software"_s
                               : u"OpenGL/other"_s),
                rows, scrollMs / 1000.0);
    std::printf("baseline rows (one text): %.1f frames/s\n", baseline.perSecond());
    std::printf("track rows:               %.1f frames/s (ratio %.2f of the baseline)\n",
                rowsFrames.perSecond(),
                baseline.perSecond() > 0 ? rowsFrames.perSecond() / baseline.perSecond() : 0.0);
    std::printf("still list, track playing: %d frames in %.1f s (position %lld ms)\n", idle.count,
                idle.seconds, root.player()->positionNotifier()->position());
    std::printf("resident memory: %lld KiB now, %lld KiB peak\n", statusKiB("VmRSS"), statusKiB("VmHWM"));
    return 0;
}
