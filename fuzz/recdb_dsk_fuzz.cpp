#include "media/recdb/segment_records.h"

#include <cstddef>
#include <cstdint>

// A location's segment records, as read when a location is opened.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto records = vestra::parse_segment_records(bytes)) {
        if (vestra::encode_segment_records(*records) != bytes)
            __builtin_trap();
        for (const vestra::SegmentRecord &record : *records)
            (void)vestra::segment_period(record);
    }
    return 0;
}
