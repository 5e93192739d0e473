/*
 * Turns process signals into a Qt signal by way of a pipe: onSignal() writes one byte, the
 * notifier wakes the event loop, and _read() emits quitRequested(). The pipe's ends are globals
 * because a signal handler receives nothing but the number.
 */
#include "platform/QuitSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcQuitSignals, "sonvira.signals")

namespace {

constexpr std::array handled{SIGTERM, SIGHUP, SIGINT};

// The pipe's ends: the handler writes, the UI thread reads.
int readEnd = -1;
int writeEnd = -1;

void onSignal(int number)
{
    // write() may change errno under the code that was interrupted.
    const int savedErrno = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

void setAction(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : handled)
        sigaction(number, &action, nullptr);
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    Q_ASSERT(readEnd < 0);
    std::array<int, 2> ends{};
    // Non-blocking, so a full pipe cannot hang the handler and _read() stops once it is empty;
    // close-on-exec keeps the ends from child programs.
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcQuitSignals) << "no pipe for the quit signals; they end the program at once";
        return;
    }
    readEnd = ends[0];
    writeEnd = ends[1];
    _notifier = new QSocketNotifier(qintptr(readEnd), QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &QuitSignals::_read);
    // Last, when the pipe is ready to be written to.
    setAction(&onSignal);
}

QuitSignals::~QuitSignals()
{
    if (!_notifier)
        return;
    // Handlers go first, then the notifier, then the descriptors they use.
    setAction(SIG_DFL);
    delete _notifier;
    ::close(readEnd);
    ::close(writeEnd);
    readEnd = writeEnd = -1;
}

void QuitSignals::_read()
{
    char byte = 0;
    while (::read(readEnd, &byte, 1) == 1) {
        qCInfo(lcQuitSignals) << "quitting on signal" << int(byte);
        emit quitRequested(int(byte));
    }
}
