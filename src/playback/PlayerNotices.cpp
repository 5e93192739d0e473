/*
 * Writes a failed track to the log and passes a message to the handler when one is set. The
 * technical reason stays at debug level, below the log category's default.
 */
#include "playback/PlayerNotices.h"

#include "playback/PlaybackLog.h"

using namespace Qt::StringLiterals;

namespace {
// A track as the event log names it: «title» — artist.
QString logName(const Track& track)
{
    // Title and artist go in with a single arg() call, so a title containing "%2" is not itself
    // filled in.
    return track.artist().isEmpty() ? u"«%1»"_s.arg(track.title())
                                    : u"«%1» — %2"_s.arg(track.title(), track.artist());
}
} // namespace

void PlayerNotices::loadFailed(const Track& track, const char* reason) const
{
    qCDebug(lcPlayer) << "load failed:" << reason;
    qCWarning(lcPlayer).noquote() << u"Не удалось открыть %1"_s.arg(logName(track));
    if (_handler)
        _handler(u"Не удалось загрузить «%1»"_s.arg(track.title()));
}

void PlayerNotices::playbackFailed(const Track& track, const QString& reason) const
{
    qCDebug(lcPlayer) << "playback failed:" << reason;
    qCWarning(lcPlayer).noquote() << u"Воспроизведение %1 прервалось"_s.arg(logName(track));
    if (_handler)
        _handler(u"Проблема с воспроизведением. Проверьте соединение."_s);
}
