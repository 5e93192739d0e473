#include "RequestLog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

namespace devservice::RequestLog {

namespace {
using Clock = std::chrono::steady_clock;

thread_local Clock::time_point requestStart = Clock::now();
std::atomic<std::uint64_t> answers{0};

class MarkingThreadPool : public httplib::TaskQueue
{
public:
    explicit MarkingThreadPool(std::size_t threads) : _pool(threads) {}
    void enqueue(std::function<void()> connection) override
    {
        _pool.enqueue([connection = std::move(connection)] {
            markStart();
            connection();
        });
    }
    void shutdown() override { _pool.shutdown(); }

private:
    httplib::ThreadPool _pool;
};
} // namespace

void markStart()
{
    requestStart = Clock::now();
}

void install(httplib::Server& server)
{
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - requestStart).count();
        // The path only: queries can carry e-mail addresses, codes and tokens. Control characters of
        // the decoded path are masked so that a request cannot forge log lines.
        std::string method = req.method.empty() ? "-" : req.method;
        std::string path = !req.path.empty() ? req.path
                           : res.status == 414
                               ? "(a request line over " + std::to_string(CPPHTTPLIB_REQUEST_URI_MAX_LENGTH) +
                                     " bytes, not read)"
                               : std::string("(a request line that could not be read)");
        for (std::string* text : {&method, &path})
            std::replace_if(
                text->begin(), text->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
        std::fprintf(stderr, "%s %s %d %lld ms\n", method.c_str(), path.c_str(), res.status,
                     static_cast<long long>(ms));
        // The next request on a kept-alive connection cannot have started before this answer.
        markStart();
        answers.fetch_add(1, std::memory_order_relaxed);
    });
}

std::uint64_t answered()
{
    return answers.load(std::memory_order_relaxed);
}

httplib::TaskQueue* newThreadPool(std::size_t threads)
{
    return new MarkingThreadPool(threads);
}

} // namespace devservice::RequestLog
