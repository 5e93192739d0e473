#include "playback/MpvAudioPlayer.h"

#include "playback/MpvNode.h"
#include "playback/PlaybackLog.h"

#include <QFileInfo>
#include <QPointer>

#include <qcorofuture.h>

#include <mpv/client.h>

#include <clocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// How much shorter than its length an item may end without counting as cut off: the audio output
// still holds a moment of it when mpv moves on, and the length of some streams is an estimate.
bool endsTooEarly(qint64 positionMs, qint64 durationMs)
{
    return positionMs + std::max<qint64>(1500, durationMs / 10) < durationMs;
}

QString locationFor(const AudioSource& source)
{
    // An absolute path can never be taken for a protocol or an option.
    return source.kind == AudioSource::Kind::File ? QFileInfo(source.location).absoluteFilePath()
                                                  : source.location;
}
} // namespace

MpvAudioPlayer::MpvAudioPlayer(QObject* parent) : AudioPlayer(parent)
{
    // libmpv refuses to start with a locale that writes numbers with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    _mpv = mpv_create();
    if (!_mpv)
        qFatal("libmpv could not be created");

    // Nothing of the user's mpv set-up, no scripts, no download hook, no video, no key bindings.
    const std::pair<const char*, const char*> options[] = {
        {"config", "no"},
        {"load-scripts", "no"},
        // The scripts built into libmpv are switched off one by one.
        {"osc", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"ytdl", "no"},
        {"vid", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"terminal", "no"},
        {"idle", "yes"},
        {"pause", "yes"},
        // The last item stays open at its end, so the end of the list is reported as completed.
        {"keep-open", "yes"},
        {"gapless-audio", "yes"},
        {"prefetch-playlist", "yes"},
        {"audio-client-name", "Sonvira"},
    };
    for (const auto& [name, value] : options)
        mpv_set_option_string(_mpv, name, value);
    const QByteArray output = qgetenv("SONVIRA_AUDIO_OUTPUT");
    if (!output.isEmpty())
        mpv_set_option_string(_mpv, "ao", output.constData());

    if (mpv_initialize(_mpv) < 0)
        qFatal("libmpv could not be initialised");

    const std::pair<Observed, const char*> observed[] = {
        {Observed::TimePos, "time-pos"},
        {Observed::Duration, "duration"},
        {Observed::Pause, "pause"},
        {Observed::PausedForCache, "paused-for-cache"},
        {Observed::EofReached, "eof-reached"},
        {Observed::IdleActive, "idle-active"},
    };
    for (const auto& [id, name] : observed)
        mpv_observe_property(_mpv, quint64(id), name, MPV_FORMAT_NODE);

    // Until its core has started, mpv makes the first playlist entry the current one whatever we
    // ask; it reports idle right after that, within milliseconds.
    for (;;) {
        const mpv_event* event = mpv_wait_event(_mpv, 5.0);
        if (event->event_id == MPV_EVENT_NONE)
            qFatal("libmpv did not start");
        if (event->event_id == MPV_EVENT_IDLE)
            break;
        handleEvent(*event);
    }

    mpv_set_wakeup_callback(
        _mpv,
        [](void* context) {
            // Called on one of libmpv's threads: only queue the drain, once per batch.
            auto* self = static_cast<MpvAudioPlayer*>(context);
            if (!self->_drainQueued.exchange(true))
                QMetaObject::invokeMethod(self, &MpvAudioPlayer::drainEvents, Qt::QueuedConnection);
        },
        this);
}

MpvAudioPlayer::~MpvAudioPlayer()
{
    settlePendingLoad(u"the player went away"_s);
    mpv_set_wakeup_callback(_mpv, nullptr, nullptr);
    mpv_terminate_destroy(_mpv);
}

QCoro::Task<> MpvAudioPlayer::load(QList<AudioSource> sources, int initialIndex)
{
    if (sources.isEmpty())
        throw LoadError("empty source list");
    dropList();
    setProperty("pause", true);

    const int initial = std::clamp(initialIndex, 0, int(sources.size()) - 1);
    _sources = std::move(sources);
    _entryOfSource.fill(0, _sources.size());
    _order.reset(int(_sources.size()), _order.isShuffled(), initial);
    for (const int source : _order.sources()) {
        const qint64 entry = appendEntry(_sources[source]);
        if (entry < 0) {
            dropList();
            throw LoadError("the source list could not be handed to mpv");
        }
        _entryOfSource[source] = entry;
        _sourceOfEntry.insert(entry, source);
    }

    QPromise<QString> outcome;
    QFuture<QString> opened = outcome.future();
    outcome.start();
    _loadOutcome.emplace(std::move(outcome));
    _awaitedEntry = _entryOfSource[initial];
    startItem(initial, 0);
    _current = initial;
    publishState();

    QPointer<MpvAudioPlayer> self(this);
    const QString error = co_await opened;
    if (!self)
        throw LoadError("the player went away");
    if (!error.isEmpty())
        throw LoadError(error.toStdString());
}

