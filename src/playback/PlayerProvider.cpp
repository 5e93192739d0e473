#include "playback/PlayerProvider.h"

#include "core/JsonRead.h"
#include "core/KeyValueStore.h"
#include "playback/PlaybackLog.h"
#include "core/UriEncoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>
#include <qcorosignal.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
const QString loadFailedNotice = u"Не удалось загрузить «%1»"_s;
const QString playbackProblemNotice = u"Проблема с воспроизведением. Проверьте соединение."_s;
} // namespace

PlayerProvider::PlayerProvider(KeyValueStore* store, AudioPlayer* audioPlayer,
                               std::function<QString()> defaultBaseUrl, QObject* parent)
    : QObject(parent), _store(store), _audioPlayer(audioPlayer),
      _positionNotifier(new PlayerPositionNotifier(this)), _defaultBaseUrl(std::move(defaultBaseUrl))
{
    _audioPlayer->setParent(this);
    _saveTimer.setSingleShot(true);
    _saveTimer.setInterval(saveDelayMs);
    connect(&_saveTimer, &QTimer::timeout, this, &PlayerProvider::_saveStateNow);
    _sleepTimer.setSingleShot(true);
    connect(&_sleepTimer, &QTimer::timeout, this, &PlayerProvider::onSleepTimer);

    connect(_audioPlayer, &AudioPlayer::currentIndexChanged, this, &PlayerProvider::onIndexChanged);
    connect(_audioPlayer, &AudioPlayer::stateChanged, this, &PlayerProvider::onStateChanged);
    connect(_audioPlayer, &AudioPlayer::positionChanged, this, &PlayerProvider::onPosition);
    connect(_audioPlayer, &AudioPlayer::durationChanged, this, &PlayerProvider::onDuration);
    connect(_audioPlayer, &AudioPlayer::playbackError, this, &PlayerProvider::onPlaybackError);

    _loadState();
}

QString PlayerProvider::baseUrl() const
{
    if (_serverBase && !_serverBase->isEmpty())
        return *_serverBase;
    return _defaultBaseUrl();
}

QString PlayerProvider::coverUrl(const Track& track) const
{
    if (!track.isValid() || !track.cover() || track.cover()->isEmpty())
        return {};
    const QString& cover = *track.cover();
    if (cover.startsWith(u'/'))
        return baseUrl() + cover;
    if (cover.startsWith("data:"_L1) || cover.startsWith("http"_L1))
        return cover;
    return _proxied(cover);
}

QString PlayerProvider::streamUrl(const Track& track) const
{
    if (track.url().startsWith(u'/'))
        return baseUrl() + track.url();
    return _proxied(track.url());
}

QString PlayerProvider::_proxied(const QString& address) const
{
    return baseUrl() + "/api/proxy?url="_L1 + uri::component(address);
}

AudioSource PlayerProvider::_sourceFor(const Track& track) const
{
    AudioSource source;
    source.tag.id = track.id();
    source.tag.title = track.title();
    if (!track.artist().isEmpty())
        source.tag.artist = track.artist();
    const QString cover = coverUrl(track);
    if (!cover.isEmpty() && !cover.startsWith("data:"_L1)) {
        const QUrl art(cover, QUrl::StrictMode);
        if (art.isValid())
            source.tag.art = art;
    }

    static constexpr auto devicePrefix = "device:"_L1;
    if (const auto path = _localAudioPathLookup ? _localAudioPathLookup(track.id()) : std::nullopt) {
        source.kind = AudioSource::Kind::File;
        source.location = *path;
    } else if (track.url().startsWith(devicePrefix)) {
        // A file on this device: it plays from disk or fails to load, never through the proxy.
        source.kind = AudioSource::Kind::File;
        source.location = track.url().mid(devicePrefix.size());
    } else {
        source.kind = AudioSource::Kind::Stream;
        source.location = streamUrl(track);
    }
    return source;
}

void PlayerProvider::playList(const QList<Track>& tracks, int index)
{
    if (tracks.isEmpty())
        return;
    setQueue(tracks);
    _currentIndex = std::clamp(index, 0, int(_queue.size()) - 1);
    _loadTrack(_queue[_currentIndex]);
}

