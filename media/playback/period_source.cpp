#include "media/playback/period_source.h"

#include "media/recdb/database_layout.h"

#include <algorithm>

namespace vestra {

std::unique_ptr<PeriodSource> PeriodSource::open(const RecordingLocation &location,
                                                 QList<PeriodEntry> files, qint64 start_ms,
                                                 qint64 end_ms, qint64 zone_offset_s)
{
    if (files.isEmpty())
        return nullptr;
    const qint64 first_ms = qint64(files.front().period.start) * 1000;
    const qint64 last_ms = qint64(files.back().period.end) * 1000 + 999;
    std::unique_ptr<PeriodSource> source(
        new PeriodSource(location, std::move(files), zone_offset_s));
    source->start_ms_ = std::max(start_ms, first_ms);
    source->end_ms_ = std::max(source->start_ms_, std::min(end_ms, last_ms));
    source->rewind();
    return source;
}

bool PeriodSource::open_file(qsizetype index)
{
    open_index_ = -1;
    // Recorded names carry the location and may be longer than a single
    // clip's, so only the file itself is checked.
    const QString path = recorded_file_path(location_folder_, location_, files_[index].id);
    if (path.isEmpty() || !reader_.open_recorded(path, zone_offset_s_))
        return false;
    open_index_ = index;
    reader_.seek(reader_.header().first_packet_offset());
    return true;
}

const ClipScan &PeriodSource::scan_of(qsizetype index)
{
    std::optional<ClipScan> &scan = scans_[std::size_t(index)];
    if (!scan)
        scan = open_file(index) ? reader_.scan() : ClipScan{};
    return *scan;
}

bool PeriodSource::next(TimedPacket &packet)
{
    while (current_ < files_.size()) {
        if (open_index_ != current_ && !open_file(current_)) {
            ++current_;
            continue;
        }
        if (!reader_.next_packet_into(packet.packet)) {
            ++current_;
            continue;
        }
        packet.time_ms = reader_.time_ms(packet.packet.header);
        if (packet.time_ms > end_ms_)
            return false;
        packet.after_gap = current_ != last_file_ && packet.time_ms - last_ms_ > gap_ms;
        last_file_ = current_;
        last_ms_ = std::max(last_ms_, packet.time_ms);
        return true;
    }
    return false;
}

bool PeriodSource::seek(qint64 time_ms)
{
    // The last file that starts at or before the time by its index entry, else the first.
    const auto after =
        std::upper_bound(files_.begin(), files_.end(), time_ms, [](qint64 t, const PeriodEntry &f) {
            return t < qint64(f.period.start) * 1000;
        });
    current_ = after == files_.begin() ? 0 : (after - files_.begin()) - 1;
    last_file_ = current_;
    last_ms_ = time_ms;
    // A time within the file needs its seek points; its start needs none, and
    // the file opens when the first packet is read.
    std::optional<qint64> offset;
    if (time_ms > qint64(files_[current_].period.start) * 1000)
        offset = scan_of(current_).seek_offset(time_ms);
    if (offset && open_index_ != current_)
        open_file(current_);
    if (open_index_ == current_)
        reader_.seek(offset.value_or(reader_.header().first_packet_offset()));
    return true;
}

} // namespace vestra
