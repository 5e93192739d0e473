/*
 * Turns each action on a friend request into one service call and passes it to a shared coroutine.
 * That coroutine waits for the answer, sets the status text together with its error flag, reloads
 * the lists and only then signals the change. Without an api the actions do nothing.
 */
#include "ui/social/FriendRequestsModel.h"

#include "service/ServiceAnswer.h"
#include "service/ServiceError.h"

using namespace Qt::StringLiterals;

FriendRequestsModel::FriendRequestsModel(QObject* parent) : QObject(parent)
{
    connect(&_lists, &FriendLists::loadingChanged, this, &FriendRequestsModel::loadingChanged);
}

void FriendRequestsModel::setApi(ApiService* api)
{
    if (_api == api)
        return;
    _api = api;
    emit apiChanged();
}

bool FriendRequestsModel::send(const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty() || !_api)
        return false;
    _run(_api->friendRequest(name), u"Заявка отправлена: "_s + name);
    return true;
}

void FriendRequestsModel::accept(const QString& username)
{
    if (_api)
        _run(_api->friendRespond(username, true), u"Теперь вы друзья"_s);
}

void FriendRequestsModel::decline(const QString& username)
{
    if (_api)
        _run(_api->friendRespond(username, false), u"Заявка отклонена"_s);
}

void FriendRequestsModel::withdraw(const QString& username)
{
    if (_api)
        _run(_api->friendRemove(username), u"Заявка отменена"_s);
}

QCoro::Task<> FriendRequestsModel::_run(QCoro::Task<QJsonObject> request, QString success)
{
    // The model can be destroyed while the request is on its way; the guarded pointer then turns
    // null, and no member may be touched after that.
    QPointer<FriendRequestsModel> self(this);
    QJsonObject answer;
    try {
        answer = co_await request;
    } catch (const ServiceError&) {
        co_return; // no answer: no message and no reload
    }
    if (!self)
        co_return;
    const std::optional<QString> refusal = ServiceAnswer::refusal(answer);
    _status = refusal.value_or(success);
    _statusIsError = refusal.has_value();
    emit statusChanged();
    // The reload follows a refusal too, so the lists match the service whatever the answer was.
    co_await _lists.load(_api);
    if (self)
        emit friendsChanged();
}
