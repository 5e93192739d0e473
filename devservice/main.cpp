// sonvira-devservice: the local music service that the app and its end-to-end tests talk to.

#include "MusicService.h"
#include "Options.h"
#include "RequestLog.h"

#include <httplib.h>
#include <sodium.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <malloc.h>
#include <thread>

int main(int argc, char** argv)
{
    // Few arenas: with one per worker thread, each holds on to what its requests freed, and a long
    // run's resident memory grows with the number of workers rather than with what is in use.
    mallopt(M_ARENA_MAX, 2);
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
    // head and the body of an answer. Every open connection holds a worker while it waits for its next
    // request, so idle connections are let go after a few seconds and a bounded number of requests,
    // and there are workers enough for the app's own connections (its API and image pools, the
    // player's stream, downloads) with room to spare for idle ones that other clients leave open.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_timeout(3);
    server.set_keep_alive_max_count(100);
    server.new_task_queue = [] { return devservice::RequestLog::newThreadPool(64); };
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
        // The app trusts the offers once it is given this key (SONVIRA_UPDATE_PUBLIC_KEY).
        std::printf("update public key: %s\n", service.updatePublicKey().c_str());
        std::printf("sonvira-devservice listening on http://127.0.0.1:%d\n", port);
        std::fflush(stdout);
        std::thread listener([&server] { server.listen_after_bind(); });
        // The main thread waits for a stop signal, and gives memory back after each burst of requests:
        // the allocator otherwise keeps the pages that a burst's bodies and covers freed.
        const timespec second{1, 0};
        std::uint64_t answeredBefore = devservice::RequestLog::answered();
        bool busy = false;
        while (sigtimedwait(&stopSignals, nullptr, &second) < 0) {
            const std::uint64_t answered = devservice::RequestLog::answered();
            if (answered != answeredBefore) {
                busy = true;
            } else if (busy) {
                malloc_trim(0);
                busy = false;
            }
            answeredBefore = answered;
        }
        server.stop();
        listener.join();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sonvira-devservice: %s\n", error.what());
        return 1;
    }
    return 0;
}
