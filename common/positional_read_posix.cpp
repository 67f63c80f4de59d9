/*
 * Repeats pread() until the asked length is read, since one call may return less.
 */
#include "common/positional_read.h"

#include <unistd.h>

namespace vestra {

qint64 read_at_offset(QFile &file, qint64 offset, char *data, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t got =
            ::pread(file.handle(), data + done, size_t(length - done), off_t(offset + done));
        if (got < 0)
            return -1;
        // End of file: the bytes read so far are returned as a short count.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

} // namespace vestra
