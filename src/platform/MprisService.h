#pragma once

#include "platform/MediaSession.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <optional>

class MprisPlayerAdaptor;

// The media session on the session bus (MPRIS 2): while it lives it owns
// org.mpris.MediaPlayer2.sonvira with the root and player interfaces at /org/mpris/MediaPlayer2.
// PropertiesChanged goes out only for values that moved; the position is read on demand and
// never announced, and a jump of it is told by the Seeked signal.
class MprisService : public QObject, public QDBusContext
{
    Q_OBJECT

public:
    static inline const QString serviceName = QStringLiteral("org.mpris.MediaPlayer2.sonvira");
    static inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");

    // `session` outlives this object.
    explicit MprisService(MediaSession* session, QObject* parent = nullptr);
    ~MprisService() override;

    // Publishes the session on `bus`. False, with one log line, when there is no bus or the name is
    // taken: the program then runs without it.
    bool publish(QDBusConnection bus);

private:
    void announceChanges();

    MediaSession* _session;
    MprisPlayerAdaptor* _player;
    std::optional<QDBusConnection> _bus;
    MediaSession::State _announced;
};
