#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

namespace vestra {

// One 26-byte record of a location's ".dsk": a segment, where its chain of
// index files starts and how long it is, and the times it covers.
struct SegmentRecord
{
    std::uint16_t number = 0;
    std::uint32_t dss_first = 0;
    std::uint32_t dss_count = 0;
    std::uint32_t video_start = 0;
    std::uint32_t video_end = 0;
    std::uint32_t audio_start = 0;
    std::uint32_t audio_end = 0;

    friend bool operator==(const SegmentRecord &, const SegmentRecord &) = default;
};

inline constexpr qsizetype kSegmentRecordSize = 26;

struct Period
{
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    friend bool operator==(const Period &, const Period &) = default;
};

std::optional<QList<SegmentRecord>> parse_segment_records(const QByteArray &bytes);
QByteArray encode_segment_records(const QList<SegmentRecord> &records);

// Video alone, audio alone, or the two together when the segment holds both.
Period segment_period(const SegmentRecord &record);

} // namespace vestra
