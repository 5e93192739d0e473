#include "playback/MpvAudioPlayer.h"

#include "playback/MpvLibrary.h"
#include "playback/MpvNode.h"
#include "playback/PlaybackLog.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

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

// A stream that plays this far past the point a new try went on from has healed: its tries renew.
constexpr qint64 healedAfterMs = 2000;
// How far mpv's first reports after a seek may lag its target and still be taken as the seek's.
constexpr qint64 seekLagMs = 1000;
// How often the position is asked for while playing: what the views show, four times a second.
// Observing it instead has mpv report it at every chunk of audio, about twenty times a second, and
// that cost as much CPU again as everything else the program does while it plays.
constexpr std::chrono::milliseconds positionPollInterval{250};

QString locationFor(const AudioSource& source)
{
    // An absolute path can never be taken for a protocol or an option.
    return source.kind == AudioSource::Kind::File ? QFileInfo(source.location).absoluteFilePath()
                                                  : source.location;
}
} // namespace

MpvAudioPlayer::Settings MpvAudioPlayer::Settings::fromEnvironment()
{
    using namespace std::chrono_literals;
    Settings settings;
    const QByteArray output = qgetenv("SONVIRA_AUDIO_OUTPUT");
    if (!output.isEmpty())
        settings.options.append({"ao", output});
    settings.retryDelays = {250ms, 500ms, 1s, 2s, 3s, 4s};
    return settings;
}

MpvAudioPlayer::Started MpvAudioPlayer::startMpv(const QString& libraryName,
                                                 const QList<std::pair<QByteArray, QByteArray>>& extraOptions)
{
    const MpvLibrary& library = MpvLibrary::load(libraryName);
    if (!library.error().isEmpty())
        return {.failure = u"libmpv could not be loaded: "_s + library.error()};
    mpv_handle* mpv = library.create();
    if (!mpv)
        return {.failure = u"libmpv could not be created"_s};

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
        // A broken connection is first resumed inside the stream at once and after a second; the
        // player's own tries from the position follow, on a schedule of its own.
        {"stream-lavf-o", "reconnect_delay_max=1"},
        // A stream is read a few seconds ahead, not whole, and what was played is mostly let go: the
        // service answers ranges at once, and a long track need not sit in memory.
        {"cache-secs", "10"},
        {"demuxer-readahead-secs", "10"},
        {"demuxer-max-bytes", "4MiB"},
        {"demuxer-max-back-bytes", "1MiB"},
        // The sound server is handed a quarter of a second at a time, whichever of them mpv finds.
        // At their defaults (a tenth of a second, a fiftieth for PipeWire) mpv's threads wake some
        // 280 times a second, and playing costs mpv and the server about three times the CPU. A
        // volume change is heard once what was handed over has played; pause, seek and a new item
        // do not wait for it.
        {"pulse-buffer", "250"},
        {"pipewire-buffer", "250"},
        {"alsa-buffer-time", "250000"},
    };
    const auto set = [&](const char* name, const char* value) {
        if (const int result = library.setOptionString(mpv, name, value); result < 0)
            qCWarning(lcPlayer) << "mpv option" << name << "not set:" << library.errorString(result);
    };
    for (const auto& [name, value] : options)
        set(name, value);
    for (const auto& [name, value] : extraOptions)
        set(name.constData(), value.constData());

    if (const int result = library.initialize(mpv); result < 0) {
        qCCritical(lcPlayer) << "mpv:" << library.errorString(result);
        library.terminateDestroy(mpv);
        return {.failure = u"libmpv could not be initialised"_s};
    }
    // Until its core has started, mpv makes the first playlist entry the current one whatever we
    // ask; it reports idle right after that, within milliseconds. Nothing is observed yet, so the
    // events before it say nothing of ours.
    for (;;) {
        const mpv_event* event = library.waitEvent(mpv, 5.0);
        if (event->event_id == MPV_EVENT_NONE) {
            library.terminateDestroy(mpv);
            return {.failure = u"libmpv did not start"_s};
        }
        if (event->event_id == MPV_EVENT_IDLE)
            return {.library = &library, .handle = mpv, .failure = {}};
    }
}

MpvAudioPlayer::MpvAudioPlayer(Settings settings, QObject* parent)
    : AudioPlayer(parent), _settings(std::move(settings)), _retry(new QTimer(this)),
      _positionPoll(new QTimer(this))
{
    _retry->setSingleShot(true);
    connect(_retry, &QTimer::timeout, this, &MpvAudioPlayer::tryAgain);
    _positionPoll->setInterval(positionPollInterval);
    connect(_positionPoll, &QTimer::timeout, this, &MpvAudioPlayer::askPosition);
    // libmpv refuses to start with a locale that writes numbers with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
}

