/*
 * Puts a media session on D-Bus as the MPRIS player interface, translating both ways: milliseconds
 * to microseconds, enums to names, track ids to object paths. Getters ask the session for a fresh
 * state on each call and keep no copy, and commands go straight to the session once their
 * arguments are checked. The static announcedProperties() builds the same values from a given
 * state, so that change signals and property reads agree. Both share metadataOf() and the name
 * tables below.
 */
#include "platform/MprisPlayerAdaptor.h"

#include "platform/DeepLink.h"

#include <QDBusContext>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
using Status = MediaSession::Status;
using Loop = MediaSession::Loop;

// MediaSession counts in milliseconds, the bus in microseconds: multiply on the way out, divide on
// the way in.
constexpr qint64 usPerMs = 1000;

// Every enumerator needs a row in its table: nameOf() reads the row it finds without testing for
// the end of the array.
const std::pair<Status, QString> statusNames[] = {
    {Status::Stopped, u"Stopped"_s}, {Status::Playing, u"Playing"_s}, {Status::Paused, u"Paused"_s}};
// Read in both directions: loopName() looks up by value, setLoopStatus() by name.
const std::pair<Loop, QString> loopNames[] = {
    {Loop::None, u"None"_s}, {Loop::Track, u"Track"_s}, {Loop::Playlist, u"Playlist"_s}};

template <typename Enum, std::size_t N> QString nameOf(const std::pair<Enum, QString> (&names)[N], Enum value)
{
    return std::find_if(std::begin(names), std::end(names),
                        [value](const auto& n) { return n.first == value; })
        ->second;
}

QString statusName(Status status)
{
    return nameOf(statusNames, status);
}

QString loopName(Loop loop)
{
    return nameOf(loopNames, loop);
}

// The track id goes in even without a track, as the "no track" path; the other keys are added only
// when there is something to tell.
QVariantMap metadataOf(const MediaSession::State& state)
{
    QVariantMap metadata{
        {u"mpris:trackid"_s, QVariant::fromValue(MprisPlayerAdaptor::trackPath(state.trackId))}};
    if (state.trackId.isEmpty())
        return metadata;
    metadata.insert(u"xesam:title"_s, state.title);
    if (!state.artists.isEmpty())
        metadata.insert(u"xesam:artist"_s, state.artists);
    // An unknown length leaves the key out instead of sending 0. A known 215000 ms goes out as
    // 215000000.
    if (state.lengthMs)
        metadata.insert(u"mpris:length"_s, qlonglong(*state.lengthMs * usPerMs));
    if (!state.artUrl.isEmpty())
        metadata.insert(u"mpris:artUrl"_s, state.artUrl.toString(QUrl::FullyEncoded));
    return metadata;
}
} // namespace

MprisPlayerAdaptor::MprisPlayerAdaptor(QObject* object, QDBusContext* calls, MediaSession* session)
    : QDBusAbstractAdaptor(object), _calls(calls), _session(session)
{
}

// The keys must match the Q_PROPERTY names, since clients match them with what they read. Position
// is left out because it moves all the time, and the rates and CanControl because they are
// constant.
QVariantMap MprisPlayerAdaptor::announcedProperties(const MediaSession::State& state)
{
    return {
        {u"PlaybackStatus"_s, statusName(state.status)},
        {u"LoopStatus"_s, loopName(state.loop)},
        {u"Shuffle"_s, state.shuffle},
        {u"Metadata"_s, metadataOf(state)},
        {u"Volume"_s, state.volume},
        {u"CanGoNext"_s, state.canGoNext},
        {u"CanGoPrevious"_s, state.canGoPrevious},
        {u"CanPlay"_s, state.canPlay},
        {u"CanPause"_s, state.canPause},
        {u"CanSeek"_s, state.canSeek},
    };
}

QDBusObjectPath MprisPlayerAdaptor::trackPath(const QString& trackId)
{
    if (trackId.isEmpty())
        return QDBusObjectPath(u"/org/mpris/MediaPlayer2/TrackList/NoTrack"_s);
    // Any id as one path element: letters and digits stay, every other byte becomes "_XX".
    QString element;
    // "a-1" becomes "a_2d1". The underscore is escaped too, as "_5f", so two different ids cannot
    // end in the same path. The cast to unsigned char keeps bytes above 0x7f from turning negative
    // where char is signed.
    for (const char byte : trackId.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            element += QLatin1Char(char(c));
        else
            element += u"_%1"_s.arg(uint(c), 2, 16, QLatin1Char('0'));
    }
    return QDBusObjectPath(u"/org/sonvira/track/"_s + element);
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return statusName(_session->state().status);
}

