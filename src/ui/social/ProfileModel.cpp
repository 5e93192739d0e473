#include "ui/social/ProfileModel.h"

#include "core/Format.h"

using namespace Qt::StringLiterals;

ProfileModel::ProfileModel(QObject* parent) : QObject(parent)
{
    _sessionTimer.setInterval(kSessionRefreshMs);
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
    _api = api;
    emit apiChanged();
}

void ProfileModel::setSession(SessionState* session)
{
    if (_session == session)
        return;
    if (_session)
        disconnect(_session, nullptr, this, nullptr);
    _session = session;
    if (_session)
        connect(_session, &SessionState::usernameChanged, this, &ProfileModel::namesChanged);
    emit sessionChanged();
    emit namesChanged();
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
    const int generation = ++_loadGeneration;
    QCoro::Task<std::optional<QJsonObject>> request = _api->getMe();
    const std::optional<QJsonObject> answer = co_await request;
    if (!self || generation != _loadGeneration || !answer)
        co_return;
    _user = answer->value("user"_L1).toObject();
    emit userChanged();
}
