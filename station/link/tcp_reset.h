#pragma once

#include <QtGlobal>

namespace vestra {

// Qt reports a peer's reset and its orderly close alike (RemoteHostClosedError)
// and closes its descriptor at once. A second descriptor of the same socket,
// taken after the connect, keeps the connection's state readable afterwards.
// While a watch holds the socket the connection stays open: release it
// whenever the link closes or gives up its socket.
class ResetWatch
{
public:
    ResetWatch() = default;
    ~ResetWatch() { release(); }
    ResetWatch(const ResetWatch &) = delete;
    ResetWatch &operator=(const ResetWatch &) = delete;

    void watch(qintptr descriptor);
    // The connection ended without an orderly close from the peer (a reset
    // or a time-out). False when nothing is watched or it cannot be told.
    bool peer_reset() const;
    void release();

private:
    qintptr handle_ = -1;
};

// Makes the next close of the socket send a reset instead of an orderly
// close; the controller simulator uses it to break its link that way.
void reset_on_close(qintptr descriptor);

} // namespace vestra