void MpvAudioPlayer::append(const AudioSource& source)
{
    if (_sources.isEmpty())
        return;
    const qint64 entry = appendEntry(source);
    if (entry < 0)
        return;
    const int index = int(_sources.size());
    _sources.append(source);
    _entryOfSource.append(entry);
    _sourceOfEntry.insert(entry, index);
    const int position = _order.append(_current.value_or(-1));
    if (position != index)
        command({u"playlist-move"_s, index, position});
}

void MpvAudioPlayer::play()
{
    if (_halted && _current) {
        startItem(*_current, 0);
    } else if (_eofReached) {
        // At the end of the list: play means hearing the last item again, not silence.
        command({u"seek"_s, 0, u"absolute"_s});
    }
    setProperty("pause", false);
}

void MpvAudioPlayer::pause()
{
    setProperty("pause", true);
}

void MpvAudioPlayer::stop()
{
    dropList();
    setProperty("pause", true);
    publishState();
}

void MpvAudioPlayer::seek(qint64 positionMs, std::optional<int> index)
{
    if (index && (*index < 0 || *index >= _sources.size()))
        return;
    if (index && (index != _current || _halted || _openingEntry)) {
        startItem(*index, positionMs);
        return;
    }
    command({u"seek"_s, double(positionMs) / 1000.0, u"absolute"_s});
}

std::optional<int> MpvAudioPlayer::nextIndex() const
{
    return _current ? _order.next(*_current, _loop) : std::nullopt;
}

std::optional<int> MpvAudioPlayer::previousIndex() const
{
    return _current ? _order.previous(*_current, _loop) : std::nullopt;
}

void MpvAudioPlayer::setVolume(double volume)
{
    setProperty("volume", std::clamp(volume, 0.0, 1.0) * 100.0);
}

void MpvAudioPlayer::setLoopMode(LoopMode mode)
{
    _loop = mode;
    setProperty("loop-file", mode == LoopMode::One ? u"inf"_s : u"no"_s);
    setProperty("loop-playlist", mode == LoopMode::All ? u"inf"_s : u"no"_s);
}

void MpvAudioPlayer::setShuffle(bool enabled)
{
    if (enabled == _order.isShuffled())
        return;
    const QList<int> before = _order.sources();
    _order.setShuffled(enabled, _current.value_or(0));
    reorderPlaylist(before);
}

void MpvAudioPlayer::drainEvents()
{
    _drainQueued = false;
    QPointer<MpvAudioPlayer> self(this);
    // Handlers of our signals may call back into the player, or even delete it.
    while (self) {
        const mpv_event* event = mpv_wait_event(_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvAudioPlayer::handleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        handleStartFile(static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id);
        break;
    case MPV_EVENT_FILE_LOADED:
        handleFileLoaded();
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        handleEndFile(end->playlist_entry_id, end->reason, end->error);
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* change = static_cast<const mpv_event_property*>(event.data);
        const QVariant value = change->format == MPV_FORMAT_NODE
                                   ? MpvNode::toVariant(*static_cast<const mpv_node*>(change->data))
                                   : QVariant();
        handleProperty(Observed(event.reply_userdata), value);
        break;
    }
    default:
        return;
    }
    publishState();
}

void MpvAudioPlayer::handleStartFile(qint64 entryId)
{
    qCDebug(lcPlayer) << "mpv opens entry" << entryId;
    _openingEntry = entryId;
    _positionMs = 0;
    _durationMs.reset();
    _cutOffReported = false;
    const auto source = _sourceOfEntry.constFind(entryId);
    // After a failed load mpv may start the next entry before it is stopped: that is not a move.
    if (source == _sourceOfEntry.cend() || _halted || _current == *source)
        return;
    _current = *source;
    emit currentIndexChanged(*source);
}

void MpvAudioPlayer::handleFileLoaded()
{
    if (!_openingEntry)
        return;
    const qint64 entry = *std::exchange(_openingEntry, std::nullopt);
    if (_seekOnLoad && _seekOnLoad->first == entry)
        command({u"seek"_s, double(_seekOnLoad->second) / 1000.0, u"absolute"_s});
    _seekOnLoad.reset();
    if (_awaitedEntry == entry)
        settlePendingLoad(QString());
}

void MpvAudioPlayer::handleEndFile(qint64 entryId, int reason, int error)
{
    qCDebug(lcPlayer) << "mpv ends entry" << entryId << "reason" << reason << mpv_error_string(error);
    if (_openingEntry == entryId)
        _openingEntry.reset();
    if (reason == MPV_END_FILE_REASON_ERROR) {
        const QString message = QString::fromUtf8(mpv_error_string(error));
        if (_awaitedEntry == entryId) {
            // The initial item did not open: stay on it instead of letting mpv skip ahead.
            _halted = true;
            command({u"stop"_s, u"keep-playlist"_s});
            settlePendingLoad(message);
        } else if (_sourceOfEntry.contains(entryId)) {
            emit playbackError(message);
        }
        return;
    }
    if (reason == MPV_END_FILE_REASON_EOF && _sourceOfEntry.contains(entryId)) {
        reportIfCutOff();
        return;
    }
    if (_awaitedEntry == entryId &&
        (reason == MPV_END_FILE_REASON_STOP || reason == MPV_END_FILE_REASON_QUIT))
        settlePendingLoad(u"stopped before it opened"_s);
}

