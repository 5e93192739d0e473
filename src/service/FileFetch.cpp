#include "service/FileFetch.h"

#include <QFile>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <qcoronetworkreply.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// How much of the body may wait in memory before the client stops reading from the socket. Larger
// buffers are slower on loopback, not faster: the chunks no longer stay in the processor's caches
// between the socket and the file.
constexpr qint64 kReadBuffer = 256 * 1024;

// The client and its reply may be inside one of their own signals when the fetch ends.
struct DeleteLater
{
    void operator()(QObject* object) const { object->deleteLater(); }
};
} // namespace

namespace FileFetch {

QCoro::Task<std::optional<QString>> toFile(QUrl url, QString path, Progress onProgress,
                                           std::chrono::milliseconds stallTimeout, std::shared_ptr<Stop> stop)
{
    Limits limits;
    limits.stallTimeout = stallTimeout;
    QCoro::Task<std::optional<Failure>> fetching =
        fetch(std::move(url), std::move(path), std::move(onProgress), limits, std::move(stop));
    const std::optional<Failure> failure = co_await fetching;
    co_return failure ? std::optional(failure->reason) : std::nullopt;
}

QCoro::Task<std::optional<Failure>> fetch(QUrl url, QString path, Progress onProgress, Limits limits,
                                          std::shared_ptr<Stop> stop)
{
    using Kind = Failure::Kind;
    if (stop && stop->requested())
        co_return Failure{Kind::Stopped, u"stopped"_s, 0};
    const std::unique_ptr<QNetworkAccessManager, DeleteLater> network(new QNetworkAccessManager);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (limits.sameOriginOnly)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
    // Restarted by every byte that moves: covers both the wait for the response and a stalled body.
    request.setTransferTimeout(int(limits.stallTimeout.count()));
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(network->get(request));
    reply->setReadBufferSize(kReadBuffer);

    QFile file(path);
    std::optional<Failure> failure;
    bool begun = false;
    bool created = false;
    qint64 received = 0;
    qint64 length = 0;

    // Aborting finishes the reply at once; from inside its signal the fetch must not end there.
    const auto fail = [&](Kind kind, QString reason, int status = 0) {
        failure = Failure{kind, std::move(reason), status};
        QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const auto tooLong = [&] { fail(Kind::TooLong, u"longer than %1 bytes"_s.arg(limits.maxLength)); };
    // The status decides whether the body is worth a file; it is known with the first data.
    const auto begin = [&] {
        begun = true;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() != 200)
            return fail(Kind::Status, u"HTTP "_s + QString::number(status.toInt()), status.toInt());
        if (!status.isValid())
            return fail(Kind::Connection, u"no answer"_s);
        const QVariant given = reply->header(QNetworkRequest::ContentLengthHeader);
        if (limits.maxLength > 0 && given.isValid() && given.toLongLong() > limits.maxLength)
            return tooLong();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(Kind::File, u"cannot write the file: "_s + file.errorString());
        created = true;
        length = given.isValid() ? given.toLongLong() : limits.lengthWhenUnknown;
    };
    const auto drain = [&] {
        if (failure)
            return;
        if (!begun)
            begin();
        while (!failure && reply->bytesAvailable() > 0) {
            // Everything that has arrived at once: fewer, larger writes.
            const QByteArray chunk = reply->readAll();
            if (limits.maxLength > 0 && received + chunk.size() > limits.maxLength)
                return tooLong();
            if (file.write(chunk) != chunk.size())
                return fail(Kind::File, u"cannot write the file: "_s + file.errorString());
            received += chunk.size();
        }
        if (!failure && length > 0)
            onProgress(double(received) / double(length));
    };
    const QMetaObject::Connection draining =
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);
    const auto onStop = [&] {
        if (!failure)
            fail(Kind::Stopped, u"stopped"_s);
    };
    const int watching = stop ? stop->watch(onStop) : 0;

    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&] {
        if (!failure)
            fail(Kind::Deadline, u"not done within %1 ms"_s.arg(limits.deadline.count()));
    });
    if (limits.deadline.count() > 0)
        deadline.start(limits.deadline);
    QTimer rate;
    qint64 receivedBefore = 0;
    QObject::connect(&rate, &QTimer::timeout, reply.get(), [&] {
        // What waits in the reply's buffer has arrived too.
        const qint64 arrived = received + reply->bytesAvailable();
        if (!failure && arrived - receivedBefore < limits.minBytesPerWindow)
            fail(Kind::Slow, u"fewer than %1 bytes in %2 ms"_s.arg(limits.minBytesPerWindow)
                                 .arg(limits.rateWindow.count()));
        receivedBefore = arrived;
    });
    if (limits.minBytesPerWindow > 0 && limits.rateWindow.count() > 0)
        rate.start(limits.rateWindow);

    QCoro::Task<bool> finished = qCoro(reply.get()).waitForFinished();
    co_await finished;
    QObject::disconnect(draining);
    deadline.stop();
    rate.stop();
    if (stop)
        stop->unwatch(watching);

    if (!failure) {
        const QNetworkReply::NetworkError error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A refused redirect has the redirect's status.
        if (error == QNetworkReply::InsecureRedirectError) {
            failure = Failure{Kind::Redirected, u"redirected to another host"_s};
        } else if (status.isValid() && status.toInt() != 200) {
            failure = Failure{Kind::Status, u"HTTP "_s + QString::number(status.toInt()), status.toInt()};
        } else if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
            failure = Failure{Kind::Stalled, u"no data for %1 ms"_s.arg(limits.stallTimeout.count())};
        } else if (error != QNetworkReply::NoError) {
            failure = Failure{
                Kind::Connection,
                QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error))};
        } else {
            drain();
        }
    }
    if (!failure) {
        const bool flushed = file.flush();
        file.close();
        if (!flushed || file.error() != QFileDevice::NoError)
            failure = Failure{Kind::File, u"cannot write the file: "_s + file.errorString()};
    }
    if (failure) {
        file.close();
        if (created)
            QFile::remove(path);
        co_return failure;
    }
    onProgress(1.0);
    co_return std::nullopt;
}

} // namespace FileFetch
