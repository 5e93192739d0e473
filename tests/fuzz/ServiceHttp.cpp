#include "ServiceHttp.h"

#include "MusicService.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <httplib.h>
#include <sodium.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

void expect(bool holds, const char* what)
{
    if (!holds)
        qFatal("service promise broken: %s", what);
}

class RunningService
{
public:
    RunningService()
    {
        expect(sodium_init() >= 0, "libsodium starts");
        _server.set_keep_alive_timeout(1);
        _port = _server.bind_to_any_port("127.0.0.1");
        expect(_port > 0, "the service listens");
        devservice::Options options;
        options.dataDir = QDir(_dir.path()).filePath(QStringLiteral("service")).toStdString();
        options.port = _port;
        options.importStep = std::chrono::milliseconds(10);
        options.attemptsPerAddress = 0; // the harness's own sign-ins are never held back
        _service = std::make_unique<devservice::MusicService>(options, _port);
        _service->install(_server);
        // The socket listens from the bind on: connections made before the loop runs wait for it.
        _listener = std::thread([this] { _server.listen_after_bind(); });
        signIn();
    }

    // A new listener signed in through the service's own routes, whose session "@SID@" stands for.
    void signIn()
    {
        httplib::Client client("127.0.0.1", _port);
        const std::string account =
            R"({"username": "fuzzed)" + std::to_string(++_accounts) + R"(", "password": "pass1"})";
        client.Post("/api/auth/register", account, "application/json");
        const httplib::Result answer = client.Post("/api/auth/login", account, "application/json");
        expect(answer && answer->status == 200, "the listener signs in");
        const std::string cookie = answer->get_header_value("Set-Cookie");
        const std::size_t start = cookie.find("sid=");
        expect(start != std::string::npos, "the sign-in sets the session cookie");
        _session = cookie.substr(start + 4, cookie.find(';', start) - start - 4);
    }

    // Signs a new listener in when the session has ended (signing in takes a slow password hash).
    void keepSignedIn()
    {
        httplib::Client client("127.0.0.1", _port);
        const httplib::Result answer = client.Get("/api/auth/me", {{"Cookie", "sid=" + _session}});
        if (!answer || answer->body.find(R"("user":null)") != std::string::npos)
            signIn();
    }

    // Sends the bytes, ends the sending side and reads the answers until the service closes.
    std::string exchange(std::string request) const
    {
        for (std::size_t at = request.find("@SID@"); at != std::string::npos; at = request.find("@SID@", at))
            request.replace(at, 5, _session);
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        expect(socket >= 0, "a socket opens");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        expect(::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0,
               "the service takes a connection");
        // Whatever the service does not read, it may refuse to read: a failed send is not a fault.
        // The fuzzer's own timer interrupts waits with EINTR: those are waited again.
        for (std::size_t sent = 0; sent < request.size();) {
            const ssize_t n = ::send(socket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            sent += std::size_t(n);
        }
        ::shutdown(socket, SHUT_WR);
        std::string answers;
        char buffer[65536];
        pollfd readable{socket, POLLIN, 0};
        QDeadlineTimer quiet(15'000); // since the last bytes came
        for (;;) {
            const int ready = ::poll(&readable, 1, int(quiet.remainingTime()));
            if (ready < 0 && errno == EINTR)
                continue;
            expect(ready > 0, "the service is never silent for 15 s before it closes");
            const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            answers.append(buffer, std::size_t(n));
            quiet.setRemainingTime(15'000);
        }
        ::close(socket);
        return answers;
    }

private:
    QTemporaryDir _dir;
    httplib::Server _server;
    int _port = 0;
    std::unique_ptr<devservice::MusicService> _service;
    std::thread _listener;
    std::string _session;
    int _accounts = 0;
};

} // namespace

namespace FuzzReaders {

void readServiceHttp(const QByteArray& bytes)
{
    static RunningService* service = new RunningService; // leaked on purpose: runs until exit
    const std::string answers = service->exchange(bytes.toStdString());
    if (!answers.empty()) {
        expect(answers.starts_with("HTTP/1.1 ") && answers.size() >= 12, "an answer opens with a status line");
        const int status = std::atoi(answers.substr(9, 3).c_str());
        expect(status >= 100 && status < 500, "an answer is not a server error");
        expect(answers.find("HTTP/1.1 5") == std::string::npos, "no answer in a row is a server error");
    }
    // A request that may have ended the session leaves the next input a signed-in listener too.
    if (bytes.contains("/api/auth/"))
        service->keepSignedIn();
}

} // namespace FuzzReaders
