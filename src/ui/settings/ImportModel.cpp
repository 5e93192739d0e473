/*
 * Runs one import job at a time as a chain of coroutines on the object's thread. A token starts
 * the job, the timer then asks for its status, and an end state leads to a likes sync or to a
 * failure message. The phase and the job id are the shared guards: code that resumes after a wait
 * compares them with what it knew before and gives up if they changed. Since the model can be
 * destroyed during a wait, a guarded pointer to it is checked before any member is touched again.
 */
#include "ui/settings/ImportModel.h"

#include "core/Format.h"
#include "core/JsonRead.h"
#include "service/ServiceError.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
QString withoutExceptionPrefix(QString message)
{
    // The prefix is dropped from the service's error text because that text is shown to the
    // listener as it stands.
    static const QString prefix = u"Exception: "_s;
    if (message.startsWith(prefix))
        message.remove(0, prefix.size());
    return message;
}

// A count of the job's tracks: a whole number from 0 up; anything else, or beyond int, is held to that.
int count(const QJsonObject& answer, QLatin1StringView key)
{
    // Both the outer result and the value inside it must be present. Clamping happens in 64 bits
    // before the cast, so a huge number becomes the largest int instead of wrapping.
    const auto value = json::integer(answer, key);
    return value && *value ? int(std::clamp<qint64>(**value, 0, std::numeric_limits<int>::max())) : 0;
}
} // namespace

ImportModel::ImportModel(QObject* parent) : QObject(parent)
{
    _poll.setInterval(pollInterval);
    connect(&_poll, &QTimer::timeout, this, [this] {
        if (!_pollInFlight)
            _pollOnce();
    });
}

void ImportModel::setApi(ApiService* api)
{
    if (api == _api)
        return;
    _api = api;
    emit servicesChanged();
}

void ImportModel::setSession(SessionState* session)
{
    if (session == _session)
        return;
    _session = session;
    emit servicesChanged();
}

void ImportModel::setLikes(LikeService* likes)
{
    if (likes == _likes)
        return;
    _likes = likes;
    emit servicesChanged();
}

QString ImportModel::counts() const
{
    return u"Проверено %1 из %2 · найдено %3"_s.arg(_done).arg(_total).arg(_matched);
}

QString ImportModel::stateText(const QString& state)
{
    if (state == u"reading"_s)
        return u"Читаю лайки в Яндекс Музыке…"_s;
    if (state == u"metadata"_s)
        return u"Получаю данные треков…"_s;
    if (state == u"matching"_s)
        return u"Ищу треки в каталоге…"_s;
    if (state == u"saving"_s)
        return u"Сохраняю лайки…"_s;
    return u"Запускаю импорт…"_s;
}

void ImportModel::importByToken(const QString& token)
{
    const QString trimmed = token.trimmed();
    // The three services are checked here, before the coroutine starts, because _start uses the
    // API pointer without checking it again.
    if (trimmed.isEmpty() || running() || !_api || !_session || !_likes)
        return;
    if (!_session->isLoggedIn()) {
        _fail(u"Сначала войдите в аккаунт sonvira"_s);
        return;
    }
    _start(trimmed);
}

QCoro::Task<> ImportModel::_start(QString token)
{
    // Taken before the first wait; after it, `this` may be gone, and this pointer then reads as
    // null.
    QPointer<ImportModel> self(this);
    _poll.stop();
    _job.clear();
    _missedStatuses = 0;
    _total = _done = _matched = 0;
    _message = stateText({});
    // The phase becomes Running before the request is sent, so a second importByToken during the
    // wait is turned away by running().
    _setPhase(Phase::Running);
    emit progressChanged();

    QString job;
    try {
        QCoro::Task<QString> starting = _api->startYandexImport(std::move(token));
        job = co_await starting;
    } catch (const ServiceError& error) {
        if (self)
            _fail(withoutExceptionPrefix(error.message()));
        co_return;
    }
    if (!self)
        co_return;
    // Polling begins once the job id is known, as each status request is made with it.
    _job = job;
    emit jobStarted();
    _poll.start();
}

QCoro::Task<> ImportModel::_pollOnce()
{
    QPointer<ImportModel> self(this);
    const QString job = _job;
    _pollInFlight = true;
    QCoro::Task<std::optional<QJsonObject>> asking = _api->importStatus(job);
    const std::optional<QJsonObject> answer = co_await asking;
    if (!self)
        co_return;
    // Cleared before the early returns below; if it stayed set, later ticks would be skipped and a
    // new job would never be polled.
    _pollInFlight = false;
    // A job that has ended, or been replaced, takes no more answers.
    if (!running() || job != _job)
        co_return;
    if (!answer) {
        // Misses count in a row, since a readable answer resets them below: with a limit of 3, two
        // misses, an answer and two more misses keep the polling going.
        if (++_missedStatuses == missedStatusLimit)
            _fail(u"Не удалось узнать, как идёт импорт"_s);
        co_return;
    }
    _missedStatuses = 0;

    const QString state = answer->value("state"_L1).toString();
    _total = count(*answer, "total"_L1);
    _done = count(*answer, "done"_L1);
    _matched = count(*answer, "matched"_L1);
    _message = stateText(state);
    emit progressChanged();

    if (state == u"done"_s) {
        // The phase stays Running while the likes sync, so the timer has to stop here or its ticks
        // would go on asking about a finished job.
        _poll.stop();
        _finish();
    } else if (state == u"error"_s) {
        const QString error = bounded(answer->value("error"_L1).toString(), kTextLength);
        _fail(error.isEmpty() ? u"Ошибка импорта"_s : error);
    }
}

QCoro::Task<> ImportModel::_finish()
{
    QPointer<ImportModel> self(this);
    const QString job = _job;
    // The like service is held by a guarded pointer and may have gone since the import began; the
    // job then finishes without a sync.
    if (_likes) {
        QCoro::Task<> syncing = _likes->syncFromService();
        co_await syncing;
    }
    if (!self || job != _job || !running())
        co_return;
    _message = u"Готово: добавлено %1 из %2 лайков"_s.arg(_matched).arg(_total);
    _setPhase(Phase::Done);
    emit progressChanged();
}

void ImportModel::_fail(const QString& message)
{
    // Stopping the timer does no harm when it never started, as when a guest is refused. The
    // message is set before the phase, so a handler of phaseChanged already reads the new text.
    _poll.stop();
    _message = message;
    _setPhase(Phase::Error);
    emit progressChanged();
}

void ImportModel::_setPhase(Phase phase)
{
    if (phase == _phase)
        return;
    _phase = phase;
    emit phaseChanged();
}
