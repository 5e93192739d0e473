#pragma once

#include "QmlRootInstance.h"
#include "ThemeProvider.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <memory>
#include <optional>

class KeyValueStore;
class QQmlApplicationEngine;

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

public:
    struct Options
    {
        QString storePath;                      // the key-value store's file
        std::optional<QString> pendingLaunchLink; // the last "sonvira://" argument
    };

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

    ThemeProvider* theme() const { return _theme; }
    KeyValueStore* store() const { return _store.get(); }

    // Called by the splash when its animation and pause are over.
    Q_INVOKABLE void onSplashDone();
    // A later link from the running instance's listener (a second start of the program).
    void receiveLink(const QString& link);
    // The signed-in flag moved: swap onboarding and the shell.
    void onAuthChanged(bool loggedIn);

    // At most one guest-limit dialog is scheduled or showing at a time.
    void showGuestLimitDialog();
    Q_INVOKABLE void guestLimitDialogClosed();
    void showPlayerError(const QString& message);

signals:
    void splashDoneChanged();
    void loggedInChanged();
    void tabRequestChanged();
    void guestLimitDialogRequested();
    void playerErrorNotice(const QString& message);
    // A deep link named a track to play.
    void trackLinkOpened(const QString& trackId);

private:
    QCoro::Task<> _finishSplash();
    void _handleLink(const QString& link);
    bool _windowShown() const;

    std::unique_ptr<KeyValueStore> _store;
    QPointer<ThemeProvider> _theme;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    std::optional<QString> _pendingLaunchLink;
    QStringList _linksBeforeSplash;
    bool _splashDone = false;
    bool _splashFinishing = false;
    bool _wasLoggedIn = false;
    bool _guestDialogOpen = false;
    int _tabRequest = -1;
};
