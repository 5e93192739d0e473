#pragma once

#include "platform/MediaSession.h"
#include "playback/TrackSources.h"

class DownloadsProvider;
class PlayerProvider;
class ServiceAddresses;

// The media session of the player: the current track's tag with the downloaded cover when there is
// one, the transport and modes, told to the platform's media controls; their commands go to the
// player, and links, raising the window and quitting to the root.
class PlayerMediaSession : public MediaSession
{
    Q_OBJECT

public:
    // All three outlive the session.
    PlayerMediaSession(PlayerProvider* player, const ServiceAddresses* addresses,
                       DownloadsProvider* downloads, QObject* parent = nullptr);

    State state() const override;
    qint64 positionMs() const override;

    void play() override;
    void pause() override;
    void playPause() override;
    // Pauses and goes back to the start of the track.
    void stop() override;
    void next() override;
    void previous() override;
    void seek(qint64 positionMs) override;
    void setVolume(double volume) override;
    void setShuffle(bool enabled) override;
    void setLoop(Loop loop) override;
    void openLink(const QString& link) override { emit linkOpened(link); }
    void raise() override { emit raiseRequested(); }
    void quit() override { emit quitRequested(); }

signals:
    void linkOpened(const QString& link);
    void raiseRequested();
    void quitRequested();

private:
    PlayerProvider* _player;
    DownloadsProvider* _downloads;
    TrackSources _tags;
};