QCoro::Task<> PlayerProvider::_loadTrack(Track track)
{
    const quint64 generation = ++_loadGeneration;
    _current = track;
    _endedHandled = false;
    resetPosition();
    announce();

    QPointer<PlayerProvider> self(this);
    try {
        QList<AudioSource> sources;
        sources.reserve(_queue.size());
        for (const Track& entry : std::as_const(_queue))
            sources.append(_sourceFor(entry));
        co_await _audioPlayer->load(std::move(sources), _currentIndex);
        if (!self)
            co_return;
        _applyLoopMode();
        _audioPlayer->setShuffle(_shuffle);
        if (generation != _loadGeneration)
            co_return;
        _audioPlayer->play();
    } catch (const std::exception& error) {
        if (!self || generation != _loadGeneration)
            co_return;
        qCWarning(lcPlayer) << "Player error:" << error.what();
        if (_onPlayerError)
            _onPlayerError(loadFailedNotice.arg(track.title()));
        announce();
    }
    _saveState();
}

void PlayerProvider::next(bool automatic)
{
    if (_queue.isEmpty())
        return;
    if (const auto nextIndex = _audioPlayer->nextIndex()) {
        _audioPlayer->seek(0, *nextIndex);
    } else if (_repeatMode == RepeatMode::All || !automatic) {
        _audioPlayer->seek(0, 0);
        _audioPlayer->play();
    } else {
        _audioPlayer->pause();
    }
}

void PlayerProvider::prev()
{
    if (_queue.isEmpty())
        return;
    if (_positionNotifier->position() / 1000 >= 3) {
        _audioPlayer->seek(0);
    } else if (const auto previousIndex = _audioPlayer->previousIndex()) {
        _audioPlayer->seek(0, *previousIndex);
    } else if (_repeatMode == RepeatMode::All) {
        _audioPlayer->seek(0, int(_queue.size()) - 1);
    } else {
        _audioPlayer->seek(0);
    }
}

void PlayerProvider::togglePlay()
{
    if (!_current.isValid()) {
        if (_queue.isEmpty())
            return;
        _currentIndex = 0;
        _loadTrack(_queue[0]);
        return;
    }
    if (_audioPlayer->sourceCount() == 0 && !_queue.isEmpty()) {
        // A queue restored after a restart has no source list yet: play starts it where it was.
        _currentIndex = std::clamp(_currentIndex, 0, int(_queue.size()) - 1);
        _loadTrack(_queue[_currentIndex]);
        return;
    }
    if (_audioPlayer->isPlaying())
        _audioPlayer->pause();
    else
        _audioPlayer->play();
}

void PlayerProvider::jumpToQueueIndex(int index)
{
    if (index < 0 || index >= _queue.size())
        return;
    _currentIndex = index;
    if (_audioPlayer->sourceCount() != _queue.size()) {
        _loadTrack(_queue[index]);
        return;
    }
    _current = _queue[index];
    announce();
    _audioPlayer->seek(0, index);
    _audioPlayer->play();
    _saveState();
}

void PlayerProvider::addToQueue(const Track& track)
{
    _queue.append(track);
    ++_queueRevision;
    if (_audioPlayer->sourceCount() > 0)
        _audioPlayer->append(_sourceFor(track));
    announce();
}

void PlayerProvider::seek(qint64 positionMs)
{
    _audioPlayer->seek(positionMs);
}

void PlayerProvider::seekTo(double fraction)
{
    if (!std::isfinite(fraction))
        return;
    seek(std::llround(double(_positionNotifier->duration()) * fraction));
    _positionNotifier->forceNotify();
}

void PlayerProvider::setVolume(double volume)
{
    if (std::isnan(volume))
        return;
    _volume = std::clamp(volume, 0.0, 1.0);
    applyVolume();
    announce();
}

void PlayerProvider::toggleMute()
{
    _muted = !_muted;
    applyVolume();
    announce();
}

