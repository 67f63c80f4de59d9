#include "station/link/tcp_reset.h"

#include <winsock2.h>

namespace vestra {

// Not told apart on Windows yet: a reset shows there as a close.
void ResetWatch::watch(qintptr)
{}

bool ResetWatch::peer_reset() const
{
    return false;
}

void ResetWatch::release()
{}

void reset_on_close(qintptr descriptor)
{
    const linger immediate{1, 0};
    ::setsockopt(static_cast<SOCKET>(descriptor), SOL_SOCKET, SO_LINGER,
                 reinterpret_cast<const char *>(&immediate), sizeof immediate);
}

} // namespace vestra
