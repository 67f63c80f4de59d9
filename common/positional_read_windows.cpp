/*
 * Reads at a given offset through ReadFile(), in pieces, until the length or the end of the file
 * is reached.
 */
#include "common/positional_read.h"

#include <algorithm>

#include <io.h>
#include <windows.h>

namespace vestra {

qint64 read_at_offset(QFile &file, qint64 offset, char *data, qint64 length)
{
    const HANDLE handle = HANDLE(_get_osfhandle(file.handle()));
    qint64 done = 0;
    while (done < length) {
        OVERLAPPED at = {};
        const qint64 position = offset + done;
        // The 64-bit offset travels in two halves: 0x140000000 gives Offset 0x40000000 and
        // OffsetHigh 1.
        at.Offset = DWORD(position & 0xffffffff);
        at.OffsetHigh = DWORD(position >> 32);
        DWORD got = 0;
        // A DWORD count holds 32 bits, so one call asks for at most 1 GiB.
        const DWORD want = DWORD(std::min<qint64>(length - done, 1 << 30));
        if (!ReadFile(handle, data + done, want, &got, &at))
            return GetLastError() == ERROR_HANDLE_EOF ? done : -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

} // namespace vestra
