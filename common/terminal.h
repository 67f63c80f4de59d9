#pragma once

namespace vestra {

// Whether the program's standard error goes to a terminal, where a progress
// line that rewrites itself makes sense.
bool stderr_is_terminal();

} // namespace vestra
