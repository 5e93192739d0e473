#include "ui/social/FriendsModel.h"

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
    const int last = friends % 10;
    const int lastTwo = friends % 100;
    QString word = u"друзей"_s;
    if (last == 1 && lastTwo != 11)
        word = u"друг"_s;
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = u"друга"_s;
    return QString::number(friends) + u' ' + word;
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
