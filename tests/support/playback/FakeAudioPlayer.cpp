/*
 * Plays no sound: it keeps a list of sources, the current index and a play order, and answers a
 * player's requests from them. Each request is logged before it is checked, so one that is then
 * ignored still shows in the log. The sources and the order must change together, since the
 * indexes the order gives are used in the sources. Signals go out during the call itself, except
 * for the restart after the end of the list, which is queued.
 */
#include "FakeAudioPlayer.h"

#include <QPointer>

#include <qcorofuture.h>

using namespace Qt::StringLiterals;

FakeAudioPlayer::FakeAudioPlayer(QObject* parent) : AudioPlayer(parent) {}

// The new list and index are in place before the outcome is known, so a load that fails leaves
// them behind.
QCoro::Task<> FakeAudioPlayer::load(QList<AudioSource> sources, int initialIndex)
{
    // Counts held and unheld loads alike; this is the number settleLoad() takes.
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
        // The answer replaces the error worked out above: an empty one makes a held load succeed
        // even with failLoadsWith set. The player may be deleted during the wait, hence the check
        // before a member is touched.
        error = co_await answered;
        if (!self)
            co_return;
        ++finishedLoads;
    }
    if (!error.isEmpty())
        throw LoadError(error.toStdString());
    _state = ProcessingState::Ready;
}

// The load must be held and not yet settled, as there is no entry to take out otherwise.
void FakeAudioPlayer::settleLoad(int load, const QString& error)
{
    auto held = _heldLoads.extract(load);
    held.mapped().addResult(error);
    held.mapped().finish();
}

void FakeAudioPlayer::insert(int index, const QList<AudioSource>& sources, Placement placement)
{
    QStringList ids;
    for (const AudioSource& source : sources)
        ids.append(source.tag.id);
    requests.append(u"insert %1%2 @%3"_s.arg(placement == Placement::Next ? u"next "_s : QString(),
                                              ids.join(u','), QString::number(index)));
    if (_sources.isEmpty() || index < 0 || index > _sources.size())
        return;
    for (int i = 0; i < sources.size(); ++i)
        _sources.insert(index + i, sources[i]);
    // The order needs the current index as it was before the shift below. With item 2 current and
    // three items inserted at 2, the index then becomes 5 and the same item stays current, without
    // a signal.
    _order.insert(index, int(sources.size()), _current.value_or(-1), placement);
    if (_current && *_current >= index)
        *_current += int(sources.size());
}

// When the current item goes, its successor in the play order takes over. With no successor the
// item before it does, or the first one, and playing stops.
void FakeAudioPlayer::remove(int index)
{
    requests.append(u"remove @%1"_s.arg(index));
    if (index < 0 || index >= _sources.size())
        return;
    if (_sources.size() == 1) {
        dropList();
        return;
    }
    int current = *_current;
    bool ended = false;
    if (index == current) {
        const std::optional<int> takeOver = _order.successor(index, _loop);
        ended = !takeOver;
        current = takeOver.value_or(_order.previous(index, LoopMode::Off).value_or(0));
    }
    _sources.removeAt(index);
    _order.remove(index);
    // The takeover was chosen with the old indexes: removing item 2 when item 5 takes over makes 4
    // current.
    const int now = current > index ? current - 1 : current;
    if (index == *_current) {
        // moveTo() ignores an unchanged index. When item 1 goes and item 2 takes over, the index
        // is 1 again but means another item, so it is cleared to make the signal go out.
        _current.reset();
        moveTo(now);
        if (ended)
            reportState(false, ProcessingState::Ready);
    } else {
        _current = now;
    }
}

void FakeAudioPlayer::move(int from, int to)
{
    requests.append(u"move %1 > %2"_s.arg(from).arg(to));
    const int count = int(_sources.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    _sources.move(from, to);
    _order.move(from, to);
    if (_current)
        _current = PlayOrder::movedSource(*_current, from, to);
}

// The kept item becomes index 0, and no signal tells of it.
void FakeAudioPlayer::keepOnlyCurrent()
{
    requests.append(u"keep current"_s);
    if (!_current)
        return;
    _sources = {_sources[*_current]};
    _order.reset(1, _order.isShuffled(), 0);
    _current = 0;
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
                // Checked again, since a pause() or stop() may have come before the queued call
                // runs.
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
    dropList();
}

void FakeAudioPlayer::dropList()
{
    _sources.clear();
    _order.clear();
    _current.reset();
    reportState(false, ProcessingState::Idle);
}

// An index out of range is ignored, yet the position is still reported. A change of item is
// signalled before the position.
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
    // Indexed by the enum's value, so the names must keep the order of LoopMode.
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

// Repeating one item only sends the position back to 0. At the end of the order the last item
// stays current and the state becomes Completed.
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

// The index must be within the list; it is not checked here.
bool FakeAudioPlayer::isUnplayable(int index) const
{
    return unplayable.contains(_sources[index].location);
}

void FakeAudioPlayer::failCurrent()
{
    emit playbackError(u"cannot open "_s + _sources[*_current].location);
    reportState(false, ProcessingState::Idle);
}
