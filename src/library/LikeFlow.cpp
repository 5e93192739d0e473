/*
 * Flips a like locally first, then asks the service, and undoes or queues the flip only when no
 * answer comes. toggle() starts the coroutine without waiting for its end; run() holds the whole
 * flow and needs no LikeFlow object, so the shared objects and the view are held weakly across the
 * wait.
 */
#include "library/LikeFlow.h"

#include "library/DownloadsProvider.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"

QCoro::Task<LikeFlow::Outcome> LikeFlow::run(Services services, Track track, Control control,
                                             QPointer<QObject> view)
{
    const QString id = track.id();
    const QPointer<PlayerProvider> player(services.player);
    const QPointer<DownloadsProvider> downloads(services.downloads);
    // Must be read before the toggle: for a track not yet liked it is false, so a revert passes
    // false and an offline wish passes true.
    const bool wasFavorite = player->isFavorite(id);
    player->toggleFavorite(id, track);

    QCoro::Task<std::optional<bool>> request = services.api->toggleFavorite(track);
    const std::optional<bool> answer = co_await request;
    // Only a missing value counts as a failure; an answer of false also ends the flow here.
    if (answer)
        co_return Outcome::Answered; // brought together with the service by its next sync
    if (!player || !downloads)
        co_return Outcome::Unchanged;

    const auto revert = [&] { player->revertFavorite(id, wasFavorite, track); };
    const auto keepOffline = [&] { return downloads->keepOfflineLike(track, !wasFavorite); };
    switch (control) {
    case Control::DesktopPlayer:
    case Control::DesktopBar:
        revert();
        co_return Outcome::Reverted;
    case Control::DownloadsRow:
        co_return keepOffline() ? Outcome::KeptOffline : Outcome::Unchanged;
    case Control::PlayerDetails:
        // While the wish is queued the heart stays flipped; the revert follows only when queuing
        // was turned down.
        if (keepOffline())
            co_return Outcome::KeptOffline;
        revert();
        co_return Outcome::Reverted;
    case Control::OptionsSheet:
        if (keepOffline())
            co_return Outcome::KeptOffline;
        revert();
        co_return Outcome::Unsaved;
    case Control::TrackMenu:
        revert();
        co_return view ? Outcome::Unsaved : Outcome::Reverted;
    }
    co_return Outcome::Reverted;
}

LikeFlow::LikeFlow(QObject* parent) : QObject(parent) {}

LikeFlow::LikeFlow(Services services, QObject* parent) : QObject(parent), _services(services) {}

void LikeFlow::setControl(Control control)
{
    if (_control == control)
        return;
    _control = control;
    emit controlChanged();
}

void LikeFlow::setPlayer(PlayerProvider* player)
{
    if (_services.player == player)
        return;
    _services.player = player;
    emit servicesChanged();
}

void LikeFlow::setApi(ApiService* api)
{
    if (_services.api == api)
        return;
    _services.api = api;
    emit servicesChanged();
}

void LikeFlow::setDownloads(DownloadsProvider* downloads)
{
    if (_services.downloads == downloads)
        return;
    _services.downloads = downloads;
    emit servicesChanged();
}

void LikeFlow::toggle(const Track& track)
{
    // The task is dropped, but a QCoro coroutine goes on without it, with its own copy of the
    // track.
    _toggle(track);
}

QCoro::Task<> LikeFlow::_toggle(Track track)
{
    if (!_services.player || !_services.api || !_services.downloads)
        co_return;
    QPointer<LikeFlow> self(this);
    QCoro::Task<Outcome> flow = run(_services, std::move(track), _control, QPointer<QObject>(this));
    const Outcome outcome = co_await flow;
    // This object may have died during the wait, so self is tested before the signal.
    if (self && outcome == Outcome::Unsaved)
        emit notice(networkErrorNotice);
}
