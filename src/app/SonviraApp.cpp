#include "app/SonviraApp.h"

#include "app/PlayerMediaSession.h"
#include "appearance/ThemeProvider.h"
#include "core/BuildInfo.h"
#include "core/KeyValueStore.h"
#include "core/Likes.h"
#include "core/NextEmission.h"
#include "core/ServiceAddresses.h"
#include "core/ServiceConfig.h"
#include "core/SessionState.h"
#include "library/DownloadsProvider.h"
#include "library/FolderMediaLibrary.h"
#include "library/LikeService.h"
#include "platform/DeepLink.h"
#include "platform/MprisService.h"
#include "platform/PicturePicker.h"
#include "playback/MpvAudioPlayer.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"
#include "service/AppUpdater.h"
#include "service/ServiceConnection.h"
#include "service/SystemCredentialStore.h"
#include "service/SystemPackageInstaller.h"
#include "ui/DeviceArtworkProvider.h"
#include "ui/ImageCacheFactory.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcStartup, "sonvira.startup", QtWarningMsg)

SonviraApp::SonviraApp(Options options, QObject* parent)
    : QObject(parent), _store(std::make_unique<KeyValueStore>(options.storePath)),
      _pendingLaunchLink(std::move(options.pendingLaunchLink))
{
    _session = new SessionState(&ServiceConfig::defaultBaseUrl, this);
    _addresses = new ServiceAddresses(_session, this);
    _likes = new Likes(this);
    _theme = new ThemeProvider(_store.get(), this);

    // The player's saved serverBase wins over the default; the session is asked anew for every address.
    _player = new PlayerProvider({_store.get(), _session, _likes, _addresses}, new MpvAudioPlayer, this);
    _wasLoggedIn = _session->isLoggedIn();
    connect(_session, &SessionState::isLoggedInChanged, this, [this] { onAuthChanged(_session->isLoggedIn()); });

    // Downloaded tracks play from disk, also without a connection.
    _downloads = new DownloadsProvider(_store.get(), _addresses, {}, this);
    _player->setLocalAudioPathLookup(
        [downloads = _downloads](const QString& id) { return downloads->localAudioPath(id); });
    _downloads->init(); // started, not awaited
    // The music on this computer: the user's music folder, indexed beside the app's data.
    _deviceMusic = new FolderMediaLibrary(QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
                                          QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                              QStringLiteral("/music-index.sqlite"),
                                          this);

    _api = new ApiService(_session, _addresses, _store.get(),
                          options.credentials
                              ? std::move(options.credentials)
                              : std::make_unique<SystemCredentialStore>(QStringLiteral("sonvira")),
                          {}, this);
    connect(_api, &ApiService::notice, this, &SonviraApp::notice);
    // The likes come from the service after every sign-in and once the start-up says who is signed in,
    // whichever screen is shown. A like keeps the player's record of the track when it has one.
    _likeService = new LikeService({_store.get(), _session, _likes, _api, _downloads}, this);
    _likeService->setPlayingTrackLookup([player = _player](const QString& id) { return player->trackFor(id); });
    _likeService->init(); // started, not awaited
    // Back online: the session is checked once, the wishes kept offline are replayed, then the likes
    // come from the service, which then holds them. The screens refresh their own lists.
    connect(_api->connection(), &ServiceConnection::backOnline, this, [this] { _catchUp(); });
    AppUpdater::Options updates;
    updates.buildNumber = buildInfo::buildNumber();
    updates.downloadDir =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/updates");
    updates.publicKey = ServiceConfig::updatePublicKey();
    updates.signatureRequired = ServiceConfig::unsignedUpdatesRefused();
    _updater = new AppUpdater(_api, _addresses, _store.get(),
                              options.installer ? std::move(options.installer)
                                                : std::make_unique<SystemPackageInstaller>(),
                              std::move(updates), this);
    connect(this, &SonviraApp::trackLinkOpened, this, [this](const QString& id) { _playTrackLink(id); });
    // The sleep timer closes the program; the pending save is written on the way out.
    connect(_player->sleepTimer(), &SleepTimer::ended, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    // The desktop's media controls, on the session bus where there is one.
    _mediaSession = new PlayerMediaSession(_player, _addresses, _downloads, this);
    connect(_mediaSession, &PlayerMediaSession::linkOpened, this, &SonviraApp::receiveLink);
    connect(_mediaSession, &PlayerMediaSession::raiseRequested, this, &SonviraApp::_raiseWindow);
    connect(_mediaSession, &PlayerMediaSession::quitRequested, qApp, &QCoreApplication::quit,
            Qt::QueuedConnection);
    _mpris = new MprisService(_mediaSession, this);
    _picturePicker = new PicturePicker(this);
    connect(_picturePicker, &PicturePicker::picked, this, &SonviraApp::pictureChosen);
    connect(_picturePicker, &PicturePicker::unavailable, this, &SonviraApp::pictureChooserMissing);
    _mpris->publish(QDBusConnection::sessionBus());

    QmlRootInstance<SonviraApp>::instance = this;
    QmlRootInstance<SessionState>::instance = _session;
    QmlRootInstance<ServiceAddresses>::instance = _addresses;
    QmlRootInstance<Likes>::instance = _likes;
    QmlRootInstance<ThemeProvider>::instance = _theme;
    QmlRootInstance<PlayerProvider>::instance = _player;
    QmlRootInstance<DownloadsProvider>::instance = _downloads;
    QmlRootInstance<LikeService>::instance = _likeService;
    QmlRootInstance<FolderMediaLibrary>::instance = _deviceMusic;
    QmlRootInstance<ApiService>::instance = _api;
    QmlRootInstance<ServiceConnection>::instance = _api->connection();
    QmlRootInstance<AppUpdater>::instance = _updater;
}

SonviraApp::~SonviraApp()
{
    _engine.reset(); // the views go before the objects they show
    // The last changes reach the store, and the store outlives everything that writes to it.
    _player->flushPendingSave();
    delete _mpris;
    delete _mediaSession;
    delete _likeService;
    delete _api;
    delete _downloads;
    delete _player;
    delete _theme;
    delete _likes;
    delete _addresses;
    delete _session;
}

bool SonviraApp::show()
{
    _engine = std::make_unique<QQmlApplicationEngine>();
    // Covers and other images come through the disk cache.
    _imageCache = std::make_unique<ImageCacheFactory>();
    _engine->setNetworkAccessManagerFactory(_imageCache.get());
    _engine->addImageProvider(QStringLiteral("deviceartwork"),
                              new DeviceArtworkProvider(_deviceMusic->artwork()));
    _engine->load(QUrl(QStringLiteral("qrc:/Sonvira/Main.qml")));
    if (_engine->rootObjects().isEmpty())
        return false;
    if (_pendingLaunchLink && !_launchCue) {
        if (const auto id = DeepLink::trackId(QUrl(*_pendingLaunchLink)))
            _cueLaunchTrack(*id);
    }
    // For the start-up benchmark: when the first frame reached the screen.
    if (auto* window = qobject_cast<QQuickWindow*>(_engine->rootObjects().first())) {
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [] { qCDebug(lcStartup) << "first frame at" << QDateTime::currentMSecsSinceEpoch(); },
            Qt::SingleShotConnection);
    }
    return true;
}

