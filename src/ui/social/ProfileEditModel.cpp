/*
 * Holds the editor's inputs and picture choices and sends them to the service as a chain of
 * requests. A picked file is read and prepared on a worker thread, and the result is stored back
 * on the model's own thread. Saving turns each answer into a failure text, where an empty text
 * lets the next step run. The saving flag keeps a second save from starting and a pick from
 * landing in the middle of one.
 */
#include "ui/social/ProfileEditModel.h"

#include "core/Format.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceError.h"

#include <QFile>
#include <QtConcurrent>

#include <qcorofuture.h>

using namespace Qt::StringLiterals;

namespace {

// Runs on a worker thread, so it works only on its arguments and never on the model. A file that
// cannot be opened is reported like one that is not an image.
std::variant<ProfileImage::Prepared, ProfileImage::Refusal> readPicture(const QString& path, QSize limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ProfileImage::Refusal::NotAnImage;
    return ProfileImage::prepare(file.readAll(), limit);
}

QString refusalText(ProfileImage::Refusal refusal)
{
    return refusal == ProfileImage::Refusal::TooLarge
               ? u"Изображение слишком большое, чтобы его открыть, — выберите поменьше"_s
               : u"Этот файл не открывается как изображение"_s;
}

// Empty when the step was done, else why the save stopped.
QCoro::Task<QString> stepFailure(QCoro::Task<QJsonObject> request)
{
    // A refusal inside the answer and a thrown ServiceError both end up as text, so the caller has
    // a single value to test.
    try {
        co_return ServiceAnswer::refusal(co_await request).value_or(QString());
    } catch (const ServiceError& failure) {
        co_return failure.message();
    }
}

} // namespace

ProfileEditModel::ProfileEditModel(QObject* parent) : QObject(parent) {}

void ProfileEditModel::setApi(ApiService* api)
{
    if (_api == api)
        return;
    _api = api;
    emit apiChanged();
}

void ProfileEditModel::setSession(SessionState* session)
{
    if (_session == session)
        return;
    _session = session;
    emit sessionChanged();
}

void ProfileEditModel::setDisplayName(const QString& value)
{
    if (_displayName == value)
        return;
    _displayName = value;
    emit fieldsChanged();
}

void ProfileEditModel::setUsername(const QString& value)
{
    if (_username == value)
        return;
    _username = value;
    emit fieldsChanged();
}

void ProfileEditModel::setBio(const QString& value)
{
    if (_bio == value)
        return;
    _bio = value;
    emit fieldsChanged();
}

// The user name comes from the session and not from the record, because the save compares it with
// the session's name. Picked pictures and removal marks are left as they are.
void ProfileEditModel::fill(const QVariantMap& user)
{
    _displayName = outsideName(user.value(u"display_name"_s).toString());
    _bio = bounded(user.value(u"bio"_s).toString(), kTextLength);
    _avatarUrl = user.value(u"avatar_url"_s).toString();
    _bannerUrl = user.value(u"banner_url"_s).toString();
    _username = _session ? _session->username().value_or(QString()) : QString();
    emit fieldsChanged();
}

// A picture slot holds either a pick or a removal. Removing drops the pick, and a later successful
// pick clears the removal mark.
void ProfileEditModel::removeAvatar()
{
    _avatar.reset();
    _removeAvatar = true;
    emit imagesChanged();
}

void ProfileEditModel::removeBanner()
{
    _banner.reset();
    _removeBanner = true;
    emit imagesChanged();
}

void ProfileEditModel::_setSaving(bool saving)
{
    if (_saving == saving)
        return;
    _saving = saving;
    emit savingChanged();
}

void ProfileEditModel::_setPictureError(const QString& error)
{
    if (_pictureError == error)
        return;
    _pictureError = error;
    emit pictureErrorChanged();
}

void ProfileEditModel::_setError(const QString& error)
{
    if (_error == error)
        return;
    _error = error;
    emit errorChanged();
}

QCoro::Task<> ProfileEditModel::_pick(QUrl file, Slot slot)
{
    if (_saving || !file.isLocalFile())
        co_return;
    QPointer<ProfileEditModel> self(this);
    const QSize limit = slot == Slot::Banner ? ProfileImage::kBannerLimit : ProfileImage::kAvatarLimit;
    QFuture<std::variant<ProfileImage::Prepared, ProfileImage::Refusal>> reading =
        QtConcurrent::run(readPicture, file.toLocalFile(), limit);
    const std::variant<ProfileImage::Prepared, ProfileImage::Refusal> outcome = co_await reading;
    // A save may have started while the file was being decoded. Its later steps read the picks
    // after their own waits, so a pick that finishes now is dropped without a message.
    if (!self || _saving)
        co_return;
    const auto* image = std::get_if<ProfileImage::Prepared>(&outcome);
    // A good pick clears the message of an earlier one; a refused pick changes only the message
    // and keeps the previous choice.
    _setPictureError(image ? QString() : refusalText(std::get<ProfileImage::Refusal>(outcome)));
    if (!image)
        co_return;
    if (slot == Slot::Banner) {
        _banner = Picked{file, *image};
        _removeBanner = false;
    } else {
        _avatar = Picked{file, *image};
        _removeAvatar = false;
    }
    emit imagesChanged();
}

void ProfileEditModel::save()
{
    if (!_api || _saving)
        return;
    _save();
}

QCoro::Task<> ProfileEditModel::_save()
{
    QPointer<ProfileEditModel> self(this);
    // The coroutine runs at once up to its first wait, so the flag is already set when save()
    // returns and a second call is turned away.
    _setSaving(true);
    _setError(QString());

    // Each step is sent only when the one before it was done; a step's request is named before it
    // is awaited (see the design notes on awaited temporaries).
    QString failure;
    const QString username = _username.trimmed();
    const QString signedIn = _session ? _session->username().value_or(QString()) : QString();
    // Both sides are compared after trimming the input: " anna " typed while signed in as "anna"
    // sends no rename.
    if (!username.isEmpty() && username != signedIn) {
        QCoro::Task<QString> step = stepFailure(_api->changeUsername(username));
        failure = co_await step;
    }
    // The guard is tested first in each condition, because the model may have been destroyed
    // during the step before and the other operands read its members.
    if (self && failure.isEmpty()) {
        QCoro::Task<QString> step = stepFailure(_api->updateProfile(_displayName.trimmed(), _bio.trimmed()));
        failure = co_await step;
    }
    // With neither a pick nor a removal the step is skipped. When a removal is marked, the pick is
    // not read, so it may be empty.
    if (self && failure.isEmpty() && (_removeAvatar || _avatar)) {
        QCoro::Task<QString> step =
            stepFailure(_removeAvatar ? _api->removeAvatar()
                                      : _api->uploadAvatar(_avatar->image.bytes, _avatar->image.mediaType));
        failure = co_await step;
    }
    if (self && failure.isEmpty() && (_removeBanner || _banner)) {
        QCoro::Task<QString> step =
            stepFailure(_removeBanner ? _api->removeBanner()
                                      : _api->uploadBanner(_banner->image.bytes, _banner->image.mediaType));
        failure = co_await step;
    }
    if (!self)
        co_return;
    // Cleared before the outcome is announced, so a handler of either signal can start another
    // save.
    _setSaving(false);
    if (failure.isEmpty())
        emit saved();
    else
        _setError(failure);
}
