/*
 * Loads the friends answer and spreads it over three list models. Overlapping loads are told apart
 * by a counter, and the newest one alone may fill the lists and end the loading state.
 */
#include "ui/social/FriendLists.h"

#include "service/ServiceError.h"

#include <QPointer>

using namespace Qt::StringLiterals;

FriendLists::FriendLists(QObject* parent) : QObject(parent) {}

void FriendLists::_setLoading(bool loading)
{
    if (_loading == loading)
        return;
    _loading = loading;
    emit loadingChanged();
}

QCoro::Task<> FriendLists::load(ApiService* api)
{
    // Returns before the counter moves, so a call without a service does not drop a load still on
    // its way.
    if (!api)
        co_return;
    QPointer<FriendLists> self(this);
    const int generation = ++_loadGeneration;
    _setLoading(true);
    std::optional<QJsonObject> answer;
    try {
        QCoro::Task<QJsonObject> request = api->getFriends();
        answer = co_await request;
    } catch (const ServiceError&) {
        // no answer: the lists stay
    }
    // A load overtaken by a newer one leaves the loading flag alone, because the newer one will
    // clear it.
    if (!self || generation != _loadGeneration)
        co_return;
    if (answer) {
        // The lists are filled before the signal, so its handlers already see the new entries.
        apply(*answer);
        emit answered(*answer);
    }
    _setLoading(false);
}

void FriendLists::apply(const QJsonObject& answer)
{
    _friends.replace(UserListModel::entriesOf(answer.value("friends"_L1)));
    _incoming.replace(UserListModel::entriesOf(answer.value("incoming"_L1)));
    _outgoing.replace(UserListModel::entriesOf(answer.value("outgoing"_L1)));
}
