/*
 * Reads and writes the list of a location's segments as fixed 26-byte records behind a control
 * header, and works out the period a record covers.
 */
#include "media/recdb/segment_records.h"

#include "media/recdb/control_file.h"

#include <algorithm>

namespace vestra {

std::optional<QList<SegmentRecord>> parse_segment_records(const QByteArray &bytes)
{
    const auto count = read_control_header(bytes, ControlKind::segment_records);
    // The size must fit the count exactly, so two records mean 52 bytes after the header. Unlike
    // in an index file, extra bytes are refused.
    if (!count || bytes.size() != kControlHeaderSize + kSegmentRecordSize * *count)
        return std::nullopt;
    QList<SegmentRecord> records;
    records.reserve(*count);
    for (qsizetype at = kControlHeaderSize; at < bytes.size(); at += kSegmentRecordSize) {
        records.append({read_u16(bytes, at), read_u32(bytes, at + 2), read_u32(bytes, at + 6),
                        read_u32(bytes, at + 10), read_u32(bytes, at + 14),
                        read_u32(bytes, at + 18), read_u32(bytes, at + 22)});
    }
    return records;
}

// The count is stored in 16 bits, so the list may hold at most 65535 records.
QByteArray encode_segment_records(const QList<SegmentRecord> &records)
{
    QByteArray bytes =
        control_header(ControlKind::segment_records, static_cast<std::uint16_t>(records.size()));
    for (const SegmentRecord &r : records) {
        append_u16(bytes, r.number);
        for (const std::uint32_t value :
             {r.dss_first, r.dss_count, r.video_start, r.video_end, r.audio_start, r.audio_end})
            append_u32(bytes, value);
    }
    return bytes;
}

Period segment_period(const SegmentRecord &record)
{
    // A start of 0 means the segment lacks that medium. Without these tests, video from 100 to 200
    // and no audio would give a period starting at 0.
    if (record.audio_start == 0)
        return {record.video_start, record.video_end};
    if (record.video_start == 0)
        return {record.audio_start, record.audio_end};
    return {std::min(record.video_start, record.audio_start),
            std::max(record.video_end, record.audio_end)};
}

} // namespace vestra
