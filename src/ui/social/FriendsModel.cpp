#include "ui/social/FriendsModel.h"

#include "core/Format.h"
#include "service/ServiceError.h"

using namespace Qt::StringLiterals;

FriendsModel::FriendsModel(QObject* parent) : QObject(parent)
{
    connect(_lists.friends(), &UserListModel::countChanged, this, &FriendsModel::countTextChanged);
    connect(&_lists, &FriendLists::loadingChanged, this, &FriendsModel::loadingChanged);
}

QString FriendsModel::countText(int friends)
{
    if (friends <= 0)
        return u"Пока никого"_s;
    return fmtCount(friends, u"друг", u"друга", u"друзей");
}

void FriendsModel::setApi(ApiService* api)
{
    if (_api == api)
        return;
    _api = api;
    emit apiChanged();
}

QCoro::Task<> FriendsModel::_remove(QString username)
{
    if (!_api)
        co_return;
    QPointer<FriendsModel> self(this);
    try {
        QCoro::Task<QJsonObject> request = _api->friendRemove(username);
        co_await request;
    } catch (const ServiceError&) {
        // reloaded all the same: the list shows what the service has
    }
    if (self)
        co_await _lists.load(_api);
}
