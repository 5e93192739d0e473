#pragma once

#include "core/SessionState.h"
#include "service/ApiService.h"
#include "ui/social/ProfileImage.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <optional>

// The profile editor: the display name, the user name used for signing in, the about text, and
// for each of avatar and banner either a new picture or its removal.
//
// Saving runs in order and stops at the first refusal or failure: the user name (only when it is
// not empty and differs from the signed-in one), the profile, the avatar, the banner. Whatever was
// entered or picked stays, so saving again repeats what is still needed.
class ProfileEditModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY apiChanged REQUIRED)
    Q_PROPERTY(SessionState* session READ session WRITE setSession NOTIFY sessionChanged REQUIRED)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY fieldsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString bio READ bio WRITE setBio NOTIFY fieldsChanged)
    // The record's pictures, as the service gave them.
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY fieldsChanged)
    // The picked file, shown until saved; empty when none is picked.
    Q_PROPERTY(QUrl pickedAvatar READ pickedAvatar NOTIFY imagesChanged)
    Q_PROPERTY(QUrl pickedBanner READ pickedBanner NOTIFY imagesChanged)
    Q_PROPERTY(bool removesAvatar READ removesAvatar NOTIFY imagesChanged)
    Q_PROPERTY(bool removesBanner READ removesBanner NOTIFY imagesChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // Why the file picked last was refused (not an image, too large to open); shown under the
    // pictures, where the pick was made, not under the form.
    Q_PROPERTY(QString pictureError READ pictureError NOTIFY pictureErrorChanged)

public:
    explicit ProfileEditModel(QObject* parent = nullptr);

    ApiService* api() const { return _api; }
    void setApi(ApiService* api);
    SessionState* session() const { return _session; }
    void setSession(SessionState* session);

    const QString& displayName() const { return _displayName; }
    const QString& username() const { return _username; }
    const QString& bio() const { return _bio; }
    void setDisplayName(const QString& value);
    void setUsername(const QString& value);
    void setBio(const QString& value);
    const QString& avatarUrl() const { return _avatarUrl; }
    const QString& bannerUrl() const { return _bannerUrl; }
    QUrl pickedAvatar() const { return _avatar ? _avatar->file : QUrl(); }
    QUrl pickedBanner() const { return _banner ? _banner->file : QUrl(); }
    bool removesAvatar() const { return _removeAvatar; }
    bool removesBanner() const { return _removeBanner; }
    bool saving() const { return _saving; }
    const QString& error() const { return _error; }
    const QString& pictureError() const { return _pictureError; }

    // Fills the inputs from the profile's record and the signed-in user name.
    Q_INVOKABLE void fill(const QVariantMap& user);
    // A picked file (from the file dialog, or handed in by a test): decoded and prepared off the
    // UI thread; a file that is not an image leaves the choice as it was and says so.
    Q_INVOKABLE void pickAvatar(const QUrl& file) { _pick(file, Slot::Avatar); }
    Q_INVOKABLE void pickBanner(const QUrl& file) { _pick(file, Slot::Banner); }
    Q_INVOKABLE void removeAvatar();
    Q_INVOKABLE void removeBanner();
    // Does nothing while saving.
    Q_INVOKABLE void save();

    // Completes when the picked file is ready (or refused).
    [[nodiscard]] QCoro::Task<> pick(QUrl file, bool banner)
    {
        return _pick(std::move(file), banner ? Slot::Banner : Slot::Avatar);
    }

signals:
    void apiChanged();
    void sessionChanged();
    void fieldsChanged();
    void imagesChanged();
    void savingChanged();
    void errorChanged();
    void pictureErrorChanged();
    // Everything was saved: the editor closes and the profile reloads.
    void saved();

private:
    enum class Slot { Avatar, Banner };
    struct Picked
    {
        QUrl file;
        ProfileImage::Prepared image;
    };

    QCoro::Task<> _pick(QUrl file, Slot slot);
    QCoro::Task<> _save();
    void _setSaving(bool saving);
    void _setError(const QString& error);
    void _setPictureError(const QString& error);

    QPointer<ApiService> _api;
    QPointer<SessionState> _session;
    QString _displayName, _username, _bio, _avatarUrl, _bannerUrl;
    std::optional<Picked> _avatar, _banner;
    bool _removeAvatar = false;
    bool _removeBanner = false;
    bool _saving = false;
    QString _error;
    QString _pictureError;
};
