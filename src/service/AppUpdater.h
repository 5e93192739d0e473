#pragma once

#include "core/QmlRootInstance.h"
#include "service/FileFetch.h"
#include "service/PackageInstaller.h"
#include "service/PublisherKey.h"
#include "service/UpdateInfo.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class ApiService;
class KeyValueStore;
class ServiceAddresses;

// Keeps the program current: asks the service for a newer build of this platform, offers it, downloads
// the package with progress, verifies its SHA-256 digest and the publisher's signature over it and
// hands it to the installer under a name of its type (a Debian package's ".deb", so that the desktop
// opens it in its package installer). An offer whose signature does not match the publisher's key (or
// has none, where signatures are required) is refused before anything is downloaded.
//
// The offer and progress dialogs are views above every screen: the updater asks for the offer with
// offerRequested() and waits for answerOffer(); the progress dialog shows while `downloading`.
// Messages for the listener go out through notice(). One offer and one download at a time: an offer
// that comes while another is shown or a download runs is not shown (as if declined, nothing stored).
// The download of an optional update can be stopped (cancelDownload()); a mandatory one runs to its end
// or its bounds: the offered size (else maxUnsizedPackage), a deadline and a minimum rate.
class AppUpdater : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool cancellable READ cancellable NOTIFY downloadingChanged)

public:
    struct Options
    {
        int buildNumber = 0;
        // Private to this user; each download gets a file of its own there.
        QString downloadDir;
        std::chrono::milliseconds checkTimeout{8000};
        // No data for this long, before the answer begins or within the body, fails the download.
        std::chrono::milliseconds downloadStall{30000};
        // The publisher's public key (base64) and whether an offer without a signature is refused.
        QString publicKey{};
        bool signatureRequired = true;
        // The whole download, and the least that must arrive within each rate window: a body that
        // trickles in keeps the stall time-out from ever firing.
        std::chrono::milliseconds downloadDeadline{30 * 60 * 1000};
        qint64 minBytesPerWindow = 64 * 1024;
        std::chrono::milliseconds rateWindow{30000};
        // The bound on a package whose offer gives no size.
        qint64 maxUnsizedPackage = qint64(256) * 1024 * 1024;
    };

    // The failure a download or installation ends with; its text follows "Не удалось обновить: ".
    class Failure : public std::runtime_error
    {
    public:
        explicit Failure(const QString& message) : std::runtime_error(message.toStdString()) {}
        QString message() const { return QString::fromUtf8(what()); }
    };
    // The listener stopped the download: nothing to tell.
    class Stopped : public Failure
    {
    public:
        Stopped() : Failure(QString()) {}
    };

    // The check asks the service through `api`; the offer's path is joined to the addresses' base.
    AppUpdater(ApiService* api, ServiceAddresses* addresses, KeyValueStore* store,
               std::unique_ptr<PackageInstaller> installer, Options options, QObject* parent = nullptr);
    ~AppUpdater() override;

    static AppUpdater* create(QQmlEngine*, QJSEngine*) { return QmlRootInstance<AppUpdater>::get(); }

    bool checking() const { return _checking; }
    bool downloading() const { return _downloading; }
    double progress() const { return _progress; }
    // The running download is an optional update's, which the listener may stop.
    bool cancellable() const { return _downloading && _cancellable; }

    // A newer build than the running one, or none; every failure reads as none.
    [[nodiscard]] QCoro::Task<std::optional<UpdateInfo>> check();
    // The same, raising: throws UpdateInfo::FormatError or a ServiceError when the service cannot be
    // asked or answers with something other than a JSON object.
    [[nodiscard]] QCoro::Task<std::optional<UpdateInfo>> newerOnServer();

    // The start-up check: quiet unless there is something to offer; an optional version declined
    // here is not offered by this check again ("updateSkipped").
    [[nodiscard]] QCoro::Task<> autoCheck();
    // The check the listener asked for: says when there is nothing new or the service cannot be asked.
    [[nodiscard]] QCoro::Task<> manualCheck();
    Q_INVOKABLE void startManualCheck();

    // Offers the update; true when the listener chose to update (the download has then started).
    [[nodiscard]] QCoro::Task<bool> prompt(UpdateInfo info);
    // The offer dialog's answer.
    Q_INVOKABLE void answerOffer(bool update);

    // Downloads, verifies and installs, with the progress shown; failures end in a notice.
    [[nodiscard]] QCoro::Task<> downloadAndInstall(UpdateInfo info);
    // The verified package's path. Throws Failure, or Stopped when cancelDownload() ended it.
    [[nodiscard]] QCoro::Task<QString> download(UpdateInfo info, FileFetch::Progress onProgress);
    // Stops the running download when it is cancellable.
    Q_INVOKABLE void cancelDownload();
    // Throws Failure when the handler does not take the file.
    void install(const QString& path);

signals:
    void checkingChanged();
    void downloadingChanged();
    void progressChanged();
    void offerRequested(const UpdateInfo& info);
    void offerAnswered(bool update);
    // A short text for the listener.
    void notice(const QString& text);

private:
    void _setChecking(bool checking);
    void _setDownloading(bool downloading);
    void _setProgress(double progress);
    QString _newPackagePath() const;
    // Why a package of this offer with this digest must not be installed; empty when it may.
    std::optional<QString> _refusal(const UpdateInfo& info, const QString& sha256) const;

    ApiService* _api;
    ServiceAddresses* _addresses;
    KeyValueStore* _store;
    std::unique_ptr<PackageInstaller> _installer;
    Options _options;
    PublisherKey _publisher;
    std::shared_ptr<FileFetch::Stop> _stop; // the running download's
    bool _cancellable = false;
    bool _checking = false;
    bool _offerShown = false;
    bool _downloading = false;
    double _progress = 0.0;
};
