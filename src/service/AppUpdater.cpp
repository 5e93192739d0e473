/*
 * Carries an update from the service's answer to the system's installer. The start-up and manual
 * checks both get their offer through newerOnServer(); prompt() announces it and sleeps until
 * offerAnswered fires. A yes starts downloadAndInstall() on its own, where download() fetches and
 * verifies the package before install() hands it over. The flags _checking, _offerShown and
 * _downloading keep a second run of the same step from starting. Download failures travel as
 * exceptions and end in a notice.
 */
#include "service/AppUpdater.h"

#include "core/BuildInfo.h"
#include "core/KeyValueStore.h"
#include "core/ServiceAddresses.h"
#include "core/Settings.h"
#include "service/ApiService.h"
#include "service/ServiceError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryFile>

#include <qcorosignal.h>

using namespace Qt::StringLiterals;

namespace {

const QString corruptMessage = u"файл повреждён, попробуйте ещё раз"_s;

// The file's SHA-256 as lower-case hexadecimal text; empty when it cannot be read.
QString sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// What the listener is told after "Не удалось обновить: ".
QString failureText(const FileFetch::Failure& failure)
{
    using Kind = FileFetch::Failure::Kind;
    // Without a default label the compiler can warn when a new kind has no case. Stopped does not
    // get here from download(), which throws its own exception for it first.
    switch (failure.kind) {
    case Kind::Status:
        return u"сервер ответил %1"_s.arg(failure.status);
    case Kind::Slow:
        return u"связь с сервером слишком медленная"_s;
    case Kind::Deadline:
        return u"загрузка идёт слишком долго"_s;
    case Kind::TooLong:
        return u"файл обновления слишком большой"_s;
    case Kind::Redirected:
        return u"сервер перенаправил загрузку на другой адрес"_s;
    case Kind::File:
        return u"не удалось записать файл обновления"_s;
    case Kind::Stopped:
    case Kind::Connection:
    case Kind::Stalled:
        break;
    }
    return u"нет связи с сервером"_s;
}

} // namespace

// _publisher reads the member _options, as the parameter has been moved from by then. This relies
// on the header declaring _options before _publisher, since members are initialised in declaration
// order.
AppUpdater::AppUpdater(ApiService* api, ServiceAddresses* addresses, KeyValueStore* store,
                       std::unique_ptr<PackageInstaller> installer, Options options, QObject* parent)
    : QObject(parent), _api(api), _addresses(addresses), _store(store), _installer(std::move(installer)),
      _options(std::move(options)), _publisher(_options.publicKey, _options.signatureRequired)
{
}

AppUpdater::~AppUpdater() = default;

QCoro::Task<std::optional<UpdateInfo>> AppUpdater::newerOnServer()
{
    const int running = _options.buildNumber;
    // The service offers each platform its own package; a build naming none is offered the phone's.
    QCoro::Task<QJsonObject> asking = _api->getPlain(
        u"/api/update?platform="_s + buildInfo::packagePlatform(), int(_options.checkTimeout.count()));
    const QJsonObject answer = co_await asking;
    std::optional<UpdateInfo> info = UpdateInfo::fromJson(answer, _addresses->baseUrl());
    // An equal build is not newer: with build 120 running, an offer of 120 gives none and 121 is
    // returned.
    if (!info || info->versionCode <= running)
        co_return std::nullopt;
    co_return info;
}

QCoro::Task<std::optional<UpdateInfo>> AppUpdater::check()
{
    try {
        QCoro::Task<std::optional<UpdateInfo>> asking = newerOnServer();
        co_return co_await asking;
    } catch (const ServiceError&) {
    } catch (const UpdateInfo::FormatError&) {
    }
    co_return std::nullopt;
}

