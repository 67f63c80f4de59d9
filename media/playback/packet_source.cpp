/*
 * Delivers one clip's packets with their times. open() fixes the time range and leaves the reader
 * at the first packet, next() advances, and rewind() and seek() move the cursor. The seek points
 * in scan_ come from open(), from the scan job or from a scan inside seek().
 */
#include "media/playback/packet_source.h"

#include <QFileInfo>

namespace vestra {

std::unique_ptr<ClipSource> ClipSource::open(const QString &path, qint64 zone_offset_s,
                                             QString *error,
                                             std::function<void()> seek_points_ready)
{
    std::unique_ptr<ClipSource> source(new ClipSource);
    if (!source->reader_.open(path, zone_offset_s)) {
        *error = source->reader_.error();
        return nullptr;
    }
    ClipReader &reader = source->reader_;
    const std::optional<PacketHeader> first = reader.next_header();
    const std::optional<PacketHeader> last = first ? reader.last_header_from_end() : std::nullopt;
    if (first && last) {
        source->start_ms_ = reader.time_ms(*first);
        source->end_ms_ = reader.time_ms(*last);
    } else {
        // Without both headers the range comes from a full scan, whose seek points are kept, so no
        // job is started.
        source->scan_ = reader.scan();
        source->start_ms_ = source->scan_->start_ms;
        source->end_ms_ = source->scan_->end_ms;
    }
    if (!source->scan_ && QFileInfo(reader.path()).size() > inline_scan_size)
        source->scan_job_ = std::make_unique<ClipScanJob>(reader.path(), zone_offset_s,
                                                          std::move(seek_points_ready));
    // Finding the range moved the reader, so next() needs it put back.
    source->rewind();
    return source;
}

bool ClipSource::next(TimedPacket &packet)
{
    if (!reader_.next_packet_into(packet.packet))
        return false;
    packet.time_ms = reader_.time_ms(packet.packet.header);
    packet.after_gap = false;
    return true;
}

void ClipSource::rewind()
{
    reader_.seek(reader_.header().first_packet_offset());
}

bool ClipSource::seek(qint64 time_ms)
{
    if (!scan_ && scan_job_) {
        const ClipScan *found = scan_job_->result();
        if (!found)
            return false;
        // Copied before the reset, because found points into the job.
        scan_ = *found;
        scan_job_.reset();
    }
    if (!scan_)
        scan_ = reader_.scan();
    // A scan that offers no offset falls back to the first packet.
    reader_.seek(scan_->seek_offset(time_ms).value_or(reader_.header().first_packet_offset()));
    return true;
}

} // namespace vestra