void PlayerProvider::toggleShuffle()
{
    _shuffle = !_shuffle;
    _audioPlayer->setShuffle(_shuffle);
    announce();
    _saveState();
}

void PlayerProvider::cycleRepeat()
{
    switch (_repeatMode) {
    case RepeatMode::Off:
        _repeatMode = RepeatMode::All;
        break;
    case RepeatMode::All:
        _repeatMode = RepeatMode::One;
        break;
    case RepeatMode::One:
        _repeatMode = RepeatMode::Off;
        break;
    }
    _applyLoopMode();
    announce();
    _saveState();
}

void PlayerProvider::_applyLoopMode()
{
    _audioPlayer->setLoopMode(loopMode());
}

AudioPlayer::LoopMode PlayerProvider::loopMode() const
{
    switch (_repeatMode) {
    case RepeatMode::All:
        return AudioPlayer::LoopMode::All;
    case RepeatMode::One:
        return AudioPlayer::LoopMode::One;
    case RepeatMode::Off:
        break;
    }
    return AudioPlayer::LoopMode::Off;
}

void PlayerProvider::_onEnded()
{
    if (_repeatMode == RepeatMode::One) {
        _audioPlayer->seek(0);
        _audioPlayer->play();
        return;
    }
    next(true);
}

void PlayerProvider::setLoggedIn(bool loggedIn, std::optional<QString> username)
{
    const auto apply = [this, loggedIn, username] {
        _isLoggedIn = loggedIn;
        _username = username;
    };
    apply();
    if (!_stateRestored)
        _replayAfterRestore.append(apply);
    _saveStateNow();
    announce();
}

QSet<QString> PlayerProvider::favorites() const
{
    QSet<QString> ids;
    for (const Track& track : _favorites.tracks())
        ids.insert(track.id());
    return ids;
}

bool PlayerProvider::toggleFavorite(const QString& id, const Track& fromControl)
{
    if (id.isEmpty())
        return false;
    const bool liked = !_favorites.contains(id);
    if (liked) {
        const auto queued =
            std::find_if(_queue.cbegin(), _queue.cend(), [&id](const Track& t) { return t.id() == id; });
        if (_current.isValid() && _current.id() == id)
            _favorites.insert(_current);
        else if (queued != _queue.cend())
            _favorites.insert(*queued);
        else if (fromControl.isValid() && fromControl.id() == id)
            _favorites.insert(fromControl);
    } else {
        _favorites.remove(id);
    }
    ++_favoritesRevision;
    announce();
    _saveState();
    emit favoriteToggled();
    return liked;
}

void PlayerProvider::revertFavorite(const QString& id, bool wasFavorite, const Track& track)
{
    if (id.isEmpty())
        return;
    if (!wasFavorite)
        _favorites.remove(id);
    else if (track.id() == id)
        _favorites.insert(track);
    ++_favoritesRevision;
    announce();
    _saveState();
}

void PlayerProvider::syncFavorites(const QList<Track>& tracks)
{
    _favorites.clear();
    for (const Track& track : tracks) {
        if (!track.id().isEmpty())
            _favorites.insert(track);
    }
    ++_favoritesRevision;
    announce();
}

QMetaObject::Connection PlayerProvider::addFavoritesListener(QObject* context, std::function<void()> listener)
{
    return connect(this, &PlayerProvider::favoriteToggled, context, std::move(listener));
}

void PlayerProvider::removeFavoritesListener(const QMetaObject::Connection& listener)
{
    disconnect(listener);
}

void PlayerProvider::clearUserState()
{
    const auto apply = [this] {
        _favorites.clear();
        ++_favoritesRevision;
        setQueue({});
        _currentIndex = -1;
        _current = Track();
    };
    apply();
    if (!_stateRestored)
        _replayAfterRestore.append(apply);
    _audioPlayer->stop();
    announce();
    _saveState();
}

void PlayerProvider::startSleepTimer(qint64 afterMs)
{
    _sleepTimer.start(std::chrono::milliseconds(std::max<qint64>(afterMs, 0)));
    _sleepEndsAt = QDateTime::currentDateTime().addMSecs(afterMs);
    announce();
}

