#include "eventlog/daily_log_reader.h"

#include <cstddef>
#include <cstdint>

// Day logs are read back by the swipe viewer from folders anyone may write to.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::vector<vestra::DailyLogRecord> records = vestra::parse_daily_log(bytes);
    // Every value of a record consumes at least one byte, but the last.
    if (records.size() * 4 > size + 1)
        __builtin_trap();
    return 0;
}
