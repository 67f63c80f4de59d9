/*
 * Carries SIGTERM and SIGINT from a signal handler into the Qt event loop. The handler writes one
 * byte to a socket pair, the notifier wakes on the other end, and stop_requested() is emitted from
 * ordinary code. The write end is a global because a handler receives no object.
 */
#include "common/stop_signal_notifier.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vestra {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT};

// A signal handler may only write to a descriptor; the notifier reads it from
// the event loop.
int write_end = -1;

void on_stop_signal(int)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(write_end, &byte, 1);
    errno = saved;
}

} // namespace

StopSignalNotifier::StopSignalNotifier(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(write_end < 0);
    int ends[2];
    // Non-blocking ends keep the handler from waiting on a full buffer and let the reading loop
    // finish once it is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    read_end_ = ends[0];
    write_end = ends[1];
    notifier_ = new QSocketNotifier(read_end_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // Signals that came together make one request.
        char bytes[16];
        bool any = false;
        while (::read(read_end_, bytes, sizeof bytes) > 0)
            any = true;
        if (any)
            emit stop_requested();
    });

    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, when write_end is already valid for the handler.
    for (const int number : kStopSignals)
        ::sigaction(number, &action, nullptr);
    listening_ = true;
}

StopSignalNotifier::~StopSignalNotifier()
{
    if (!listening_)
        return;
    // The handler is removed before the descriptors close, so no later signal writes to a closed
    // one.
    for (const int number : kStopSignals)
        ::signal(number, SIG_DFL);
    delete notifier_;
    ::close(read_end_);
    ::close(write_end);
    write_end = -1;
}

} // namespace vestra