void MpvAudioPlayer::warmUp()
{
    if (_startAsked)
        return;
    _startAsked = true;
    _starting = QtConcurrent::run(startMpv, _settings.library, _settings.options);
    _started = _starting.then(this, [this](const Started& started) { adopt(started); });
}

void MpvAudioPlayer::adopt(const Started& started)
{
    if (!started.handle) {
        // The program goes on without sound; every load says why.
        qCCritical(lcPlayer) << "Audio playback is off:" << started.failure;
        _startFailure = started.failure;
        _pendingProperties.clear();
        return;
    }
    _mpv = started.handle;
    _lib = started.library;

    const std::pair<Observed, const char*> observed[] = {
        {Observed::Duration, "duration"},
        {Observed::Pause, "pause"},
        {Observed::PausedForCache, "paused-for-cache"},
        {Observed::EofReached, "eof-reached"},
        {Observed::IdleActive, "idle-active"},
    };
    for (const auto& [id, name] : observed)
        _lib->observeProperty(_mpv, quint64(id), name, MPV_FORMAT_NODE);

    // After each item ends, mpv waits for us before it opens another. The end is handled first
    // (the events come in order), so the stop on a failed item lands before mpv can go on: without
    // this, a program busy for a moment finds mpv far down a list of items that all fail to open.
    if (const int result = _lib->hookAdd(_mpv, 0, "on_after_end_file", 0); result < 0)
        qCWarning(lcPlayer) << "mpv hook not added:" << _lib->errorString(result);

    _lib->setWakeupCallback(
        _mpv,
        [](void* context) {
            // Called on one of libmpv's threads: only queue the drain, once per batch.
            auto* self = static_cast<MpvAudioPlayer*>(context);
            if (!self->_drainQueued.exchange(true))
                QMetaObject::invokeMethod(self, &MpvAudioPlayer::drainEvents, Qt::QueuedConnection);
        },
        this);

    for (const auto& [name, value] : std::exchange(_pendingProperties, {}))
        setProperty(name.constData(), value);
}

MpvAudioPlayer::~MpvAudioPlayer()
{
    settlePendingLoad(u"the player went away"_s);
    if (!_mpv && _startAsked && _startFailure.isEmpty()) {
        // Started on the worker and not taken over yet: it is this player's to end.
        _starting.waitForFinished();
        if (const Started started = _starting.result(); started.handle)
            started.library->terminateDestroy(started.handle);
        return;
    }
    if (!_mpv)
        return;
    _lib->setWakeupCallback(_mpv, nullptr, nullptr);
    _lib->terminateDestroy(_mpv);
}

QCoro::Task<> MpvAudioPlayer::load(QList<AudioSource> sources, int initialIndex)
{
    if (sources.isEmpty())
        throw LoadError("empty source list");
    dropList();
    warmUp();
    QPointer<MpvAudioPlayer> self(this);
    if (!_mpv && _startFailure.isEmpty()) {
        const quint64 list = _lists;
        ++_loadsAwaitingStart;
        publishState();
        co_await _started;
        if (!self)
            throw LoadError("the player went away");
        --_loadsAwaitingStart;
        if (list != _lists) {
            publishState();
            throw LoadError("replaced by a newer list or stopped");
        }
    }
    if (!_mpv) {
        publishState();
        throw LoadError(_startFailure.toStdString());
    }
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
    }

    QPromise<QString> outcome;
    QFuture<QString> opened = outcome.future();
    outcome.start();
    _loadOutcome.emplace(std::move(outcome));
    const quint64 list = _lists;
    _awaitedEntry = _entryOfSource[initial];
    _current = initial;
    // A seek made while mpv started has the item open there.
    startItem(initial, std::exchange(_seekOnLoad, std::nullopt).value_or(0));
    publishState();

    QString error = co_await opened;
    if (!self)
        throw LoadError("the player went away");
    if (list != _lists)
        throw LoadError("replaced by a newer list or stopped");
    // Until now a failure of the item is still the failure of this load.
    _awaitedEntry.reset();
    if (error.isEmpty())
        error = std::exchange(_lateLoadError, QString());
    publishState();
    if (!error.isEmpty())
        throw LoadError(error.toStdString());
}

