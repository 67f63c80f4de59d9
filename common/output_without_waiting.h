#pragma once

#include <QtGlobal>

namespace vestra {

// Writing to a descriptor without ever waiting for its reader. Platform
// files (posix, windows) implement these.

// Puts a pipe or socket into non-blocking mode, and makes a reader that
// goes away fail the writes instead of ending the program. True when the
// descriptor was switched (files and terminals take every write at once and
// are left as they are).
bool begin_writing_without_waiting(int fd);
// Puts the descriptor back into blocking mode.
void end_writing_without_waiting(int fd);
// Writes what fits now: the byte count written, 0 when nothing fits, -1 when
// the descriptor is broken.
qint64 write_what_fits(int fd, const char *data, qint64 size);

} // namespace vestra
