#pragma once

#include "library/DownloadsProvider.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <optional>

// The favourites screen's sync with the service. The service's list replaces the local likes once
// per signed-in user (at the first display after a sign-in, again after a sign-out and sign-in, even
// as the same user, and when the user name changes), and on the refresh button; each sync then
// starts the replay of the offline likes.
//
// One sync runs at a time, so answers never land out of order: a refresh asked for while one runs
// is answered by it (and told its failure), and an answer that comes after another user signed in
// is dropped and asked for again. The screen's buttons play the likes from C++'s own list.
class FavoritesModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(PlayerProvider* player READ player WRITE setPlayer NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(DownloadsProvider* downloads READ downloads WRITE setDownloads NOTIFY servicesChanged REQUIRED)

public:
    static inline const QString refreshFailedNotice =
        QStringLiteral("Не удалось обновить избранное. Проверьте соединение.");

    // A model that QML creates with its screen gets the shared objects as properties; the first
    // sync is checked once the player is set.
    explicit FavoritesModel(QObject* parent = nullptr);
    FavoritesModel(PlayerProvider* player, ApiService* api, DownloadsProvider* downloads,
                   QObject* parent = nullptr);

    bool loading() const { return _loading; }
    PlayerProvider* player() const { return _player; }
    void setPlayer(PlayerProvider* player);
    ApiService* api() const { return _api; }
    void setApi(ApiService* api);
    DownloadsProvider* downloads() const { return _downloads; }
    void setDownloads(DownloadsProvider* downloads);

    // The refresh button: like the sync by itself, but a failure is told with notice().
    Q_INVOKABLE void refresh();
    // Plays the likes from this row; nothing for a row that is not there.
    Q_INVOKABLE void play(int row);
    // Plays a shuffled copy of the likes from its first track; the likes keep their order.
    Q_INVOKABLE void playShuffled();
    // Fetches the service's likes and puts them in place of the local ones; with `showError`, a
    // failure is told with notice(). Nothing happens for a guest.
    QCoro::Task<> syncFromApi(bool showError);

signals:
    void loadingChanged();
    void servicesChanged();
    // A floating message for the listener.
    void notice(const QString& text);

private:
    void _checkUser();
    void _setLoading(bool loading);

    QPointer<PlayerProvider> _player;
    QPointer<ApiService> _api;
    QPointer<DownloadsProvider> _downloads;
    bool _loading = false;
    bool _showError = false;            // the running sync tells its failure
    std::optional<QString> _syncedUser; // the user name of the last sync by itself
};