void MpvAudioPlayer::handleProperty(Observed which, const QVariant& value)
{
    switch (which) {
    case Observed::TimePos:
        // mpv starts an item slightly below zero while its audio output fills up.
        if (value.isValid()) {
            _positionMs = std::max<qint64>(std::llround(value.toDouble() * 1000.0), 0);
            emit positionChanged(_positionMs);
        }
        break;
    case Observed::Duration:
        _durationMs =
            value.isValid() ? std::optional<qint64>(std::llround(value.toDouble() * 1000.0)) : std::nullopt;
        emit durationChanged(_durationMs);
        break;
    case Observed::Pause:
        _paused = value.toBool();
        break;
    case Observed::PausedForCache:
        _pausedForCache = value.toBool();
        break;
    case Observed::EofReached:
        _eofReached = value.toBool();
        if (_eofReached)
            reportIfCutOff(); // the last item stays open at its end instead of ending
        break;
    case Observed::IdleActive:
        _idle = value.toBool();
        break;
    }
}

void MpvAudioPlayer::reportIfCutOff()
{
    // A stream whose connection drops ends like a complete one, only too early.
    if (_cutOffReported || !_durationMs || !endsTooEarly(_positionMs, *_durationMs))
        return;
    _cutOffReported = true;
    emit playbackError(u"the stream ended at %1 ms of %2 ms"_s.arg(_positionMs).arg(*_durationMs));
}

void MpvAudioPlayer::publishState()
{
    ProcessingState state = ProcessingState::Ready;
    if (_sources.isEmpty())
        state = ProcessingState::Idle;
    else if (_openingEntry || _awaitedEntry)
        state = ProcessingState::Loading;
    else if (_idle || _halted)
        state = ProcessingState::Idle;
    else if (_eofReached)
        state = ProcessingState::Completed;
    else if (_pausedForCache)
        state = ProcessingState::Buffering;

    const std::pair<bool, ProcessingState> now{!_paused, state};
    if (_published == now)
        return;
    _published = now;
    emit stateChanged(now.first, now.second);
}

int MpvAudioPlayer::command(const QVariantList& args)
{
    MpvNode node(args);
    const int result = mpv_command_node(_mpv, node.get(), nullptr);
    if (result < 0)
        qCDebug(lcPlayer) << "mpv" << args.value(0).toString() << "failed:" << mpv_error_string(result);
    return result;
}

void MpvAudioPlayer::setProperty(const char* name, const QVariant& value)
{
    MpvNode node(value);
    const int result = mpv_set_property(_mpv, name, MPV_FORMAT_NODE, node.get());
    if (result < 0)
        qCDebug(lcPlayer) << "mpv property" << name << "not set:" << mpv_error_string(result);
}

QVariant MpvAudioPlayer::property(const QString& name) const
{
    mpv_node node;
    if (mpv_get_property(_mpv, name.toUtf8().constData(), MPV_FORMAT_NODE, &node) < 0)
        return {};
    const QVariant value = MpvNode::toVariant(node);
    mpv_free_node_contents(&node);
    return value;
}

qint64 MpvAudioPlayer::appendEntry(const AudioSource& source)
{
    if (command({u"loadfile"_s, locationFor(source), u"append"_s}) < 0)
        return -1;
    const qint64 count = property(u"playlist-count"_s).toLongLong();
    const QVariant id = property(u"playlist/%1/id"_s.arg(count - 1));
    return id.isValid() ? id.toLongLong() : -1;
}

void MpvAudioPlayer::dropList()
{
    settlePendingLoad(u"replaced by a newer list"_s);
    command({u"stop"_s});
    _sources.clear();
    _entryOfSource.clear();
    _sourceOfEntry.clear();
    _order.clear();
    _current.reset();
    _openingEntry.reset();
    _seekOnLoad.reset();
    _halted = false;
    _eofReached = false;
}

void MpvAudioPlayer::settlePendingLoad(const QString& error)
{
    _awaitedEntry.reset();
    if (!_loadOutcome)
        return;
    _loadOutcome->addResult(error);
    _loadOutcome->finish();
    _loadOutcome.reset();
}

void MpvAudioPlayer::startItem(int source, qint64 positionMs)
{
    _halted = false;
    const qint64 entry = _entryOfSource[source];
    if (positionMs > 0)
        _seekOnLoad = std::pair{entry, positionMs};
    command({u"playlist-play-index"_s, _order.positionOf(source)});
}

void MpvAudioPlayer::reorderPlaylist(QList<int> from)
{
    // Bring mpv's playlist from the old play order to the new one by moves, which leave the item
    // that plays alone. Positions before `to` are already in place, so the entry to move is later.
    const QList<int>& target = _order.sources();
    for (int to = 0; to < target.size(); ++to) {
        const int at = int(from.indexOf(target[to]));
        if (at == to)
            continue;
        command({u"playlist-move"_s, at, to});
        from.move(at, to);
    }
}
