#include "common/output_without_waiting.h"

#include <io.h>

namespace vestra {

// Windows pipes have no non-blocking mode for ordinary writes: the output is
// written as it comes.
bool begin_writing_without_waiting(int)
{
    return false;
}

void end_writing_without_waiting(int)
{}

qint64 write_what_fits(int fd, const char *data, qint64 size)
{
    return _write(fd, data, static_cast<unsigned int>(size));
}

} // namespace vestra
