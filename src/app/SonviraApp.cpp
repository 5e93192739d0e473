#include "SonviraApp.h"

#include "DeepLink.h"
#include "KeyValueStore.h"
#include "ThemeProvider.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcStartup, "sonvira.startup", QtWarningMsg)

SonviraApp::SonviraApp(Options options, QObject* parent)
    : QObject(parent), _store(std::make_unique<KeyValueStore>(options.storePath)),
      _pendingLaunchLink(std::move(options.pendingLaunchLink))
{
    _theme = new ThemeProvider(_store.get(), this);
    QmlRootInstance<SonviraApp>::instance = this;
    QmlRootInstance<ThemeProvider>::instance = _theme;
}

SonviraApp::~SonviraApp()
{
    _engine.reset(); // the views go before the objects they show
}

bool SonviraApp::show()
{
    _engine = std::make_unique<QQmlApplicationEngine>();
    _engine->load(QUrl(QStringLiteral("qrc:/Sonvira/Main.qml")));
    if (_engine->rootObjects().isEmpty())
        return false;
    // For the start-up benchmark: when the first frame reached the screen.
    if (auto* window = qobject_cast<QQuickWindow*>(_engine->rootObjects().first())) {
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [] { qCInfo(lcStartup) << "first frame at" << QDateTime::currentMSecsSinceEpoch(); },
            Qt::SingleShotConnection);
    }
    return true;
}

bool SonviraApp::_windowShown() const
{
    return _engine && !_engine->rootObjects().isEmpty();
}

void SonviraApp::setTabRequest(int tab)
{
    if (tab == _tabRequest)
        return;
    _tabRequest = tab;
    emit tabRequestChanged();
}

void SonviraApp::onSplashDone()
{
    if (_splashDone || _splashFinishing)
        return;
    _splashFinishing = true;
    _finishSplash();
}

QCoro::Task<> SonviraApp::_finishSplash()
{
    // Links are handled from here on: first the one the program was started with, then any that
    // came from later starts during the splash, then each as it arrives.
    if (_pendingLaunchLink) {
        const QString link = *std::exchange(_pendingLaunchLink, std::nullopt);
        _handleLink(link);
    }
    for (const QString& link : std::exchange(_linksBeforeSplash, {}))
        _handleLink(link);

    _splashDone = true;
    _splashFinishing = false;
    emit splashDoneChanged();
    co_return;
}

void SonviraApp::receiveLink(const QString& link)
{
    if (_splashDone)
        _handleLink(link);
    else
        _linksBeforeSplash.append(link);
}

void SonviraApp::_handleLink(const QString& link)
{
    if (const auto id = DeepLink::trackId(QUrl(link)))
        emit trackLinkOpened(*id);
}

void SonviraApp::onAuthChanged(bool loggedIn)
{
    if (loggedIn == _wasLoggedIn)
        return;
    _wasLoggedIn = loggedIn;
    emit loggedInChanged();
}

void SonviraApp::showGuestLimitDialog()
{
    if (_guestDialogOpen)
        return;
    _guestDialogOpen = true;
    // Shown after the current frame, never from inside the position report that asked for it.
    QTimer::singleShot(0, this, [this] {
        if (!_windowShown()) {
            _guestDialogOpen = false;
            return;
        }
        emit guestLimitDialogRequested();
    });
}

void SonviraApp::guestLimitDialogClosed()
{
    _guestDialogOpen = false;
}

void SonviraApp::showPlayerError(const QString& message)
{
    if (_windowShown())
        emit playerErrorNotice(message);
}