void MpvAudioPlayer::insert(int index, const QList<AudioSource>& sources, Placement placement)
{
    if (_sources.isEmpty() || sources.isEmpty())
        return;
    index = std::clamp(index, 0, int(_sources.size()));
    // mpv appends the new entries at the end of its playlist; they are moved to their places after.
    QList<int> playlist = _order.sources();
    for (int& source : playlist) {
        if (source >= index)
            source += int(sources.size());
    }
    int inserted = 0;
    for (const AudioSource& source : sources) {
        const qint64 entry = appendEntry(source);
        if (entry < 0)
            break;
        _sources.insert(index + inserted, source);
        _entryOfSource.insert(index + inserted, entry);
        playlist.append(index + inserted);
        ++inserted;
    }
    _order.insert(index, inserted, _current.value_or(-1), placement);
    if (_current && *_current >= index)
        *_current += inserted;
    reorderPlaylist(playlist);
}

void MpvAudioPlayer::remove(int index)
{
    if (index < 0 || index >= _sources.size())
        return;
    if (_sources.size() == 1) {
        stop();
        return;
    }
    const std::optional<int> before = _current;
    int current = heldSource();
    if (index == current) {
        std::optional<int> takeOver = _order.successor(index, _loop);
        if (!takeOver) {
            // The end of the list: paused on the item before it.
            takeOver = _order.previous(index, LoopMode::Off);
            setProperty("pause", true);
        }
        current = *takeOver;
        startItem(current, 0);
    }
    command({u"playlist-remove"_s, _order.positionOf(index)});
    _sources.removeAt(index);
    _entryOfSource.removeAt(index);
    _order.remove(index);
    _current = current > index ? current - 1 : current;
    if (!before || *before == index || *_current != (*before > index ? *before - 1 : *before))
        emit currentIndexChanged(*_current);
    publishState();
}

void MpvAudioPlayer::move(int from, int to)
{
    const int count = int(_sources.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    // mpv's target is the entry whose place it takes: later than the moved one, that is one further.
    if (!_order.isShuffled())
        command({u"playlist-move"_s, from, to > from ? to + 1 : to});
    _sources.move(from, to);
    _entryOfSource.move(from, to);
    _order.move(from, to);
    if (_current)
        _current = PlayOrder::movedSource(*_current, from, to);
}

void MpvAudioPlayer::keepOnlyCurrent()
{
    if (!_current)
        return;
    const int keep = heldSource();
    const int kept = _order.positionOf(keep);
    // From the end, so that mpv shifts no entry that is taken out after.
    for (int position = int(_sources.size()) - 1; position >= 0; --position) {
        if (position != kept)
            command({u"playlist-remove"_s, position});
    }
    _sources = {_sources[keep]};
    _entryOfSource = {_entryOfSource[keep]};
    _order.reset(1, _order.isShuffled(), 0);
    if (std::exchange(_current, 0) != keep)
        emit currentIndexChanged(0);
}

int MpvAudioPlayer::heldSource() const
{
    if (_requestedEntry) {
        if (const int requested = int(_entryOfSource.indexOf(*_requestedEntry)); requested >= 0)
            return requested;
    }
    return *_current;
}

void MpvAudioPlayer::play()
{
    if (_halted && _current) {
        startItem(*_current, _positionMs);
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
    if (!_current && _loadsAwaitingStart > 0) {
        // The load that waits for mpv to start opens its item there.
        if (!index) {
            _seekOnLoad = _positionMs = std::max<qint64>(positionMs, 0);
            emit positionChanged(_positionMs);
        }
        return;
    }
    const bool stopped = _halted || _retry->isActive();
    if (index && (index != _current || stopped || _openingEntry)) {
        startItem(*index, positionMs);
        return;
    }
    if (_requestedEntry || _openingEntry) {
        // mpv cannot seek in an item it has not loaded yet: the seek is made once it has.
        _seekOnLoad = _positionMs = std::max<qint64>(positionMs, 0);
        emit positionChanged(_positionMs);
        return;
    }
    if (stopped) {
        // The item starts there when it is played or tried again.
        _positionMs = std::max<qint64>(positionMs, 0);
        emit positionChanged(_positionMs);
        return;
    }
    const qint64 target = std::max<qint64>(positionMs, 0);
    if (!seekTo(target))
        return;
    _positionMs = target;
    emit positionChanged(_positionMs);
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
        const mpv_event* event = _lib->waitEvent(_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(taken(*event));
    }
}

MpvAudioPlayer::Event MpvAudioPlayer::taken(const mpv_event& event)
{
    Event taken;
    taken.id = event.event_id;
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        taken.entryId = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        taken.entryId = end->playlist_entry_id;
        taken.endReason = end->reason;
        taken.error = end->error;
        break;
    }
    case MPV_EVENT_HOOK:
        taken.hookId = static_cast<const mpv_event_hook*>(event.data)->id;
        break;
    case MPV_EVENT_COMMAND_REPLY:
        taken.commandId = event.reply_userdata;
        taken.error = event.error;
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        const auto* change = static_cast<const mpv_event_property*>(event.data);
        taken.property = Observed(event.reply_userdata);
        if (event.error >= 0 && change->format == MPV_FORMAT_NODE)
            taken.value = MpvNode::toVariant(*static_cast<const mpv_node*>(change->data));
        break;
    }
    default:
        break;
    }
    return taken;
}

