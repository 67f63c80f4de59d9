/*
 * Collects the result in a local buffer and moves it to out only once a packet has been copied;
 * each file gets its own ClipReader, whose reads stop at the first packet that is cut off or
 * invalid.
 */
#include "media/clip/clip_join.h"

#include "media/clip/clip_reader.h"

#include <QFile>

namespace vestra {

bool join_clips(const QStringList &files, QByteArray &out)
{
    QByteArray joined;
    bool any_packet = false;
    for (const QString &path : files) {
        ClipReader reader;
        if (!reader.open_recorded(path))
            continue;
        // An openable file without packets still supplies the header here.
        if (joined.isEmpty()) {
            // The header as recorded, description included.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            joined = file.read(reader.header().first_packet_offset());
        }
        while (const std::optional<ClipPacket> packet = reader.next_packet()) {
            joined.append(packet->bytes);
            any_packet = true;
        }
    }
    if (!any_packet)
        return false;
    out = std::move(joined);
    return true;
}

} // namespace vestra
