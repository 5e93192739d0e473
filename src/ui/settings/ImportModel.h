#pragma once

#include "core/SessionState.h"
#include "library/LikeService.h"
#include "service/ApiService.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The likes import page: hands a Yandex Music access token to the service, follows the job every
// two seconds until it is done or failed, then has the like service sync the likes from the service.
//
// One status request is in flight at a time (a tick while one waits is skipped), and an answer that
// arrives once the job has left "running" is dropped, so a late answer can neither overwrite the
// final message nor finish twice. A status request without a readable answer is asked again; after
// three in a row the page says "Не удалось узнать, как идёт импорт" and stops polling. The polling
// dies with the model (the page). The token is only passed on: never kept, shown or logged.
class ImportModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(SessionState* session READ session WRITE setSession NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(LikeService* likes READ likes WRITE setLikes NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool running READ running NOTIFY phaseChanged)
    Q_PROPERTY(QString message READ message NOTIFY progressChanged)
    Q_PROPERTY(int total READ total NOTIFY progressChanged)
    Q_PROPERTY(int done READ done NOTIFY progressChanged)
    Q_PROPERTY(int matched READ matched NOTIFY progressChanged)
    Q_PROPERTY(QString counts READ counts NOTIFY progressChanged)

public:
    enum class Phase { Idle, Running, Done, Error };
    Q_ENUM(Phase)

    static constexpr std::chrono::milliseconds pollInterval{2000};
    // Status requests in a row without a readable answer that end the following of the job.
    static constexpr int missedStatusLimit = 3;

    explicit ImportModel(QObject* parent = nullptr);

    ApiService* api() const { return _api; }
    void setApi(ApiService* api);
    SessionState* session() const { return _session; }
    void setSession(SessionState* session);
    LikeService* likes() const { return _likes; }
    void setLikes(LikeService* likes);
    // Tests poll faster.
    void setPollInterval(std::chrono::milliseconds interval) { _poll.setInterval(interval); }

    Phase phase() const { return _phase; }
    bool running() const { return _phase == Phase::Running; }
    const QString& message() const { return _message; }
    int total() const { return _total; }
    int done() const { return _done; }
    int matched() const { return _matched; }
    // "Проверено 30 из 120 · найдено 25".
    QString counts() const;

    // Starts the import with the trimmed token; a blank token does nothing, and nothing happens
    // while a job runs. A guest is told to sign in first.
    Q_INVOKABLE void importByToken(const QString& token);

    // The status line for a job state: "matching" → "Ищу треки в каталоге…", anything else →
    // "Запускаю импорт…".
    static QString stateText(const QString& state);

signals:
    void servicesChanged();
    void phaseChanged();
    void progressChanged();
    // The service accepted the token: the page clears its field.
    void jobStarted();

private:
    QCoro::Task<> _start(QString token);
    QCoro::Task<> _pollOnce();
    QCoro::Task<> _finish();
    void _fail(const QString& message);
    void _setPhase(Phase phase);

    QPointer<ApiService> _api;
    QPointer<SessionState> _session;
    QPointer<LikeService> _likes;
    QTimer _poll;
    QString _job;
    bool _pollInFlight = false;
    int _missedStatuses = 0; // in a row
    Phase _phase = Phase::Idle;
    QString _message;
    int _total = 0;
    int _done = 0;
    int _matched = 0;
};
