#pragma once

#include "core/Track.h"
#include "library/DownloadsProvider.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The one flow of every like control: the heart flips at once in the player's likes, the whole
// track goes to the service, and when no answer comes the control's failure reaction runs. The
// controls differ only in that reaction.
//
// run() is the flow itself. A control in QML creates a LikeFlow with its `control` and the shared
// objects, and calls toggle(): the object stands for the control's view (it dies with it) and tells
// notice() when the control shows networkErrorNotice.
//
//   LikeFlow { control: LikeFlow.DesktopBar; player: PlayerProvider; api: ApiService; downloads:
//   DownloadsProvider }
class LikeFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Control control READ control WRITE setControl NOTIFY controlChanged)
    Q_PROPERTY(PlayerProvider* player READ player WRITE setPlayer NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(DownloadsProvider* downloads READ downloads WRITE setDownloads NOTIFY servicesChanged REQUIRED)

public:
    enum class Control {
        DesktopPlayer, // like button of the desktop full player: reverts silently
        DesktopBar,    // like button of the desktop bottom bar: reverts silently
        DownloadsRow,  // heart of a downloads row: keeps the wish offline
        PlayerDetails, // heart beside title and artist in the player: keeps offline, else reverts
        OptionsSheet,  // like entry of the player's options sheet: keeps offline, else reverts with a notice
        TrackMenu,     // like entry of a track row's menu: reverts, with a notice while the row is shown
    };
    Q_ENUM(Control)

    enum class Outcome {
        Answered,    // the service answered (whatever it said): the local change stays
        Reverted,    // no answer: the heart is back as it was
        KeptOffline, // no answer: the wish waits in the offline queue
        Unsaved,     // no answer: reverted, and the control shows networkErrorNotice for 2 s
        Unchanged,   // no answer, and nothing could be done (the downloads row's track is not
                     // downloaded, or the shared objects are gone)
    };
    Q_ENUM(Outcome)

    static inline const QString networkErrorNotice = QStringLiteral("Ошибка сети — изменение не сохранено");

    struct Services
    {
        QPointer<PlayerProvider> player;
        QPointer<ApiService> api;
        QPointer<DownloadsProvider> downloads;
    };

    // Runs the flow for the track. `view` is the control's view; the notice of the track menu is
    // asked for only while it still exists.
    static QCoro::Task<Outcome> run(Services services, Track track, Control control,
                                    QPointer<QObject> view = {});

    explicit LikeFlow(QObject* parent = nullptr);
    LikeFlow(Services services, QObject* parent = nullptr);

    Control control() const { return _control; }
    void setControl(Control control);
    PlayerProvider* player() const { return _services.player; }
    void setPlayer(PlayerProvider* player);
    ApiService* api() const { return _services.api; }
    void setApi(ApiService* api);
    DownloadsProvider* downloads() const { return _services.downloads; }
    void setDownloads(DownloadsProvider* downloads);

    // Runs the flow for this control; callers do not wait for it.
    Q_INVOKABLE void toggle(const Track& track);

signals:
    void controlChanged();
    void servicesChanged();
    // The control shows this text in red for 2 seconds.
    void notice(const QString& text);

private:
    QCoro::Task<> _toggle(Track track);

    Services _services;
    Control _control = Control::TrackMenu;
};