void MpvAudioPlayer::handleEvent(const Event& event)
{
    switch (event.id) {
    case MPV_EVENT_START_FILE:
        handleStartFile(event.entryId);
        break;
    case MPV_EVENT_FILE_LOADED:
        handleFileLoaded();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (_seek && _seek->taken)
            _seek->restarted = true;
        askPosition();
        return;
    case MPV_EVENT_COMMAND_REPLY:
        if (_seek && _seek->commandId == event.commandId) {
            if (event.error < 0) {
                // No restart follows: the reports of where it plays count again.
                qCDebug(lcPlayer) << "mpv seek failed:" << _lib->errorString(event.error);
                _seek.reset();
            } else {
                _seek->taken = true;
            }
        }
        return;
    case MPV_EVENT_END_FILE:
        handleEndFile(event.entryId, event.endReason, event.error);
        break;
    case MPV_EVENT_HOOK:
        _lib->hookContinue(_mpv, event.hookId);
        return;
    case MPV_EVENT_PROPERTY_CHANGE:
    case MPV_EVENT_GET_PROPERTY_REPLY:
        handleProperty(event.property, event.value);
        break;
    default:
        return;
    }
    publishState();
}

void MpvAudioPlayer::handleStartFile(qint64 entryId)
{
    qCDebug(lcPlayer) << "mpv opens entry" << entryId;
    if (_requestedEntry) {
        // mpv may have begun another entry before it took the request: that is not a move.
        if (*_requestedEntry != entryId)
            return;
        _requestedEntry.reset();
    } else if (_halted || _retry->isActive()) {
        return; // begun by mpv before it was stopped on the failed item
    }
    const int source = int(_entryOfSource.indexOf(entryId));
    if (source < 0)
        return;
    _openingEntry = entryId;
    _seek.reset();
    _positionMs = _startAt && _startAt->first == entryId ? _startAt->second : 0;
    _durationMs.reset();
    if (_current == source)
        return;
    _current = source;
    _resumedAtMs.reset();
    _triesUsed = 0;
    emit currentIndexChanged(source);
}

void MpvAudioPlayer::handleFileLoaded()
{
    if (!_openingEntry)
        return;
    const qint64 entry = *std::exchange(_openingEntry, std::nullopt);
    if (_startAt) {
        // Items mpv goes on to by itself start at their beginning.
        setProperty("start", u"none"_s);
        _startAt.reset();
    }
    if (const std::optional<qint64> target = std::exchange(_seekOnLoad, std::nullopt))
        seekTo(*target);
    if (_awaitedEntry == entry)
        settlePendingLoad(QString());
}

void MpvAudioPlayer::handleEndFile(qint64 entryId, int reason, int error)
{
    qCDebug(lcPlayer) << "mpv ends entry" << entryId << "reason" << reason << _lib->errorString(error);
    if (_openingEntry == entryId)
        _openingEntry.reset();
    if (!isActive(entryId)) {
        if (_awaitedEntry == entryId && _requestedEntry != entryId && _loadOutcome &&
            (reason == MPV_END_FILE_REASON_STOP || reason == MPV_END_FILE_REASON_QUIT))
            settlePendingLoad(u"stopped before it opened"_s);
        return;
    }
    if (reason == MPV_END_FILE_REASON_ERROR) {
        // Only an item that could not be opened is worth another try; a missing audio output or an
        // unknown format stays so.
        fail(QString::fromUtf8(_lib->errorString(error)), error == MPV_ERROR_LOADING_FAILED);
    } else if (reason == MPV_END_FILE_REASON_EOF) {
        failIfCutOff();
    }
}

