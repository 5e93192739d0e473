#pragma once

#include "core/QmlRootInstance.h"
#include "library/DownloadsProvider.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <optional>

// The likes' sync with the service, a shared object made by the root, so that the hearts are right
// from the start and not only once the favourites screen was shown. The service's list replaces the
// local likes once per signed-in user (once the saved state says who is signed in at start-up, again
// after a sign-out and sign-in, even as the same user, and when the user name changes), and on the
// favourites screen's refresh button; each sync then starts the replay of the offline likes.
//
// One sync runs at a time, so answers never land out of order: a refresh asked for while one runs
// is answered by it (and told its failure), and an answer that comes after another user signed in
// is dropped and asked for again. The screen's buttons play the likes from C++'s own list.
class FavoritesModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    static inline const QString refreshFailedNotice =
        QStringLiteral("Не удалось обновить избранное. Проверьте соединение.");

    FavoritesModel(PlayerProvider* player, ApiService* api, DownloadsProvider* downloads,
                   QObject* parent = nullptr);

    static FavoritesModel* create(QQmlEngine*, QJSEngine*) { return QmlRootInstance<FavoritesModel>::get(); }

    bool loading() const { return _loading; }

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
