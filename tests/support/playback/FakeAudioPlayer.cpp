#include "FakeAudioPlayer.h"

#include <QPointer>

#include <qcorofuture.h>

using namespace Qt::StringLiterals;

FakeAudioPlayer::FakeAudioPlayer(QObject* parent) : AudioPlayer(parent) {}

QCoro::Task<> FakeAudioPlayer::load(QList<AudioSource> sources, int initialIndex)
{
    const int load = _loads++;
    requests.append(u"load %1 @%2"_s.arg(sources.size()).arg(initialIndex));
    _sources = std::move(sources);
    _current = initialIndex;
    _order.reset(int(_sources.size()), _order.isShuffled(), initialIndex);

    QString error = failLoadsWith;
    if (error.isEmpty() && initialIndex >= 0 && initialIndex < _sources.size() && isUnplayable(initialIndex))
        error = u"cannot open "_s + _sources[initialIndex].location;
    if (holdLoads) {
        QPromise<QString> answer;
        QFuture<QString> answered = answer.future();
        answer.start();
        _heldLoads.emplace(load, std::move(answer));
        QPointer<FakeAudioPlayer> self(this);
        error = co_await answered;
        if (!self)
            co_return;
        ++finishedLoads;
    }
    if (!error.isEmpty())
        throw LoadError(error.toStdString());
    _state = ProcessingState::Ready;
}

void FakeAudioPlayer::settleLoad(int load, const QString& error)
{
    auto held = _heldLoads.extract(load);
    held.mapped().addResult(error);
    held.mapped().finish();
}

void FakeAudioPlayer::append(const AudioSource& source)
{
    requests.append(u"append "_s + source.tag.id);
    _sources.append(source);
    _order.append(_current.value_or(-1));
}

void FakeAudioPlayer::play()
{
    requests.append(u"play"_s);
    if (_current && isUnplayable(*_current)) {
        failCurrent();
        return;
    }
    reportState(true, _state);
    if (_state == ProcessingState::Completed) {
        // At the end of the list play starts the last item again; the back-end says so a moment later.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (_playing && _state == ProcessingState::Completed)
                    reportState(true, ProcessingState::Ready);
            },
            Qt::QueuedConnection);
    }
}

void FakeAudioPlayer::pause()
{
    requests.append(u"pause"_s);
    reportState(false, _state);
}

void FakeAudioPlayer::stop()
{
    requests.append(u"stop"_s);
    _sources.clear();
    _order.clear();
    _current.reset();
    reportState(false, ProcessingState::Idle);
}

void FakeAudioPlayer::seek(qint64 positionMs, std::optional<int> index)
{
    requests.append(index ? u"seek %1 @%2"_s.arg(positionMs).arg(*index) : u"seek %1"_s.arg(positionMs));
    if (index && *index >= 0 && *index < _sources.size())
        moveTo(*index);
    emit positionChanged(positionMs);
}

std::optional<int> FakeAudioPlayer::nextIndex() const
{
    return _current ? _order.next(*_current, _loop) : std::nullopt;
}

std::optional<int> FakeAudioPlayer::previousIndex() const
{
    return _current ? _order.previous(*_current, _loop) : std::nullopt;
}

void FakeAudioPlayer::setVolume(double volume)
{
    requests.append(u"volume %1"_s.arg(volume));
    _volume = volume;
}

void FakeAudioPlayer::setLoopMode(LoopMode mode)
{
    static const char* const names[] = {"off", "all", "one"};
    requests.append(u"loop "_s + QLatin1StringView(names[int(mode)]));
    _loop = mode;
}

void FakeAudioPlayer::setShuffle(bool enabled)
{
    requests.append(enabled ? u"shuffle on"_s : u"shuffle off"_s);
    _order.setShuffled(enabled, _current.value_or(0));
}

void FakeAudioPlayer::reportState(bool playing, ProcessingState state)
{
    _playing = playing;
    _state = state;
    emit stateChanged(playing, state);
}

void FakeAudioPlayer::moveTo(int index)
{
    if (_current == index)
        return;
    _current = index;
    emit currentIndexChanged(index);
}

void FakeAudioPlayer::endItem()
{
    if (!_current)
        return;
    if (_loop == LoopMode::One) {
        emit positionChanged(0);
        return;
    }
    const std::optional<int> next = nextIndex();
    if (!next) {
        reportState(false, ProcessingState::Completed);
        return;
    }
    moveTo(*next);
    if (isUnplayable(*next))
        failCurrent();
}

bool FakeAudioPlayer::isUnplayable(int index) const
{
    return unplayable.contains(_sources[index].location);
}

void FakeAudioPlayer::failCurrent()
{
    emit playbackError(u"cannot open "_s + _sources[*_current].location);
    reportState(false, ProcessingState::Idle);
}