void MpvAudioPlayer::handleProperty(Observed which, const QVariant& value)
{
    // Reports of an entry mpv had begun before it was stopped on a failed item are not ours.
    const bool stopped = _halted || _retry->isActive();
    switch (which) {
    case Observed::TimePos:
        // Until the item asked for has loaded, reports are of the item before it. mpv starts an item
        // slightly below zero while its audio output fills up.
        if (value.isValid() && !stopped && !_requestedEntry && !_openingEntry) {
            const qint64 reported = std::max<qint64>(std::llround(value.toDouble() * 1000.0), 0);
            if (_seek) {
                // Once mpv has finished a seek it reports the target, then the audio being played,
                // which lags the target by what the output holds (a fifth of a second with the null
                // output, and while paused it stays there): the target stands until the position
                // moves past it.
                const bool lagging = reported < _seek->targetMs && _seek->targetMs - reported <= seekLagMs;
                if (!_seek->restarted || lagging)
                    break;
                if (reported > _seek->targetMs)
                    _seek.reset();
            }
            _positionMs = reported;
            emit positionChanged(_positionMs);
            if (_resumedAtMs && _positionMs >= *_resumedAtMs + healedAfterMs) {
                _resumedAtMs.reset();
                _triesUsed = 0;
            }
        }
        break;
    case Observed::Duration:
        if (stopped)
            break;
        _durationMs =
            value.isValid() ? std::optional<qint64>(std::llround(value.toDouble() * 1000.0)) : std::nullopt;
        emit durationChanged(_durationMs);
        break;
    case Observed::Pause:
        _paused = value.toBool();
        if (_paused)
            _positionPoll->stop();
        else
            _positionPoll->start();
        askPosition(); // where it paused, or where it goes on from
        break;
    case Observed::PausedForCache:
        _pausedForCache = value.toBool();
        break;
    case Observed::EofReached:
        _eofReached = value.toBool();
        // The last item stays open at its end instead of ending.
        if (_eofReached && _current && isActive(_entryOfSource[*_current]))
            failIfCutOff();
        break;
    case Observed::IdleActive:
        _idle = value.toBool();
        break;
    }
}

bool MpvAudioPlayer::isActive(qint64 entryId) const
{
    return _current && !_halted && !_retry->isActive() && !_requestedEntry &&
           _entryOfSource.value(*_current, -1) == entryId;
}

bool MpvAudioPlayer::failIfCutOff()
{
    // A stream whose connection drops for good ends like a complete one, only too early.
    if (_sources[*_current].kind != AudioSource::Kind::Stream || !_durationMs ||
        !endsTooEarly(_positionMs, *_durationMs))
        return false;
    fail(u"the stream ended at %1 ms of %2 ms"_s.arg(_positionMs).arg(*_durationMs), true);
    return true;
}

void MpvAudioPlayer::fail(const QString& why, bool canHeal)
{
    const qint64 entry = _entryOfSource[*_current];
    // Left alone, mpv would go on to the next entry.
    command({u"stop"_s, u"keep-playlist"_s});
    _openingEntry.reset();
    _eofReached = false;
    _pausedForCache = false;

    if (canHeal && _sources[*_current].kind == AudioSource::Kind::Stream &&
        _triesUsed < _settings.retryDelays.size()) {
        const auto wait = _settings.retryDelays[_triesUsed++];
        qCDebug(lcPlayer) << "Stream broke (" << why << "): try" << _triesUsed << "of"
                          << _settings.retryDelays.size() << "from" << _positionMs << "ms in" << wait.count()
                          << "ms";
        _retry->start(wait);
        return;
    }

    _halted = true;
    _triesUsed = 0;
    _resumedAtMs.reset();
    setProperty("pause", true);
    _paused = true;
    if (_awaitedEntry != entry) {
        emit playbackError(why);
    } else if (_loadOutcome) {
        settlePendingLoad(why);
    } else {
        _lateLoadError = why;
    }
}

void MpvAudioPlayer::tryAgain()
{
    if (!_current)
        return;
    _resumedAtMs = _positionMs;
    startItem(*_current, _positionMs, false);
    publishState();
}

void MpvAudioPlayer::askPosition()
{
    if (_mpv)
        _lib->getPropertyAsync(_mpv, quint64(Observed::TimePos), "time-pos", MPV_FORMAT_NODE);
}

