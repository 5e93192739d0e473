#include "service/FileFetch.h"

#include <QFile>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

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
    QCoro::Task<std::optional<Failure>> fetching =
        fetch(std::move(url), std::move(path), std::move(onProgress), stallTimeout, 0, std::move(stop));
    const std::optional<Failure> failure = co_await fetching;
    co_return failure ? std::optional(failure->reason) : std::nullopt;
}

QCoro::Task<std::optional<Failure>> fetch(QUrl url, QString path, Progress onProgress,
                                          std::chrono::milliseconds stallTimeout, qint64 lengthWhenUnknown,
                                          std::shared_ptr<Stop> stop)
{
    if (stop && stop->requested())
        co_return Failure{u"stopped"_s, 0};
    const std::unique_ptr<QNetworkAccessManager, DeleteLater> network(new QNetworkAccessManager);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Restarted by every byte that moves: covers both the wait for the response and a stalled body.
    request.setTransferTimeout(int(stallTimeout.count()));
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(network->get(request));
    reply->setReadBufferSize(kReadBuffer);

    QFile file(path);
    std::optional<QString> failure;
    int failedStatus = 0;
    bool begun = false;
    bool created = false;
    qint64 received = 0;
    qint64 length = 0;

    // Aborting finishes the reply at once; from inside its signal the fetch must not end there.
    const auto fail = [&](QString reason) {
        failure = std::move(reason);
        QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
    };
    // The status decides whether the body is worth a file; it is known with the first data.
    const auto begin = [&] {
        begun = true;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() != 200) {
            failedStatus = status.toInt();
            return fail(u"HTTP "_s + QString::number(status.toInt()));
        }
        if (!status.isValid())
            return fail(u"no answer"_s);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(u"cannot write the file: "_s + file.errorString());
        created = true;
        const QVariant given = reply->header(QNetworkRequest::ContentLengthHeader);
        length = given.isValid() ? given.toLongLong() : lengthWhenUnknown;
    };
    const auto drain = [&] {
        if (failure)
            return;
        if (!begun)
            begin();
        while (!failure && reply->bytesAvailable() > 0) {
            // Everything that has arrived at once: fewer, larger writes.
            const QByteArray chunk = reply->readAll();
            if (file.write(chunk) != chunk.size())
                return fail(u"cannot write the file: "_s + file.errorString());
            received += chunk.size();
        }
        if (!failure && length > 0)
            onProgress(double(received) / double(length));
    };
    const QMetaObject::Connection draining =
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);
    const auto onStop = [&] {
        if (!failure)
            fail(u"stopped"_s);
    };
    const int watching = stop ? stop->watch(onStop) : 0;

    QCoro::Task<bool> finished = qCoro(reply.get()).waitForFinished();
    co_await finished;
    QObject::disconnect(draining);
    if (stop)
        stop->unwatch(watching);

    if (!failure) {
        const QNetworkReply::NetworkError error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() != 200) {
            failedStatus = status.toInt();
            failure = u"HTTP "_s + QString::number(status.toInt());
        } else if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
            failure = u"no data for %1 ms"_s.arg(stallTimeout.count());
        } else if (error != QNetworkReply::NoError) {
            failure =
                QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
        } else {
            drain();
        }
    }
    if (!failure) {
        const bool flushed = file.flush();
        file.close();
        if (!flushed || file.error() != QFileDevice::NoError)
            failure = u"cannot write the file: "_s + file.errorString();
    }
    if (failure) {
        file.close();
        if (created)
            QFile::remove(path);
        co_return Failure{*failure, failedStatus};
    }
    onProgress(1.0);
    co_return std::nullopt;
}

} // namespace FileFetch
