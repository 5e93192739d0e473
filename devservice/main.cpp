// sonvira-devservice: the local music service that the app and its end-to-end tests talk to.

#include "MusicService.h"
#include "Options.h"

#include <httplib.h>
#include <sodium.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>

int main(int argc, char** argv)
{
    int exitCode = 0;
    const std::optional<devservice::Options> options = devservice::parseOptions(argc, argv, exitCode);
    if (!options)
        return exitCode;
    if (sodium_init() < 0) {
        std::fprintf(stderr, "sonvira-devservice: libsodium could not start\n");
        return 1;
    }

    // SIGINT and SIGTERM are taken by the main thread alone, which then stops the server cleanly.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    httplib::Server server;
    // Set before binding, so that the listening socket passes them on: no Nagle delay between the
    // head and the body of an answer, long keep-alive, and enough threads for the connections that
    // the app, its player and its image loader keep open at once.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000);
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    const int port = options->port == 0
                         ? server.bind_to_any_port("127.0.0.1")
                         : (server.bind_to_port("127.0.0.1", options->port) ? options->port : -1);
    if (port <= 0) {
        std::fprintf(stderr, "sonvira-devservice: cannot listen on 127.0.0.1:%d\n", options->port);
        return 1;
    }
    try {
        devservice::MusicService service(*options, port);
        service.install(server);
        std::printf("sonvira-devservice listening on http://127.0.0.1:%d\n", port);
        std::fflush(stdout);
        std::thread listener([&server] { server.listen_after_bind(); });
        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
        listener.join();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sonvira-devservice: %s\n", error.what());
        return 1;
    }
    return 0;
}
