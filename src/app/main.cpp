#include "app/QmlPlugins.h"
#include "app/RendererChoice.h"
#include "app/SonviraApp.h"
#include "core/AppLogger.h"
#include "core/KeyValueStore.h"
#include "platform/DeepLink.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
#include "platform/UrlSchemeRegistration.h"
#include "playback/PlayerProvider.h"

#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickStyle>
#include <QQuickWindow>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    AppLogger::captureMessages();
    QGuiApplication::setApplicationName(QStringLiteral("Sonvira"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("sonvira"));
    // The installed desktop entry and icon carry this id (dist/linux).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.sonvira.Sonvira"));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.sonvira.Sonvira")));
    QGuiApplication::setFont(QFont(QStringLiteral("Inter")));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    const auto launchLink = DeepLink::lastLaunchLink(QGuiApplication::arguments());
    // Audio files given to the program ("Open with") play as a new queue; they win over a link.
    const QString launchFiles = DeepLink::filesMessage(DeepLink::launchFiles(QGuiApplication::arguments()));

    SingleInstance instance;
    if (!instance.start(launchFiles.isEmpty() ? launchLink.value_or(QString()) : launchFiles))
        return 0; // the running program took the link or the files

    // A logout, `systemctl --user stop` or Ctrl+C quits like the program's own quit: the root's end
    // writes the pending save. One that comes before the event loop runs is read once it runs.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);

    RendererChoice::apply();
    SonviraApp root({KeyValueStore::defaultPath(),
                     launchFiles.isEmpty() ? launchLink : std::optional<QString>(), nullptr});
    QObject::connect(&instance, &SingleInstance::linkReceived, &root, &SonviraApp::receiveLink);
    if (!launchFiles.isEmpty())
        root.receiveLink(launchFiles);
    if (!root.show())
        return 1;

#if QT_CONFIG(sessionmanager)
    // A session manager that asks for the data before the session ends gets the pending save at once.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &root,
                     [&root] { root.player()->flushPendingSave(); });
#endif

    // The audio engine starts, and the "sonvira://" handler is registered, once the first frame is on
    // screen: loading libmpv, and on a first start writing a file and running xdg-mime, would
    // otherwise compete with that frame.
    QObject::connect(
        root.window(), &QQuickWindow::frameSwapped, &root,
        [&root] {
            root.player()->prepareAudio();
#ifdef Q_OS_WIN
            UrlSchemeRegistration::registerWindowsProtocol(QGuiApplication::applicationFilePath());
#endif
#ifdef Q_OS_LINUX
            UrlSchemeRegistration::registerDesktopHandler(QGuiApplication::applicationFilePath());
#endif
        },
        Qt::SingleShotConnection);
    return QGuiApplication::exec();
}
