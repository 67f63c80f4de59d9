#include "media/playback/period_source.h"

#include <algorithm>

namespace vestra {

std::unique_ptr<PeriodSource> PeriodSource::open(const QStringList &files, qint64 start_ms,
                                                 qint64 end_ms, qint64 zone_offset_s)
{
    std::unique_ptr<PeriodSource> source(new PeriodSource);
    source->zone_offset_s_ = zone_offset_s;
    for (const QString &path : files) {
        QString error;
        const auto clip = ClipSource::open(path, zone_offset_s, &error);
        if (clip && clip->end_ms() >= start_ms && clip->start_ms() <= end_ms)
            source->files_.push_back({path, clip->start_ms(), clip->end_ms()});
    }
    if (source->files_.empty())
        return nullptr;
    source->start_ms_ = std::max(start_ms, source->files_.front().start_ms);
    source->end_ms_ = std::min(end_ms, source->files_.back().end_ms);
    source->rewind();
    return source;
}

bool PeriodSource::open_file(std::size_t index)
{
    clip_.reset();
    current_ = index;
    if (index >= files_.size())
        return false;
    QString error;
    clip_ = ClipSource::open(files_[index].path, zone_offset_s_, &error);
    return clip_ != nullptr;
}

std::optional<TimedPacket> PeriodSource::next()
{
    while (clip_) {
        auto packet = clip_->next();
        if (packet && packet->time_ms > end_ms_)
            return std::nullopt;
        if (packet)
            return packet;
        // This file is done: the next one begins where it ended.
        if (!open_file(current_ + 1))
            return std::nullopt;
        clip_->rewind();
    }
    return std::nullopt;
}

void PeriodSource::seek(qint64 time_ms)
{
    // The last file that starts at or before the time, else the first.
    std::size_t index = 0;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].start_ms <= time_ms)
            index = i;
    }
    if (open_file(index))
        clip_->seek(time_ms);
}

} // namespace vestra