void PlayerProvider::cancelSleepTimer()
{
    _sleepTimer.stop();
    _sleepEndsAt.reset();
    announce();
}

void PlayerProvider::onSleepTimer()
{
    _sleepEndsAt.reset();
    announce();
    _audioPlayer->stop();
    emit sleepTimerEnded();
}

void PlayerProvider::flushPendingSave()
{
    if (!_saveTimer.isActive())
        return;
    _saveTimer.stop();
    _saveStateNow();
}

void PlayerProvider::onIndexChanged(int index)
{
    if (index < 0 || index >= _queue.size() || index == _currentIndex)
        return;
    _currentIndex = index;
    _current = _queue[index];
    _endedHandled = false;
    resetPosition();
    announce();
    _saveState();
}

void PlayerProvider::onStateChanged(bool playing, AudioPlayer::ProcessingState state)
{
    using State = AudioPlayer::ProcessingState;
    const bool wasPlaying = _playing;
    _playing = playing;
    if (state == State::Completed) {
        if (!_endedHandled) {
            _endedHandled = true;
            _onEnded();
        }
    } else {
        _endedHandled = false;
    }
    _buffering = state == State::Loading || state == State::Buffering;
    if (_playing != wasPlaying || state == State::Loading || state == State::Ready)
        announce();
}

void PlayerProvider::onPosition(qint64 positionMs)
{
    _positionNotifier->update(positionMs, _positionNotifier->duration());
    // A guest hears the first 10 s of each play; a paused player is never stopped.
    if (_isLoggedIn || positionMs < guestLimitSeconds * 1000 || !_playing)
        return;
    _audioPlayer->pause();
    _audioPlayer->seek(0);
    if (_onGuestLimit)
        _onGuestLimit();
}

void PlayerProvider::onDuration(std::optional<qint64> durationMs)
{
    if (durationMs)
        _positionNotifier->update(_positionNotifier->position(), *durationMs);
}

void PlayerProvider::onPlaybackError(const QString& message)
{
    qCWarning(lcPlayer) << "Playback error:" << message;
    if (_onPlayerError)
        _onPlayerError(playbackProblemNotice);
}

void PlayerProvider::announce()
{
    Announced now;
    now.queueRevision = _queueRevision;
    now.currentIndex = _currentIndex;
    if (_current.isValid())
        now.currentId = _current.id();
    now.shuffle = _shuffle;
    now.repeatMode = _repeatMode;
    now.playing = _playing;
    now.buffering = _buffering;
    now.volume = _volume;
    now.muted = _muted;
    now.serverBase = _serverBase;
    now.isLoggedIn = _isLoggedIn;
    now.username = _username;
    now.sleepEndsAt = _sleepEndsAt;
    now.favoritesRevision = _favoritesRevision;

    const Announced before = std::exchange(_announced, now);
    if (now.queueRevision != before.queueRevision)
        emit queueChanged();
    if (now.currentIndex != before.currentIndex)
        emit currentIndexChanged();
    if (now.currentId != before.currentId) {
        emit currentChanged();
        emit currentIdChanged();
    }
    if (now.shuffle != before.shuffle)
        emit shuffleChanged();
    if (now.repeatMode != before.repeatMode)
        emit repeatModeChanged();
    if (now.playing != before.playing)
        emit playingChanged();
    if (now.buffering != before.buffering)
        emit bufferingChanged();
    if (now.volume != before.volume)
        emit volumeChanged();
    if (now.muted != before.muted)
        emit mutedChanged();
    if (now.serverBase != before.serverBase)
        emit serverBaseChanged();
    if (now.isLoggedIn != before.isLoggedIn)
        emit isLoggedInChanged();
    if (now.username != before.username)
        emit usernameChanged();
    if (now.sleepEndsAt != before.sleepEndsAt)
        emit sleepEndsAtChanged();
    if (now.favoritesRevision != before.favoritesRevision)
        emit favoritesChanged();
    emit changed();
}

