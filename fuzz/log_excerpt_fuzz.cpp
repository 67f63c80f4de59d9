#include "evidence/door_media_files.h"
#include "evidence/log_excerpt.h"

#include <cstddef>
#include <cstdint>

// Evidence reads day logs and file names from folders anyone may write to.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QDate day(2008, 5, 1);
    const vestra::LogExcerpt excerpt = vestra::log_lines_in_window(
        bytes, day, {vestra::wall_time(day, QTime(12, 0)), 12 * 3600, 12 * 3600});
    // Lines are copied whole, never made up: each one holds at least a time field.
    if (excerpt.bytes.size() > bytes.size() || excerpt.events.size() * 10 > excerpt.bytes.size())
        __builtin_trap();
    const QString name = QString::fromUtf8(bytes);
    (void)vestra::photo_name_time(name);
    (void)vestra::clip_name_facts(name);
    return 0;
}
