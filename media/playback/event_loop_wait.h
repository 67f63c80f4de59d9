#pragma once

#include <functional>

namespace vestra {

// Runs work on a thread of its own while the calling thread's event loop
// turns, so the window repaints and takes input meanwhile, and returns once
// work is done. Whoever calls it must expect its own slots to run meanwhile.
void run_while_events_turn(const std::function<void()> &work);

} // namespace vestra
