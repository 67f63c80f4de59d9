/*
 * Holds a duplicate descriptor from dup and reads the kernel's TCP state through it.
 */
#include "station/link/tcp_reset.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vestra {

void ResetWatch::watch(qintptr descriptor)
{
    release();
    // A failed dup returns -1, which the other methods treat as nothing watched.
    if (descriptor >= 0)
        handle_ = ::dup(static_cast<int>(descriptor));
}

bool ResetWatch::peer_reset() const
{
    if (handle_ < 0)
        return false;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(static_cast<int>(handle_), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return false;
    // A peer's orderly close leaves the socket waiting for ours.
    return info.tcpi_state != TCP_CLOSE_WAIT;
}

void ResetWatch::release()
{
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
    // Lets release run again without closing a descriptor number since reused elsewhere.
    handle_ = -1;
}

void reset_on_close(qintptr descriptor)
{
    // Linger on with a zero timeout makes close drop unsent data and reset the connection.
    const linger immediate{1, 0};
    ::setsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
}

} // namespace vestra
