#pragma once

#include "core/Track.h"

#include <functional>

// What the player tells when a track cannot be played: a line in the event log that names the track,
// and the notice the root shows — «Не удалось загрузить «title»» for a track that does not open,
// "Проблема с воспроизведением. Проверьте соединение." when playing breaks off. Until the root says
// where notices go, only the log is written.
class PlayerNotices
{
public:
    using Handler = std::function<void(const QString& message)>;

    void setHandler(Handler handler) { _handler = std::move(handler); }

    // The reason goes to the debug log only.
    void loadFailed(const Track& track, const char* reason) const;
    void playbackFailed(const Track& track, const QString& reason) const;

private:
    Handler _handler;
};
