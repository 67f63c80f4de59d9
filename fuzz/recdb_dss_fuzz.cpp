#include "media/recdb/segment_index.h"
#include "media/recdb/time_intervals.h"

#include <cstddef>
#include <cstdint>

// A segment index file and the intervals built from its entries.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto file = vestra::parse_segment_index(bytes);
    if (!file)
        return 0;
    // Bytes behind the entries are passed over, so only they may be lost.
    if (!bytes.startsWith(vestra::encode_segment_index(*file)))
        __builtin_trap();
    vestra::IntervalCollector collector({0, 0xffffffff});
    for (const vestra::DssEntry &entry : file->entries)
        collector.add(entry);
    const QList<vestra::TimeInterval> intervals = collector.finish();
    if (intervals.size() > file->entries.size())
        __builtin_trap();
    // Only valid entries make intervals, so each medium listed has its format.
    for (const vestra::TimeInterval &interval : intervals) {
        if (interval.kind < 1 || interval.kind > 3 || ((interval.kind & 1) && !interval.video_flags)
            || ((interval.kind & 2) && !interval.audio_flags))
            __builtin_trap();
    }
    return 0;
}
