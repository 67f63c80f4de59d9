#pragma once

#include <functional>

namespace vestra {

// Runs work on a thread of its own while the calling thread's event loop
// turns, and returns once work is done: the window repaints and timers fire
// meanwhile (playback goes on), while clicks and keys wait until the end, so
// that no operation of the user starts in the middle of another. Whoever
// calls it must expect its own timers' slots to run meanwhile.
void run_while_events_turn(const std::function<void()> &work);

} // namespace vestra