void PlayerProvider::setQueue(QList<Track> tracks)
{
    _queue = std::move(tracks);
    ++_queueRevision;
}

void PlayerProvider::resetPosition()
{
    _positionNotifier->update(0, 0);
    _positionNotifier->forceNotify();
}

void PlayerProvider::applyVolume()
{
    _audioPlayer->setVolume(_muted ? 0.0 : _volume);
}

void PlayerProvider::_saveState()
{
    _saveTimer.start();
}

const QByteArray& PlayerProvider::encoded(EncodedTracks& cache, quint64 revision, const QList<Track>& tracks)
{
    if (cache.revision != revision) {
        QList<OrderedJsonObject> elements;
        elements.reserve(tracks.size());
        for (const Track& track : tracks)
            elements.append(track.toJson());
        cache.json = OrderedJsonObject::encode(elements);
        cache.revision = revision;
    }
    return cache.json;
}

void PlayerProvider::_saveStateNow()
{
    if (!_stateRestored) {
        _saveAfterRestore = true;
        return;
    }
    const auto textOrNull = [](const std::optional<QString>& text) {
        return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
    };

    OrderedJsonObject record;
    record.insertEncoded(u"queue"_s, encoded(_savedQueue, _queueRevision, _queue));
    record.insert(u"idx"_s, _currentIndex);
    if (_current.isValid())
        record.insert(u"current"_s, _current.toJson());
    else
        record.insert(u"current"_s, QJsonValue(QJsonValue::Null));
    record.insert(u"volume"_s, _volume);
    record.insert(u"muted"_s, _muted);
    record.insert(u"shuffle"_s, _shuffle);
    record.insert(u"repeat"_s, int(_repeatMode));
    record.insert(u"serverBase"_s, textOrNull(_serverBase));
    record.insertEncoded(u"favorites"_s, encoded(_savedFavorites, _favoritesRevision, _favorites.tracks()));
    record.insert(u"isLoggedIn"_s, _isLoggedIn);
    record.insert(u"username"_s, textOrNull(_username));
    _store->setString(QString::fromLatin1(stateKey), QString::fromUtf8(record.toJson()));
}

QCoro::Task<> PlayerProvider::restored()
{
    if (!_stateRestored) {
        auto ending = qCoro(this, &PlayerProvider::stateRestored);
        co_await ending;
    }
}

QCoro::Task<> PlayerProvider::_loadState()
{
    QPointer<PlayerProvider> self(this);
    const bool open = co_await _store->ready();
    if (!self)
        co_return;
    // Whatever the outcome, sign-in changes made meanwhile win over the stored state, and the saves
    // that waited are written.
    const auto finishRestore = qScopeGuard([this, &self] {
        if (!self)
            return;
        _stateRestored = true;
        const auto replay = std::exchange(_replayAfterRestore, {});
        for (const auto& change : replay)
            change();
        if (!replay.isEmpty())
            announce();
        if (std::exchange(_saveAfterRestore, false))
            _saveStateNow();
        emit stateRestored();
    });
    if (!open) {
        qCWarning(lcPlayer) << "Load state error: the store is not available";
        co_return;
    }

    std::optional<QString> text;
    try {
        const QString key = QString::fromLatin1(stateKey);
        text = _store->contains(key) ? _store->getString(key)
                                     : _store->getString(QString::fromLatin1(olderStateKey));
    } catch (const KeyValueStore::TypeError& error) {
        qCWarning(lcPlayer) << "Load state error:" << error.what();
        co_return;
    }
    if (!text)
        co_return;

    QFuture<SavedState> reading = QtConcurrent::run(&PlayerProvider::readSavedState, std::move(*text));
    SavedState saved = co_await reading;
    if (!self)
        co_return;
    const std::optional<QString> error = saved.error;
    restore(std::move(saved));
    if (error) {
        qCWarning(lcPlayer) << "Load state error:" << *error;
        co_return;
    }
    applyVolume();
    announce();
}

