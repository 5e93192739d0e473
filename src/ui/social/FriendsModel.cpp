/*
 * Fills the friends lists from two sources, the answer kept in the store and the live one from the
 * service, and lets the live one win. Setting the store or the session, in either order, tries the
 * kept answer, which needs both. A live answer sets a flag that stops the kept one from being
 * applied later.
 */
#include "ui/social/FriendsModel.h"

#include "core/Format.h"
#include "core/SavedAnswer.h"
#include "service/ServiceError.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

FriendsModel::FriendsModel(QObject* parent) : QObject(parent)
{
    connect(_lists.friends(), &UserListModel::countChanged, this, &FriendsModel::countTextChanged);
    connect(&_lists, &FriendLists::loadingChanged, this, &FriendsModel::loadingChanged);
    connect(&_lists, &FriendLists::answered, this, &FriendsModel::_keep);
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
    // Drop the old service's listener first, or its return online would still start a load here.
    if (_api)
        disconnect(_connectionListener);
    _api = api;
    if (_api)
        _connectionListener =
            connect(_api->connection(), &ServiceConnection::backOnline, this, &FriendsModel::load);
    emit apiChanged();
}

void FriendsModel::setStore(KeyValueStore* store)
{
    if (_store == store)
        return;
    _store = store;
    emit storeChanged();
    _showSaved();
}

void FriendsModel::setSession(SessionState* session)
{
    if (_session == session)
        return;
    _session = session;
    emit sessionChanged();
    _showSaved();
}

QCoro::Task<> FriendsModel::_showSaved()
{
    if (!_store || !_session)
        co_return;
    QPointer<FriendsModel> self(this);
    QCoro::Task<bool> opening = _store->ready();
    co_await opening;
    // Check everything again after the wait: the model may be gone, a live answer may have come,
    // or the store or session may have been cleared.
    if (!self || _answered || !_store || !_session)
        co_return;
    if (const auto saved = SavedAnswer::read(*_store, settings::savedFriends, _session->usernameText()))
        _lists.apply(saved->value.toObject());
}

void FriendsModel::_keep(const QJsonObject& answer)
{
    // Set for a refusal as well, so a slow store cannot put old lists over it.
    _answered = true;
    // A refusal (the session is over) is shown as it is, but never replaces the lists kept.
    if (_store && _session && answer.value(QStringLiteral("friends")).isArray())
        SavedAnswer::write(*_store, settings::savedFriends, _session->usernameText(),
                           QJsonDocument(answer).toJson(QJsonDocument::Compact),
                           QDateTime::currentDateTimeUtc());
}

// The name is taken by value so that it lives in the coroutine's frame until the request is done.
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
    // This stands after the handler because co_await is not allowed inside a catch block.
    if (self)
        co_await _lists.load(_api);
}
