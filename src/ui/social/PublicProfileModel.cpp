/*
 * Loads another user's profile by name and offers its values in a form ready to show. A load ends
 * in one of three ways, no answer, a refusal or a record, and the first two set only the error
 * text, leaving the earlier record in place. The getters work from the stored answer at each call.
 */
#include "ui/social/PublicProfileModel.h"

#include "core/Format.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

PublicProfileModel::PublicProfileModel(QObject* parent) : QObject(parent) {}

QString PublicProfileModel::hours(qint64 seconds)
{
    // Rounded down to whole minutes, with negative input taken as zero: 3725 seconds leave 125
    // after the hour, which gives "1 ч 2 мин".
    const qint64 h = std::max<qint64>(0, seconds) / 3600;
    const qint64 m = std::max<qint64>(0, seconds) % 3600 / 60;
    if (h == 0)
        return QString::number(m) + u" мин"_s;
    return QString::number(h) + u" ч "_s + QString::number(m) + u" мин"_s;
}

void PublicProfileModel::setApi(ApiService* api)
{
    if (_api == api)
        return;
    _api = api;
    emit apiChanged();
}

void PublicProfileModel::setUsername(const QString& username)
{
    if (_username == username)
        return;
    _username = username;
    emit usernameChanged();
}

QString PublicProfileModel::shownName() const
{
    const QString name = outsideName(_user.value("display_name"_L1).toString());
    return name.isEmpty() ? _username : name;
}

QString PublicProfileModel::bio() const
{
    return bounded(_user.value("bio"_L1).toString(), kTextLength);
}

int PublicProfileModel::plays() const
{
    return _totals ? _totals->value("plays"_L1).toInt() : 0;
}

QString PublicProfileModel::listened() const
{
    // Read as a double because toInt() would fall back to 0 for a fraction or a number beyond the
    // int range.
    return hours(_totals ? qint64(_totals->value("seconds"_L1).toDouble()) : 0);
}

int PublicProfileModel::favorites() const
{
    return _totals ? _totals->value("favorites"_L1).toInt() : 0;
}

QCoro::Task<> PublicProfileModel::_load()
{
    if (!_api)
        co_return;
    QPointer<PublicProfileModel> self(this);
    // Stays empty when the request throws, which is how the code below tells no answer from a
    // refusal.
    std::optional<QJsonObject> answer;
    try {
        QCoro::Task<QJsonObject> request = _api->publicProfile(_username);
        answer = co_await request;
    } catch (const ServiceError&) {
        // shown below
    }
    if (!self)
        co_return;
    if (!answer) {
        _error = u"Не удалось загрузить профиль"_s;
    } else if (const std::optional<QString> refusal = ServiceAnswer::refusal(*answer)) {
        _error = *refusal;
    } else {
        _error.clear();
        _user = answer->value("user"_L1).toObject();
        const QJsonValue totals = answer->value("totals"_L1);
        // Totals that are missing or not an object clear the old ones, so the counters show zero
        // and not the numbers of an earlier load.
        _totals = totals.isObject() ? std::optional(totals.toObject()) : std::nullopt;
        _private = answer->value("private"_L1).toBool(false);
    }
    // Reached after a failure as well, so loaded() means the attempt is over, not that it worked.
    _loading = false;
    emit loaded();
}