QCoro::Task<> AppUpdater::autoCheck()
{
    // Turns null when the updater is destroyed, so it is tested after each wait below before a
    // member is touched.
    QPointer<AppUpdater> self(this);
    QCoro::Task<std::optional<UpdateInfo>> checking = check();
    const std::optional<UpdateInfo> info = co_await checking;
    if (!self || !info)
        co_return;
    QCoro::Task<bool> storeReady = _store->ready();
    co_await storeReady;
    if (!self)
        co_return;
    try {
        // The stored version is compared for equality: with 121 declined, an offer of 121 stays
        // quiet while 122 is shown. A mandatory update skips the lookup.
        if (!info->mandatory && settings::find(*_store, settings::updateSkipped) == info->versionCode)
            co_return;
    } catch (const KeyValueStore::TypeError&) {
        // A value of another type is not a declined version: offer the update.
    }
    QCoro::Task<bool> offering = prompt(*info);
    const bool update = co_await offering;
    if (self && !update && !info->mandatory)
        settings::write(*_store, settings::updateSkipped, info->versionCode);
}

QCoro::Task<> AppUpdater::manualCheck()
{
    // _checking stays set until the offer is answered, so a repeated request is ignored while the
    // dialog is open as well as during the query.
    if (_checking)
        co_return;
    QPointer<AppUpdater> self(this);
    _setChecking(true);
    std::optional<UpdateInfo> info;
    // Remembered here and reported later, because self has to be tested before any signal is
    // emitted.
    bool failed = false;
    try {
        QCoro::Task<std::optional<UpdateInfo>> asking = newerOnServer();
        info = co_await asking;
    } catch (const ServiceError&) {
        failed = true;
    } catch (const UpdateInfo::FormatError&) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        emit notice(u"Не удалось проверить: нет связи с сервером"_s);
    } else if (!info) {
        emit notice(u"У вас последняя версия"_s);
    } else {
        QCoro::Task<bool> offering = prompt(*info);
        co_await offering;
        if (!self)
            co_return;
    }
    _setChecking(false);
}

void AppUpdater::startManualCheck()
{
    QCoro::connect(manualCheck(), this, [] {});
}

QCoro::Task<bool> AppUpdater::prompt(UpdateInfo info)
{
    // All offers share one answer signal, so a second one waiting alongside would be resolved by
    // the first one's answer.
    if (_offerShown || _downloading)
        co_return false;
    QPointer<AppUpdater> self(this);
    _offerShown = true;
    // The receiver has to answer after this emit has returned, because the wait on offerAnswered
    // starts on the next line.
    emit offerRequested(info);
    const bool update = co_await qCoro(this, &AppUpdater::offerAnswered);
    if (!self)
        co_return false;
    _offerShown = false;
    if (!update)
        co_return false;
    // Not awaited: true means the listener agreed, not that the package was installed.
    QCoro::connect(downloadAndInstall(std::move(info)), this, [] {});
    co_return true;
}

void AppUpdater::answerOffer(bool update)
{
    if (_offerShown)
        emit offerAnswered(update);
}

QCoro::Task<> AppUpdater::downloadAndInstall(UpdateInfo info)
{
    QPointer<AppUpdater> self(this);
    std::optional<QString> failure;
    // Stopped derives from Failure, so its handler has to stay first; otherwise a cancelled
    // download would show a notice with no reason after the colon.
    try {
        // The fetch can outlive the updater and go on reporting progress, so the callback holds a
        // guarded pointer instead of a bare this.
        QCoro::Task<QString> downloading = download(std::move(info), [self](double fraction) {
            if (self)
                self->_setProgress(fraction);
        });
        const QString path = co_await downloading;
        if (!self)
            co_return;
        install(path);
    } catch (const Stopped&) {
    } catch (const Failure& error) {
        failure = error.message();
    }
    if (self && failure)
        emit notice(u"Не удалось обновить: "_s + *failure);
}

