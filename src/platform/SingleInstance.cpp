/*
 * Decides by a connection attempt whether this is the first instance. start() either sends its
 * link as one line and returns false, or becomes the server; accept() then watches each
 * connection, and readLinks() cuts what has arrived into links.
 */
#include "platform/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
constexpr int kConnectTimeoutMs = 500;
constexpr qint64 kMaxLinkBytes = 4096;
} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), _name(std::move(name)) {}

QString SingleInstance::defaultName()
{
    return QStringLiteral("sonvira-%1").arg(::getuid());
}

bool SingleInstance::start(const QString& link)
{
    {
        QLocalSocket other;
        other.connectToServer(_name);
        if (other.waitForConnected(kConnectTimeoutMs)) {
            // The newline ends the message: readLinks() takes whole lines only. An empty link
            // arrives as a blank line and is skipped.
            other.write(link.toUtf8() + '\n');
            other.waitForBytesWritten(kConnectTimeoutMs);
            other.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: a socket left by a crashed instance is stale.
    QLocalServer::removeServer(_name);
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_name))
        return true; // links from later starts are lost, but this instance runs
    connect(_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

std::optional<QStringList> SingleInstance::readLinks(QIODevice& message)
{
    // Tested before reading, so a sender without a newline cannot fill memory: 4097 waiting bytes
    // are refused, 4096 are not.
    if (message.bytesAvailable() > kMaxLinkBytes)
        return std::nullopt;
    QStringList links;
    while (message.canReadLine()) {
        const QString link = QString::fromUtf8(message.readLine()).trimmed();
        if (!link.isEmpty())
            links.append(link);
    }
    return links;
}

void SingleInstance::accept()
{
    // One newConnection may stand for several waiting sockets.
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // May run several times for one message; a half line stays in the socket until its rest
        // comes.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const std::optional<QStringList> links = readLinks(*socket);
            if (!links) {
                socket->abort();
                return;
            }
            for (const QString& link : *links)
                emit linkReceived(link);
        });
    }
}