namespace {
std::optional<QList<Track>> readTracks(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Track> tracks;
    for (const QJsonValue& element : value.toArray()) {
        const auto track = element.isObject() ? Track::fromJson(element.toObject()) : std::nullopt;
        if (!track)
            return std::nullopt;
        tracks.append(*track);
    }
    return tracks;
}

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}
} // namespace

PlayerProvider::SavedState PlayerProvider::readSavedState(const QString& text)
{
    SavedState state;
    const auto stop = [&state](QString error) {
        state.error = std::move(error);
        return state;
    };
    const auto wrongType = [&stop](const char* member) {
        return stop(u"\"%1\" has the wrong type"_s.arg(QLatin1StringView(member)));
    };

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (!document.isObject())
        return stop(u"not a JSON object: "_s + parseError.errorString());
    const QJsonObject saved = document.object();

    const auto serverBase = json::text(saved, "serverBase"_L1);
    if (!serverBase)
        return wrongType("serverBase");
    state.serverBase = *serverBase;

    const auto volume = json::number(saved, "volume"_L1);
    if (!volume)
        return wrongType("volume");
    state.volume = volume->value_or(0.8);

    const auto muted = json::boolean(saved, "muted"_L1);
    if (!muted)
        return wrongType("muted");
    state.muted = muted->value_or(false);

    const auto shuffle = json::boolean(saved, "shuffle"_L1);
    if (!shuffle)
        return wrongType("shuffle");
    state.shuffle = shuffle->value_or(false);

    const auto repeat = json::integer(saved, "repeat"_L1);
    if (!repeat || (*repeat && (**repeat < 0 || **repeat > 2)))
        return stop(u"\"repeat\" is not 0, 1 or 2"_s);
    state.repeatMode = RepeatMode(repeat->value_or(0));

    const auto isLoggedIn = json::boolean(saved, "isLoggedIn"_L1);
    if (!isLoggedIn)
        return wrongType("isLoggedIn");
    state.isLoggedIn = isLoggedIn->value_or(false);

    const auto username = json::text(saved, "username"_L1);
    if (!username)
        return wrongType("username");
    state.username = *username;

    if (const QJsonValue queue = saved.value("queue"_L1); !isAbsent(queue)) {
        state.queue = readTracks(queue);
        if (!state.queue)
            return stop(u"\"queue\" is not a list of tracks"_s);
    }

    const auto index = json::integer(saved, "idx"_L1);
    if (!index ||
        (*index && (**index < std::numeric_limits<int>::min() || **index > std::numeric_limits<int>::max())))
        return wrongType("idx");
    state.currentIndex = int(index->value_or(-1));

    if (const QJsonValue current = saved.value("current"_L1); !isAbsent(current)) {
        state.current = current.isObject() ? Track::fromJson(current.toObject()) : std::nullopt;
        if (!state.current)
            return stop(u"\"current\" is not a track"_s);
    }

    if (const QJsonValue favorites = saved.value("favorites"_L1); !isAbsent(favorites)) {
        state.favorites = readTracks(favorites);
        if (!state.favorites)
            return stop(u"\"favorites\" is not a list of tracks"_s);
    }
    return state;
}

void PlayerProvider::restore(SavedState saved)
{
    if (saved.serverBase)
        _serverBase = std::move(*saved.serverBase);
    if (saved.volume)
        _volume = *saved.volume;
    if (saved.muted)
        _muted = *saved.muted;
    if (saved.shuffle)
        _shuffle = *saved.shuffle;
    if (saved.repeatMode)
        _repeatMode = *saved.repeatMode;
    if (saved.isLoggedIn)
        _isLoggedIn = *saved.isLoggedIn;
    if (saved.username)
        _username = std::move(*saved.username);
    if (saved.queue)
        setQueue(std::move(*saved.queue));
    if (saved.currentIndex)
        _currentIndex = *saved.currentIndex;
    if (saved.current)
        _current = std::move(*saved.current);
    if (saved.favorites) {
        for (const Track& track : std::as_const(*saved.favorites)) {
            if (!track.id().isEmpty())
                _favorites.insert(track);
        }
        ++_favoritesRevision;
    }
}
