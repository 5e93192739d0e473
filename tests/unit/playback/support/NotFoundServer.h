#pragma once

#include <QByteArrayList>
#include <QString>

#include <mutex>
#include <thread>

// Answers every HTTP request on loopback with 404 from a thread of its own, so it goes on answering
// while the test holds the main thread, and keeps the path of every request in arrival order.
class NotFoundServer
{
public:
    NotFoundServer();
    ~NotFoundServer();
    NotFoundServer(const NotFoundServer&) = delete;
    NotFoundServer& operator=(const NotFoundServer&) = delete;

    bool isListening() const { return _port != 0; }
    // The address of a path on this server, e.g. url("/missing").
    QString url(const QString& path) const;
    QByteArrayList paths() const;

private:
    void serve();
    void answer(int connection);

    int _listener = -1;
    quint16 _port = 0;
    mutable std::mutex _lock;
    QByteArrayList _paths;
    std::thread _thread;
};