QQuickWindow* SonviraApp::window() const
{
    return _windowShown() ? qobject_cast<QQuickWindow*>(_engine->rootObjects().first()) : nullptr;
}

bool SonviraApp::_windowShown() const
{
    return _engine && !_engine->rootObjects().isEmpty();
}

void SonviraApp::_raiseWindow()
{
    if (QQuickWindow* shown = window()) {
        shown->show();
        shown->raise();
        shown->requestActivate();
    }
}

void SonviraApp::setTabRequest(int tab)
{
    // Only the shell serves a request, and a signed-out listener sees onboarding: a request made
    // then (the guest-limit dialog's "Войти") would wait and open the next shell on its tab.
    if (!_wasLoggedIn)
        tab = -1;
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
    QPointer<SonviraApp> self(this);
    _listeningToLinks = true;
    // Links are handled from here on: first the one the program was started with, then any that
    // came from later starts during the splash, then each as it arrives.
    if (_pendingLaunchLink) {
        const QString link = *std::exchange(_pendingLaunchLink, std::nullopt);
        _handleLink(link);
    }
    for (const QString& link : std::exchange(_linksBeforeSplash, {}))
        _handleLink(link);

    _player->setOnGuestLimit([this] { showGuestLimitDialog(); });
    _player->setOnPlayerError([this](const QString& message) { showPlayerError(message); });

    // A check that outlives the limit goes on: its sign-in or sign-out reaches onAuthChanged later.
    QCoro::connect(_api->checkSession(), this, [this] {
        _sessionChecked = true;
        emit sessionCheckEnded();
    });
    if (!_sessionChecked) {
        co_await nextEmission(this, &SonviraApp::sessionCheckEnded, sessionCheckLimit);
        if (!self)
            co_return;
    }

    _splashDone = true;
    _splashFinishing = false;
    emit splashDoneChanged();
    // Started, not awaited: its offer appears above whichever screen the gating chose.
    QCoro::connect(_updater->autoCheck(), this, [] {});

    // Said once, where the listener sees it; the store has logged it already.
    QCoro::Task<bool> opening = _store->ready();
    co_await opening;
    if (self && _store->isInMemory())
        emit notice(storeOfNewerBuildNotice);
}

