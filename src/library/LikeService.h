#pragma once

#include "core/QmlRootInstance.h"
#include "core/Track.h"
#include "library/PendingLikes.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>
#include <optional>

class ApiService;
class DownloadsProvider;
class KeyValueStore;
class Likes;
class SessionState;

// Every change of the likes besides the start-up restore: the like controls' one flow, the offline
// queue of downloaded tracks' likes and its replay, and the sync with the service. A shared object
// made by the root; QML calls it as `LikeService`.
//
// The flow: the heart flips at once in Likes, the whole track goes to the service, and when no
// answer comes the control's failure reaction runs. A control asks with
//   LikeService.toggle(track, LikeService.TrackMenu, row)
// and shows notice(view, text) when `view` is itself; the view is held weakly, so a failure that
// comes back after it left shows nothing.
//
// The sync: the service's list replaces the local likes once per signed-in user (once the saved
// state says who is signed in at start-up, again after a sign-out and sign-in, even as the same user,
// and when the user name changes), on the favourites' refresh button and after an import; each sync
// then starts the replay of the offline likes. One sync runs at a time, so answers never land out
// of order: a sync asked for while one runs is answered by it, and an answer that comes after another
// user signed in is dropped and asked for again. A like or unlike made here while the answer is on
// its way outlives it: the answer may predate it.
class LikeService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
    Q_PROPERTY(int pendingLikesCount READ pendingLikesCount NOTIFY pendingLikesChanged)

public:
    enum class Control {
        DesktopPlayer, // like button of the desktop full player: reverts silently
        DesktopBar,    // like button of the desktop bottom bar: reverts silently
        DownloadsRow,  // heart of a downloads row: keeps the wish offline
        PlayerDetails, // heart beside title and artist in the player: keeps offline, else reverts
        OptionsSheet,  // like entry of the player's options sheet: keeps offline, else reverts with a
                       // notice (the sheet has closed: the player screen shows it)
        TrackMenu,     // like entry of a track row's menu: reverts, with a notice while the row is shown
    };
    Q_ENUM(Control)

    enum class Outcome {
        Answered,    // the service answered (whatever it said): the local change stays
        Reverted,    // no answer: the heart is back as it was
        KeptOffline, // no answer: the wish waits in the offline queue
        Unsaved,     // no answer: reverted, and the asking view, while it exists, is told networkErrorNotice
        Unchanged,   // no answer, and the downloads row's track is no longer downloaded
    };
    Q_ENUM(Outcome)

    static inline const QString networkErrorNotice = QStringLiteral("Ошибка сети — изменение не сохранено");
    static inline const QString refreshFailedNotice =
        QStringLiteral("Не удалось обновить избранное. Проверьте соединение.");

    // The track the player holds for an id (the current one first, else the first queued), or none.
    using PlayingTrackLookup = std::function<std::optional<Track>(const QString& id)>;

    // The shared objects the likes work with; all outlive this object.
    struct Shared
    {
        KeyValueStore* store;
        SessionState* session;
        Likes* likes;
        ApiService* api;
        DownloadsProvider* downloads;
    };

    explicit LikeService(Shared shared, QObject* parent = nullptr);

    static LikeService* create(QQmlEngine*, QJSEngine*) { return QmlRootInstance<LikeService>::get(); }

    // The root hands the player's lookup; until then a like keeps the control's own track.
    void setPlayingTrackLookup(PlayingTrackLookup lookup) { _playingTrack = std::move(lookup); }
    // Reads the offline likes once the store is open.
    QCoro::Task<> init();

    // The flow for a control; callers do not wait for it.
    Q_INVOKABLE void toggle(const Track& track, Control control, QObject* view = nullptr);
    // The flow itself. `view` is the control's view: the notice is asked for only while it exists.
    QCoro::Task<Outcome> run(Track track, Control control, QPointer<QObject> view = {});

    // Flips the local state of one id and gives the new state: a like stores the player's track for
    // the id, else `fromControl` (the track of the control that asked) when it has that id.
    bool toggleFavorite(const QString& id, const Track& fromControl = Track());
    // Puts the local state of one id back after a like request found no service.
    void revertFavorite(const QString& id, bool wasFavorite, const Track& track);
    // Replaces the likes by the service's list, in its order (tracks without an id are left out).
    void syncFavorites(const QList<Track>& tracks);

    // Keeps the wish for a downloaded track while a signed-in user's like request found no service.
    // False, changing nothing, when the track is not downloaded or nobody is signed in.
    bool keepOfflineLike(const Track& track, bool liked);
    Q_INVOKABLE bool hasPendingLike(const QString& id) const { return _pendingLikes.contains(id); }
    int pendingLikesCount() const { return int(_pendingLikes.size()); }
    // Sends the pending wishes to the service in order, only into the account of the user who made
    // them; the first request without an answer, or with a refusal, ends the replay and keeps the
    // rest. A replay asked for while one runs starts when that one has ended, so each entry is sent
    // by one replay.
    QCoro::Task<> syncPendingLikes();

    bool syncing() const { return _syncing; }
    // The favourites' refresh button: the sync, and a failure is told to `view`.
    Q_INVOKABLE void refresh(QObject* view);
    // Fetches the service's likes, puts them in place of the local ones, then starts the replay;
    // ends when the sync that answers it has ended. With `failureView`, a failure is told to it.
    // Nothing happens for a guest.
    QCoro::Task<> syncFromService(QPointer<QObject> failureView = {});

signals:
    void syncingChanged();
    void pendingLikesChanged();
    // The replay has ended (for a replay waiting its turn).
    void replayEnded();
    // The sync has ended (for a sync asked for while it ran).
    void syncEnded();
    // A floating message for the listener, shown by `view` only.
    void notice(QObject* view, const QString& text);

private:
    QCoro::Task<> _toggle(Track track, Control control, QPointer<QObject> view);
    void _checkUser();
    void _setSyncing(bool syncing);
    void _readPendingLikes();
    void _writePendingLikes();
    void _dropLikesOfOtherUsers();
    void _forgetPendingLike(const QString& id);

    KeyValueStore* _store;
    SessionState* _session;
    Likes* _likes;
    QPointer<ApiService> _api;
    QPointer<DownloadsProvider> _downloads;
    PlayingTrackLookup _playingTrack;

    PendingLikes _pendingLikes;
    // Whose account the pending likes go to: the user signed in when they were kept.
    std::optional<QString> _pendingLikesUser;
    bool _replaying = false;

    bool _syncing = false;
    QSet<QString> _editedDuringSync;    // the likes changed here while the running sync waits
    QPointer<QObject> _failureView;     // the view the running sync tells its failure
    std::optional<QString> _syncedUser; // the user name of the last sync by itself
};
