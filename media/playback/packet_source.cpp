#include "media/playback/packet_source.h"

namespace vestra {

std::unique_ptr<ClipSource> ClipSource::open(const QString &path, qint64 zone_offset_s,
                                             QString *error)
{
    std::unique_ptr<ClipSource> source(new ClipSource);
    if (!source->reader_.open(path, zone_offset_s)) {
        *error = source->reader_.error();
        return nullptr;
    }
    source->scan_ = source->reader_.scan();
    source->rewind();
    return source;
}

bool ClipSource::next(TimedPacket &packet)
{
    if (!reader_.next_packet_into(packet.packet))
        return false;
    packet.time_ms = reader_.time_ms(packet.packet.header);
    return true;
}

void ClipSource::rewind()
{
    reader_.seek(reader_.header().first_packet_offset());
}

void ClipSource::seek(qint64 time_ms)
{
    reader_.seek(scan_.seek_offset(time_ms).value_or(reader_.header().first_packet_offset()));
}

} // namespace vestra
