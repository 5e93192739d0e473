#pragma once

#include "appearance/ThemeProvider.h"
#include "core/KeyValueStore.h"
#include "core/QmlRootInstance.h"
#include "service/CredentialStore.h"
#include "service/PackageInstaller.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class ApiService;
class AppUpdater;
class DownloadsProvider;
class FolderMediaLibrary;
class ImageCacheFactory;
class LikeService;
class Likes;
class MprisService;
class PicturePicker;
class PlayerMediaSession;
class PlayerProvider;
class ServiceAddresses;
class SessionState;
class QQmlApplicationEngine;
class QQuickWindow;

// The composition root: creates the long-lived shared objects once, hands them to QML, runs the
// splash-then-gating sequence and owns what appears above every screen (deep links, the
// guest-limit dialog, the playback-error notice, tab requests).
class SonviraApp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool splashDone READ splashDone NOTIFY splashDoneChanged)
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY loggedInChanged)
    Q_PROPERTY(int tabRequest READ tabRequest WRITE setTabRequest NOTIFY tabRequestChanged)
    // For the views' own models, which get the shared objects as properties.
    Q_PROPERTY(KeyValueStore* store READ store CONSTANT)
    // Where a picture picker opens: the listener's Pictures folder, else home.
    Q_PROPERTY(QUrl picturesFolder READ picturesFolder CONSTANT)

public:
    struct Options
    {
        QString storePath;                                     // the key-value store's file
        std::optional<QString> pendingLaunchLink;              // the last "sonvira://" argument
        std::unique_ptr<CredentialStore> credentials;          // none: the system's credential store
        std::unique_ptr<PackageInstaller> installer = nullptr; // none: the system's handler for the file
    };

    // Shown once when the store was written by a newer build: this run starts signed out (the empty
    // store in memory holds no session) and keeps nothing.
    static inline const QString storeOfNewerBuildNotice = QStringLiteral(
        "Данные записаны более новой версией — вход не восстановлен, изменения этого запуска не сохранятся");

    explicit SonviraApp(Options options, QObject* parent = nullptr);
    ~SonviraApp() override;

    static SonviraApp* create(QQmlEngine*, QJSEngine*) { return QmlRootInstance<SonviraApp>::get(); }

    // Loads the window. False when QML failed to load.
    bool show();

    bool splashDone() const { return _splashDone; }
    bool loggedIn() const { return _wasLoggedIn; }
    int tabRequest() const { return _tabRequest; }
    // Any screen asks the shell for a tab (0 home, 1 library, 2 profile, 3 friends, 4 settings);
    // the shell switches and consumes it (sets -1).
    void setTabRequest(int tab);

    PlayerProvider* player() const { return _player; }
    ApiService* api() const { return _api; }
    DownloadsProvider* downloads() const { return _downloads; }
    LikeService* likes() const { return _likeService; }
    SessionState* session() const { return _session; }
    AppUpdater* updater() const { return _updater; }
    KeyValueStore* store() const { return _store.get(); }
    // The window once show() loaded it.
    QQuickWindow* window() const;

    // Called by the splash when its animation and pause are over.
    Q_INVOKABLE void onSplashDone();
    // A later link from the running instance's listener (a second start of the program), or the
    // files of one start ("file:" addresses joined by spaces), played as a new queue.
    void receiveLink(const QString& link);
    // Files dropped on the window: played as a new queue, like files given on the command line.
    Q_INVOKABLE void openUrls(const QList<QUrl>& urls);
    // The signed-in flag moved: swap onboarding and the shell.
    void onAuthChanged(bool loggedIn);

    // At most one guest-limit dialog is scheduled or showing at a time.
    void showGuestLimitDialog();
    Q_INVOKABLE void guestLimitDialogClosed();
    // The guest-limit dialog's "Войти": onboarding's sign-in for a listener who is not signed in,
    // else the profile tab.
    Q_INVOKABLE void requestSignIn();
    // Dropped while the service cannot be reached: the offline line says it once.
    void showPlayerError(const QString& message);

    QUrl picturesFolder() const;
    // Asks the desktop's own file chooser for a picture: pictureChosen() follows, or, where the
    // desktop offers none, pictureChooserMissing() and the screen shows its own picker.
    Q_INVOKABLE void choosePicture(const QString& title);

signals:
    void splashDoneChanged();
    void loggedInChanged();
    void tabRequestChanged();
    void guestLimitDialogRequested();
    // Onboarding is asked to show its sign-in.
    void signInRequested();
    void playerErrorNotice(const QString& message);
    // A deep link named a track to play.
    void trackLinkOpened(const QString& trackId);
    // A short floating notice for the listener.
    void notice(const QString& text);
    // The session check at the end of the splash has answered.
    void sessionCheckEnded();
    void pictureChosen(const QUrl& file);
    void pictureChooserMissing();

private:
    // How long the end of the splash waits for the session check.
    static constexpr std::chrono::seconds sessionCheckLimit{3};

    QCoro::Task<> _finishSplash();
    // What a return online catches up on.
    QCoro::Task<> _catchUp();
    QCoro::Task<> _playTrackLink(QString trackId);
    QCoro::Task<> _cueLaunchTrack(QString trackId);
    void _handleLink(const QString& link);
    QCoro::Task<> _openFiles(QStringList paths);
    bool _windowShown() const;
    void _raiseWindow();

    std::unique_ptr<KeyValueStore> _store;
    // Below everything that uses them; children of the root.
    SessionState* _session = nullptr;
    ServiceAddresses* _addresses = nullptr;
    Likes* _likes = nullptr;
    QPointer<ThemeProvider> _theme;
    PlayerProvider* _player = nullptr; // children of the root, living as long as it
    DownloadsProvider* _downloads = nullptr;
    LikeService* _likeService = nullptr;
    FolderMediaLibrary* _deviceMusic = nullptr;
    ApiService* _api = nullptr;
    AppUpdater* _updater = nullptr;
    PlayerMediaSession* _mediaSession = nullptr;
    MprisService* _mpris = nullptr;
    PicturePicker* _picturePicker = nullptr;
    // Declared before the engine, which uses it until it goes.
    std::unique_ptr<ImageCacheFactory> _imageCache;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    std::optional<QString> _pendingLaunchLink;
    // The launch link's track, fetched and loaded paused while the splash plays, so that it sounds
    // as the splash ends. `released`: the splash is over and it may play.
    struct LaunchCue
    {
        QString trackId;
        bool loaded = false;
        bool released = false;
    };
    std::optional<LaunchCue> _launchCue;
    QStringList _linksBeforeSplash;
    bool _splashDone = false;
    bool _splashFinishing = false;
    bool _listeningToLinks = false;
    bool _sessionChecked = false;
    bool _wasLoggedIn = false;
    bool _guestDialogOpen = false;
    int _tabRequest = -1;
};
