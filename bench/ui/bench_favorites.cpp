// Time to show the favourites list with 10,000 likes loaded, and resident memory once it is shown:
// the likes as a list model (how the program shows them) against the same likes handed to QML as
// a JS array (how lists crossed into QML before) and against an empty list model, each in a process
// of its own, in the same run.
//
// Usage: xvfb-run -a -s "-screen 0 1280x800x24" build/bench/ui/bench_favorites [likes] [runs]

#include "ProcStatus.h"
#include "core/Likes.h"
#include "ui/library/LikedTracksModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariantList>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QList<Track> likes(int count)
{
    QList<Track> tracks;
    tracks.reserve(count);
    for (int i = 0; i < count; ++i)
        tracks.append(Track(u"t%1"_s.arg(i), u"Song %1"_s.arg(i), u"Artist %1"_s.arg(i % 97), {},
                            u"/s/%1"_s.arg(i), {}, 180));
    return tracks;
}

// A window with the list; rows show a track's title and artist, as a track row does.
const char* listQml = R"(
import QtQuick
Window {
    width: 390; height: 844; visible: true
    property var rows
    ListView {
        anchors.fill: parent
        model: parent.rows
        delegate: Column {
            height: 56
            readonly property var track: model.track !== undefined ? model.track : modelData
            Text { text: parent.track.title }
            Text { text: parent.track.artist; color: "gray" }
        }
    }
})";

// One measurement in this process: prints "<ms to the first frame> <resident KiB>".
int measure(bool asModel, int count)
{
    Likes store(nullptr);
    store.replace(likes(count));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(listQml, QUrl());
    QElapsedTimer clock;
    clock.start();
    LikedTracksModel model;
    QVariantMap properties;
    if (asModel) {
        model.setLikes(&store);
        properties.insert(u"rows"_s, QVariant::fromValue(&model));
    } else {
        QVariantList rows;
        rows.reserve(store.count());
        for (const Track& track : store.tracks())
            rows.append(QVariant::fromValue(track));
        properties.insert(u"rows"_s, rows);
    }
    std::unique_ptr<QObject> root(component.createWithInitialProperties(properties));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    bool shown = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&shown] { shown = true; });
    while (!shown && clock.elapsed() < 20'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const qint64 ms = clock.elapsed();
    std::printf("%lld %lld\n", static_cast<long long>(ms), static_cast<long long>(statusKiB("VmRSS")));
    return shown ? 0 : 1;
}

struct Figures
{
    QList<double> ms;
    QList<double> mib;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == "--measure"_L1)
        return measure(args.at(2) == "model"_L1, args.at(3).toInt());

    const int count = args.size() > 1 ? args.at(1).toInt() : 10'000;
    const int runs = args.size() > 2 ? args.at(2).toInt() : 3;
    Figures model;
    Figures array;
    Figures empty;
    enum class Kind { Model, Array, Empty };
    for (int run = 0; run < runs; ++run) {
        for (const Kind kind : {Kind::Model, Kind::Array, Kind::Empty}) {
            const bool asModel = kind != Kind::Array;
            QProcess child;
            child.start(app.applicationFilePath(), {u"--measure"_s, asModel ? u"model"_s : u"array"_s,
                                                    QString::number(kind == Kind::Empty ? 0 : count)});
            if (!child.waitForFinished(60'000) || child.exitCode() != 0) {
                std::fprintf(stderr, "a measuring run failed: %s\n",
                             child.readAllStandardError().constData());
                return 1;
            }
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            Figures& into = kind == Kind::Model ? model : kind == Kind::Array ? array : empty;
            into.ms.append(figures.value(0).toDouble());
            into.mib.append(figures.value(1).toDouble() / 1024.0);
        }
    }
    std::printf("favourites list with %d likes, medians of %d runs (each in its own process)\n", count, runs);
    std::printf("  list model : %7.1f ms to the first frame, %6.1f MiB resident\n", median(model.ms),
                median(model.mib));
    std::printf("  JS array   : %7.1f ms to the first frame, %6.1f MiB resident\n", median(array.ms),
                median(array.mib));
    std::printf("  empty model: %7.1f ms to the first frame, %6.1f MiB resident\n", median(empty.ms),
                median(empty.mib));
    std::printf("  model / array: time %.2f, memory %.2f\n",
                median(model.ms) / std::max(median(array.ms), 1.0),
                median(model.mib) / std::max(median(array.mib), 1.0));
    return 0;
}