QCoro::Task<QString> AppUpdater::download(UpdateInfo info, FileFetch::Progress onProgress)
{
    // No wait lies between this test and _setDownloading(true), so two calls on the updater's
    // thread cannot both pass.
    if (_downloading)
        throw Failure(u"обновление уже загружается"_s);
    // Nothing is installed that cannot be checked, so nothing is fetched either.
    if (const std::optional<QString> refusal = _refusal(info, info.sha256))
        throw Failure(*refusal);
    const QString path = _newPackagePath();
    if (path.isEmpty())
        throw Failure(u"нет места для файла обновления"_s);

    QPointer<AppUpdater> self(this);
    FileFetch::Limits limits;
    limits.stallTimeout = _options.downloadStall;
    limits.lengthWhenUnknown = info.size;
    // An offered size is an exact ceiling: for 5,000,000 bytes, one byte more fails as TooLong.
    // With a size of 0 the default ceiling is 256 * 1024 * 1024 = 268,435,456 bytes.
    limits.maxLength = info.size > 0 ? info.size : _options.maxUnsizedPackage;
    limits.deadline = _options.downloadDeadline;
    limits.minBytesPerWindow = _options.minBytesPerWindow;
    limits.rateWindow = _options.rateWindow;
    // The offer's path is on the service's host; a redirect must not take the file from elsewhere.
    limits.sameOriginOnly = true;
    const auto stop = std::make_shared<FileFetch::Stop>();
    _stop = stop;
    // Set before _setDownloading(), whose downloadingChanged also announces `cancellable`.
    // Progress is reset first too, so the dialog does not open on the last download's fraction.
    _cancellable = !info.mandatory;
    _setProgress(0.0);
    _setDownloading(true);
    QCoro::Task<std::optional<FileFetch::Failure>> fetching =
        FileFetch::fetch(QUrl(info.url), path, std::move(onProgress), limits, stop);
    const std::optional<FileFetch::Failure> failure = co_await fetching;
    if (self) {
        _stop.reset();
        _setDownloading(false);
    }
    if (failure) {
        // _newPackagePath() has already created this file empty, and the fetch removes only a file
        // it opened itself. After a 404, for example, the empty one would remain without this.
        QFile::remove(path);
        if (failure->kind == FileFetch::Failure::Kind::Stopped)
            throw Stopped();
        throw Failure(failureText(*failure));
    }
    // Verified here, right before it is handed over, in a folder only this user can write: the file's
    // own digest, and the signature over that digest once more.
    const QString digest = sha256Of(path);
    if (digest != info.sha256) {
        QFile::remove(path);
        throw Failure(corruptMessage);
    }
    if (const std::optional<QString> refusal = _refusal(info, digest)) {
        QFile::remove(path);
        throw Failure(*refusal);
    }
    co_return path;
}

void AppUpdater::cancelDownload()
{
    // request() only queues the abort; download() later resumes with a Stopped failure and resets
    // the state. _stop is null while no download runs.
    if (_stop && _cancellable)
        _stop->request();
}

// Asked before the fetch with the offered digest and after it with the one computed from the file.
std::optional<QString> AppUpdater::_refusal(const UpdateInfo& info, const QString& sha256) const
{
    if (!info.hasUsableDigest())
        return corruptMessage;
    return _publisher.refusal(info.versionCode, sha256, info.signature);
}

void AppUpdater::install(const QString& path)
{
    if (const std::optional<QString> failure = _installer->open(path))
        throw Failure(*failure);
}

QString AppUpdater::_newPackagePath() const
{
    const QString dir = _options.downloadDir;
    if (!QDir().mkpath(dir))
        return {};
    // mkpath() also succeeds for a folder that exists already, so owner-only access is requested
    // on every call, not just on creation.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Named by its type: the desktop's handler picks the installer by the name.
    QTemporaryFile file(dir + u"/sonvira-update-XXXXXX."_s + buildInfo::packageSuffix());
    // Otherwise the file would be deleted when this local object goes out of scope. It stays as an
    // empty placeholder that reserves the name until the fetch truncates and fills it.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

void AppUpdater::_setChecking(bool checking)
{
    if (checking == _checking)
        return;
    _checking = checking;
    emit checkingChanged();
}

void AppUpdater::_setDownloading(bool downloading)
{
    if (downloading == _downloading)
        return;
    _downloading = downloading;
    emit downloadingChanged();
}

void AppUpdater::_setProgress(double progress)
{
    // Drops exact repeats, such as the 1.0 that comes once with the last chunk and again when the
    // fetch completes.
    if (progress == _progress)
        return;
    _progress = progress;
    emit progressChanged();
}
