/*
 * Makes writes to a pipe or socket return at once instead of waiting for the reader. The caller
 * switches the descriptor, writes through write_what_fits() and then switches it back.
 */
#include "common/output_without_waiting.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vestra {

bool begin_writing_without_waiting(int fd)
{
    struct stat status
    {};
    if (fstat(fd, &status) != 0 || !(S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)))
        return false;
    const int flags = fcntl(fd, F_GETFL);
    // A descriptor that is already non-blocking also gives false, so a caller that restores only
    // what it switched leaves that mode alone.
    if (flags < 0 || (flags & O_NONBLOCK) != 0)
        return false;
    if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return false;
    // A closed reader gives EPIPE, not the signal that ends the process.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

void end_writing_without_waiting(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

qint64 write_what_fits(int fd, const char *data, qint64 size)
{
    for (;;) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written >= 0)
            return written;
        // A signal interrupted the call before any byte was taken, so the same write is repeated.
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

} // namespace vestra
