#include "media/playback/period_source.h"

#include <algorithm>
#include <utility>

namespace vestra {

PeriodSource::PeriodSource(QStringList files, std::vector<ClipScan> scans, qint64 zone_offset_s)
    : scans_(std::move(scans))
    , files_(std::move(files), zone_offset_s)
{}

std::unique_ptr<PeriodSource> PeriodSource::open(const QStringList &files, qint64 start_ms,
                                                 qint64 end_ms, qint64 zone_offset_s)
{
    QStringList kept;
    std::vector<ClipScan> scans;
    for (const QString &path : files) {
        ClipReader reader;
        if (!reader.open_recorded(path, zone_offset_s))
            continue;
        ClipScan scan = reader.scan();
        if (scan.end_ms >= start_ms && scan.start_ms <= end_ms) {
            kept.append(path);
            scans.push_back(std::move(scan));
        }
    }
    if (kept.isEmpty())
        return nullptr;
    std::unique_ptr<PeriodSource> source(
        new PeriodSource(std::move(kept), std::move(scans), zone_offset_s));
    source->start_ms_ = std::max(start_ms, source->scans_.front().start_ms);
    source->end_ms_ = std::min(end_ms, source->scans_.back().end_ms);
    source->rewind();
    return source;
}

bool PeriodSource::next(TimedPacket &packet)
{
    if (!files_.next_into(read_) || read_.time_ms > end_ms_)
        return false;
    // Traded, not copied: the caller's last packet lends its memory to the next.
    std::swap(packet.packet, read_.packet);
    packet.time_ms = read_.time_ms;
    return true;
}

void PeriodSource::seek(qint64 time_ms)
{
    // The last file that starts at or before the time, else the first.
    std::size_t index = 0;
    for (std::size_t i = 0; i < scans_.size(); ++i) {
        if (scans_[i].start_ms <= time_ms)
            index = i;
    }
    files_.seek(qsizetype(index), scans_[index].seek_offset(time_ms));
}

} // namespace vestra
