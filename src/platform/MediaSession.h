#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// What the desktop's media controls show and ask of the player, free of any one platform: the
// state as a value, the position read when asked, and the commands. The program fills it; a
// platform piece (MprisService on the session bus) publishes it.
class MediaSession : public QObject
{
    Q_OBJECT

public:
    enum class Status { Stopped, Playing, Paused };
    enum class Loop { None, Track, Playlist };

    struct State
    {
        Status status = Status::Stopped;
        // The current track; an empty id when there is none.
        QString trackId;
        QString title;
        QStringList artists;
        std::optional<qint64> lengthMs;
        QUrl artUrl; // the cover: a file on disk or an address; empty for none
        double volume = 1.0;
        bool shuffle = false;
        Loop loop = Loop::None;
        bool canGoNext = false;
        bool canGoPrevious = false;
        bool canPlay = false;
        bool canPause = false;
        bool canSeek = false;

        friend bool operator==(const State&, const State&) = default;
    };

    using QObject::QObject;

    virtual State state() const = 0;
    // Read on demand: the position is never announced.
    virtual qint64 positionMs() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playPause() = 0;
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    // A position within the current track.
    virtual void seek(qint64 positionMs) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setShuffle(bool enabled) = 0;
    virtual void setLoop(Loop loop) = 0;
    // A "sonvira://" link that names a track.
    virtual void openLink(const QString& link) = 0;
    virtual void raise() = 0;
    virtual void quit() = 0;

signals:
    // state() may have moved.
    void stateChanged();
    // The position jumped (a seek), rather than moving on with playback.
    void seeked(qint64 positionMs);
};