QString MprisPlayerAdaptor::loopStatus() const
{
    return loopName(_session->state().loop);
}

// A name that is not in the table leaves the loop mode as it is.
void MprisPlayerAdaptor::setLoopStatus(const QString& status)
{
    const auto named = std::find_if(std::begin(loopNames), std::end(loopNames),
                                    [&status](const auto& n) { return n.second == status; });
    if (named != std::end(loopNames))
        _session->setLoop(named->first);
}

void MprisPlayerAdaptor::setRate(double rate)
{
    if (rate == 0.0)
        _session->pause();
}

bool MprisPlayerAdaptor::shuffle() const
{
    return _session->state().shuffle;
}

void MprisPlayerAdaptor::setShuffle(bool enabled)
{
    _session->setShuffle(enabled);
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return metadataOf(_session->state());
}

double MprisPlayerAdaptor::volume() const
{
    return _session->state().volume;
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    // NaN is turned away first, as std::clamp would hand it through: its comparisons are all
    // false. Other values are brought into range, so 1.4 becomes 1.0.
    if (!std::isnan(volume))
        _session->setVolume(std::clamp(volume, 0.0, 1.0));
}

qlonglong MprisPlayerAdaptor::position() const
{
    return _session->positionMs() * usPerMs;
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return _session->state().canGoNext;
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return _session->state().canGoPrevious;
}

bool MprisPlayerAdaptor::canPlay() const
{
    return _session->state().canPlay;
}

bool MprisPlayerAdaptor::canPause() const
{
    return _session->state().canPause;
}

bool MprisPlayerAdaptor::canSeek() const
{
    return _session->state().canSeek;
}

// Called through the session's seeked signal; Qt relays an adaptor's own signals to the bus.
void MprisPlayerAdaptor::announceSeek(qint64 positionMs)
{
    emit Seeked(positionMs * usPerMs);
}

void MprisPlayerAdaptor::Play()
{
    _session->play();
}

void MprisPlayerAdaptor::Pause()
{
    _session->pause();
}

void MprisPlayerAdaptor::PlayPause()
{
    _session->playPause();
}

void MprisPlayerAdaptor::Stop()
{
    _session->stop();
}

void MprisPlayerAdaptor::Next()
{
    _session->next();
}

void MprisPlayerAdaptor::Previous()
{
    _session->previous();
}

// The offset is relative and may be negative. At 200000 ms of a 215000 ms track, an offset of
// 20000000 gives a target of 220000 and so the next track; with -300000000 the target is -100000
// and playback goes to 0. When the length is unknown there is no upper limit.
void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    const MediaSession::State state = _session->state();
    if (!state.canSeek)
        return;
    const qint64 target = _session->positionMs() + offset / usPerMs;
    // Past the end is the next track; before the start is the start.
    if (state.lengthMs && target > *state.lengthMs) {
        // With no next track the request is dropped and the position stays.
        if (state.canGoNext)
            _session->next();
        return;
    }
    _session->seek(std::max<qint64>(target, 0));
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position)
{
    const MediaSession::State state = _session->state();
    // A position for a track that is no longer current, or outside the track, is ignored.
    if (!state.canSeek || trackId != trackPath(state.trackId) || position < 0)
        return;
    // The sign was tested before this division on purpose: -500 / 1000 is 0 and would pass as the
    // start of the track.
    const qint64 positionMs = position / usPerMs;
    if (state.lengthMs && positionMs > *state.lengthMs)
        return;
    _session->seek(positionMs);
}

void MprisPlayerAdaptor::OpenUri(const QString& uri)
{
    const QUrl link(uri);
    // The scheme alone is not enough: a link without a track id is not passed on from here.
    if (link.scheme() == DeepLink::kScheme && DeepLink::trackId(link)) {
        _session->openLink(uri);
        return;
    }
    // A file goes the way of the files given on the command line; a file that does not play is
    // told to the listener there.
    if (link.isLocalFile()) {
        _session->openLink(DeepLink::filesMessage({uri}));
        return;
    }
    // Works only while a bus call is being handled, since the reply goes to the caller that the
    // context knows.
    _calls->sendErrorReply(QDBusError::InvalidArgs, u"Not a sonvira:// link to a track or a file: "_s + uri);
}
