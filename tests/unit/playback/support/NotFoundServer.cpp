/*
 * Runs a minimal blocking HTTP server on raw sockets. The constructor has the socket listening and
 * its port known before the thread starts, so serve() needs no lock for either. The thread takes
 * one connection at a time through answer(), which logs the path and replies. Only _paths is
 * shared while it runs, under _lock.
 */
#include "NotFoundServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

NotFoundServer::NotFoundServer()
{
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address asks for port 0, so the kernel picks a free one and getsockname reads it
    // back. After a failure _port stays 0 and no thread starts.
    if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listener, 64) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] { serve(); });
}

NotFoundServer::~NotFoundServer()
{
    // Shutting the listening socket down ends the accept the thread waits in.
    if (_listener >= 0)
        ::shutdown(_listener, SHUT_RDWR);
    // Joining comes before close, or the descriptor number could be reused while the thread still
    // accepts on it.
    if (_thread.joinable())
        _thread.join();
    if (_listener >= 0)
        ::close(_listener);
}

QString NotFoundServer::url(const QString& path) const
{
    return u"http://127.0.0.1:%1%2"_s.arg(_port).arg(path);
}

QByteArrayList NotFoundServer::paths() const
{
    const std::lock_guard guard(_lock);
    return _paths;
}

void NotFoundServer::serve()
{
    for (;;) {
        const int connection = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        // A client that never finishes its request cannot hold the thread for long.
        const timeval wait{2, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        answer(connection);
        ::close(connection);
    }
}

void NotFoundServer::answer(int connection)
{
    QByteArray request;
    char buffer[4096];
    // A request may arrive in pieces. One that ends or times out before the blank line is neither
    // recorded nor answered.
    while (!request.contains("\r\n\r\n")) {
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        request.append(buffer, got);
    }
    // "GET /path HTTP/1.1"
    const QByteArrayList requestLine = request.left(request.indexOf("\r\n")).split(' ');
    {
        const std::lock_guard guard(_lock);
        // Recorded before the reply goes out, so a client that has its 404 finds its path in
        // paths().
        _paths.append(requestLine.value(1));
    }
    static constexpr char notFound[] =
        "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    ::send(connection, notFound, sizeof notFound - 1, MSG_NOSIGNAL);
}