QCoro::Task<> SonviraApp::_cueLaunchTrack(QString trackId)
{
    QPointer<SonviraApp> self(this);
    _launchCue = LaunchCue{trackId};
    QCoro::Task<std::optional<Track>> fetching = _api->getTrack(trackId);
    const std::optional<Track> track = co_await fetching;
    if (!self || !_launchCue || _launchCue->trackId != trackId)
        co_return;
    if (!track) {
        // Handled as any other link after all: now when the splash is over, else when it ends.
        const bool released = std::exchange(_launchCue, std::nullopt)->released;
        if (released)
            _playTrackLink(trackId);
        co_return;
    }
    if (_launchCue->released) {
        _launchCue.reset();
        _player->playList({*track}, 0);
    } else {
        _player->cueList({*track}, 0);
        _launchCue->loaded = true;
    }
}

QCoro::Task<> SonviraApp::_playTrackLink(QString trackId)
{
    QPointer<SonviraApp> self(this);
    if (_launchCue && _launchCue->trackId == trackId) {
        if (_launchCue->loaded) {
            _launchCue.reset();
            _player->play();
        } else {
            _launchCue->released = true; // the fetch under way plays it
        }
        co_return;
    }
    QCoro::Task<std::optional<Track>> fetching = _api->getTrack(std::move(trackId));
    const std::optional<Track> track = co_await fetching;
    // Unknown ids and failures are ignored silently.
    if (self && track)
        _player->playList({*track}, 0);
}

void SonviraApp::receiveLink(const QString& link)
{
    if (_listeningToLinks)
        _handleLink(link);
    else
        _linksBeforeSplash.append(link);
}

void SonviraApp::_handleLink(const QString& link)
{
    if (const QStringList files = DeepLink::filesOf(link); !files.isEmpty())
        _openFiles(files);
    else if (const auto id = DeepLink::trackId(QUrl(link)))
        emit trackLinkOpened(*id);
}

void SonviraApp::openUrls(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            files.append(url.toString(QUrl::FullyEncoded));
    }
    if (!files.isEmpty())
        receiveLink(DeepLink::filesMessage(files));
}

QCoro::Task<> SonviraApp::_openFiles(QStringList paths)
{
    QPointer<SonviraApp> self(this);
    QCoro::Task<std::optional<QList<std::optional<DeviceSong>>>> reading = _deviceMusic->songsFor(paths);
    const std::optional<QList<std::optional<DeviceSong>>> songs = co_await reading;
    if (!self)
        co_return;
    QList<Track> tracks;
    QHash<QString, QString> files;
    QStringList refused;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const std::optional<DeviceSong> song = songs ? songs->value(i) : std::nullopt;
        if (!song) {
            refused.append(QFileInfo(paths.at(i)).fileName());
            continue;
        }
        tracks.append(song->toTrack());
        files.insert(song->trackId(), song->path);
    }
    // What does not play is told once; it changes nothing else.
    if (refused.size() == 1)
        emit notice(QStringLiteral("Не удалось открыть «%1»").arg(refused.constFirst()));
    else if (!refused.isEmpty())
        emit notice(QStringLiteral("Не удалось открыть файлов: %1").arg(refused.size()));
    if (tracks.isEmpty())
        co_return;
    _downloads->registerOpenedFiles(files);
    _player->playList(tracks, 0);
    _raiseWindow();
}

void SonviraApp::onAuthChanged(bool loggedIn)
{
    if (loggedIn == _wasLoggedIn)
        return;
    _wasLoggedIn = loggedIn;
    if (!loggedIn)
        setTabRequest(-1); // the shell that would serve it is gone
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

void SonviraApp::requestSignIn()
{
    if (_wasLoggedIn)
        setTabRequest(2);
    else
        emit signInRequested();
}

void SonviraApp::showPlayerError(const QString& message)
{
    // Offline, the shell's offline line says it once; the event log still has each failure.
    if (_windowShown() && !_api->connection()->offline())
        emit playerErrorNotice(message);
}

QCoro::Task<> SonviraApp::_catchUp()
{
    QPointer<SonviraApp> self(this);
    QCoro::Task<bool> checking = _api->checkSession();
    co_await checking;
    if (!self || !_session->isLoggedIn())
        co_return;
    QCoro::Task<> replaying = _likeService->syncPendingLikes();
    co_await replaying;
    if (!self)
        co_return;
    QCoro::Task<> syncing = _likeService->syncFromService();
    co_await syncing;
}

QUrl SonviraApp::picturesFolder() const
{
    return QUrl::fromLocalFile(PicturePicker::startFolder());
}

void SonviraApp::choosePicture(const QString& title)
{
    _picturePicker->open(title);
}