void MpvAudioPlayer::publishState()
{
    ProcessingState state = ProcessingState::Ready;
    if (_loadsAwaitingStart > 0)
        state = ProcessingState::Loading;
    else if (_sources.isEmpty())
        state = ProcessingState::Idle;
    else if (_openingEntry || _awaitedEntry || _requestedEntry)
        state = ProcessingState::Loading;
    else if (_retry->isActive())
        state = ProcessingState::Buffering;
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
    if (!_mpv)
        return MPV_ERROR_UNINITIALIZED;
    MpvNode node(args);
    const int result = _lib->commandNode(_mpv, node.get(), nullptr);
    if (result < 0)
        qCDebug(lcPlayer) << "mpv" << args.value(0).toString() << "failed:" << _lib->errorString(result);
    return result;
}

bool MpvAudioPlayer::seekTo(qint64 positionMs)
{
    if (!_mpv)
        return false;
    // mpv may report a restart of the item's own start, or of an earlier seek, after this one was
    // asked for: only its answer to the command, which comes in order with its events, tells them apart.
    _seek = Seek{.targetMs = positionMs, .commandId = ++_seeksSent};
    MpvNode node(QVariantList{u"seek"_s, double(positionMs) / 1000.0, u"absolute"_s});
    if (const int result = _lib->commandNodeAsync(_mpv, _seek->commandId, node.get()); result < 0) {
        qCDebug(lcPlayer) << "mpv seek failed:" << _lib->errorString(result);
        _seek.reset();
        return false;
    }
    return true;
}

void MpvAudioPlayer::setProperty(const char* name, const QVariant& value)
{
    if (!_mpv) {
        // While mpv starts, the latest value of each property waits for it.
        if (_startFailure.isEmpty()) {
            const auto same = [name](const auto& pending) { return pending.first == name; };
            _pendingProperties.removeIf(same);
            _pendingProperties.append({QByteArray(name), value});
        }
        return;
    }
    MpvNode node(value);
    const int result = _lib->setProperty(_mpv, name, MPV_FORMAT_NODE, node.get());
    if (result < 0)
        qCDebug(lcPlayer) << "mpv property" << name << "not set:" << _lib->errorString(result);
}

QVariant MpvAudioPlayer::property(const QString& name) const
{
    mpv_node node;
    if (!_mpv || _lib->getProperty(_mpv, name.toUtf8().constData(), MPV_FORMAT_NODE, &node) < 0)
        return {};
    const QVariant value = MpvNode::toVariant(node);
    _lib->freeNodeContents(&node);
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
    ++_lists;
    command({u"stop"_s});
    if (_startAt)
        setProperty("start", u"none"_s);
    _sources.clear();
    _entryOfSource.clear();
    _order.clear();
    _current.reset();
    _requestedEntry.reset();
    _openingEntry.reset();
    _awaitedEntry.reset();
    _lateLoadError.clear();
    _startAt.reset();
    _seekOnLoad.reset();
    _halted = false;
    _retry->stop();
    _triesUsed = 0;
    _resumedAtMs.reset();
    _eofReached = false;
}

void MpvAudioPlayer::settlePendingLoad(const QString& error)
{
    if (!_loadOutcome)
        return;
    _loadOutcome->addResult(error);
    _loadOutcome->finish();
    _loadOutcome.reset();
}

void MpvAudioPlayer::startItem(int source, qint64 positionMs, bool renewTries)
{
    _halted = false;
    _seekOnLoad.reset();
    _retry->stop();
    if (renewTries) {
        _triesUsed = 0;
        _resumedAtMs.reset();
    }
    const qint64 entry = _entryOfSource[source];
    // The position is where mpv opens the item, so not a moment of its beginning is heard first.
    if (positionMs > 0) {
        _startAt = std::pair{entry, positionMs};
        setProperty("start", QString::number(double(positionMs) / 1000.0, 'f', 3));
    } else if (std::exchange(_startAt, std::nullopt)) {
        setProperty("start", u"none"_s);
    }
    if (command({u"playlist-play-index"_s, _order.positionOf(source)}) >= 0)
        _requestedEntry = entry;
}

void MpvAudioPlayer::reorderPlaylist(QList<int> from)
{
    // Bring mpv's playlist from the old play order to the new one by moves, which leave the item
    // that plays alone. Positions before `to` are already in place, so the entry to move is later.
    const QList<int>& target = _order.sources();
    for (int to = 0; to < target.size(); ++to) {
        if (from[to] == target[to])
            continue;
        const int at = int(from.indexOf(target[to], to + 1));
        command({u"playlist-move"_s, at, to});
        from.move(at, to);
    }
}
