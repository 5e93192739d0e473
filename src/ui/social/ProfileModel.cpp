/*
 * Keeps the signed-in user's record and derives the shown names and pictures from it. The record
 * comes from the store or from the service, and once the service has answered, the stored one is
 * no longer applied. The handle comes from the session alone, so the names are announced again
 * when either the record or the session's user name changes.
 */
#include "ui/social/ProfileModel.h"

#include "core/Format.h"
#include "core/SavedAnswer.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

ProfileModel::ProfileModel(QObject* parent) : QObject(parent)
{
    _sessionTimer.setInterval(kSessionRefreshMs);
    // The tick stores nothing; it only makes the view read the text again, which is worked out
    // from the start time at each read.
    connect(&_sessionTimer, &QTimer::timeout, this, &ProfileModel::sessionTextChanged);
    _sessionTimer.start();
    connect(this, &ProfileModel::userChanged, this, &ProfileModel::namesChanged);
}

QString ProfileModel::shownName(const QJsonObject& user, const QString& username)
{
    const QString displayName = outsideName(user.value("display_name"_L1).toString());
    if (!displayName.isEmpty())
        return displayName;
    return username.isEmpty() ? u"Слушатель"_s : username;
}

QString ProfileModel::sessionTime(qint64 elapsedMs)
{
    // Whole minutes, rounded down: 3,900,000 ms is 65 minutes and gives "1ч 5м". A clock set back
    // gives a negative span, which counts as zero.
    const qint64 minutes = std::max<qint64>(0, elapsedMs) / 60'000;
    const qint64 h = minutes / 60;
    if (h == 0)
        return QString::number(minutes) + u"м"_s;
    return QString::number(h) + u"ч "_s + QString::number(minutes - 60 * h) + u"м"_s;
}

void ProfileModel::setApi(ApiService* api)
{
    if (_api == api)
        return;
    // Without this the old service would go on triggering loads when it comes back online.
    if (_api)
        disconnect(_connectionListener);
    _api = api;
    if (_api)
        _connectionListener =
            connect(_api->connection(), &ServiceConnection::backOnline, this, &ProfileModel::loadMe);
    emit apiChanged();
}

void ProfileModel::setStore(KeyValueStore* store)
{
    if (_store == store)
        return;
    _store = store;
    emit storeChanged();
    _showSaved();
}

QCoro::Task<> ProfileModel::_showSaved()
{
    if (!_store || !_session)
        co_return;
    QPointer<ProfileModel> self(this);
    QCoro::Task<bool> opening = _store->ready();
    co_await opening;
    if (!self || _answered || !_store || !_session)
        co_return;
    if (const auto saved = SavedAnswer::read(*_store, settings::savedProfile, _session->usernameText())) {
        _user = saved->value.toObject();
        emit userChanged();
    }
}

void ProfileModel::setSession(SessionState* session)
{
    if (_session == session)
        return;
    // Cuts every connection from the old session to this model, so its name changes are no longer
    // passed on.
    if (_session)
        disconnect(_session, nullptr, this, nullptr);
    _session = session;
    if (_session)
        connect(_session, &SessionState::usernameChanged, this, &ProfileModel::namesChanged);
    emit sessionChanged();
    emit namesChanged();
    // The store may have been set before the session, when there was no user to look up, so the
    // kept record is tried again here.
    _showSaved();
}

QString ProfileModel::shownName() const
{
    return shownName(_user, _session ? _session->username().value_or(QString()) : QString());
}

QString ProfileModel::handle() const
{
    return u'@' + (_session ? _session->username().value_or(QString()) : QString());
}

QCoro::Task<> ProfileModel::_loadMe()
{
    if (!_api)
        co_return;
    QPointer<ProfileModel> self(this);
    // Each load takes a number, and only the newest may store its answer. If load 1 is still
    // waiting when load 2 starts, the counter is 2 and the answer to load 1 is dropped, even if it
    // comes last.
    const int generation = ++_loadGeneration;
    QCoro::Task<std::optional<QJsonObject>> request = _api->getMe();
    const std::optional<QJsonObject> answer = co_await request;
    if (!self || generation != _loadGeneration || !answer)
        co_return;
    _answered = true;
    _user = answer->value("user"_L1).toObject();
    // The record is kept under the session's current user, the same name the saved copy is looked
    // up by.
    if (_store && _session)
        SavedAnswer::write(*_store, settings::savedProfile, _session->usernameText(),
                           QJsonDocument(_user).toJson(QJsonDocument::Compact),
                           QDateTime::currentDateTimeUtc());
    emit userChanged();
}
