#include "fuzz/fuzz_file.h"
#include "media/clip/clip_reader.h"
#include "media/export/avi_export.h"

#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>

// Exports are made from whatever a disk holds: any clip bytes must end in
// either a refusal with a reason or a finished file, never a crash or a loop.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString clip = write_fuzz_file(data, size, QStringLiteral("fuzz.hgd"));
    const QString out = clip + QStringLiteral(".avi");
    QFile::remove(out); // the last input's file
    // A window wide enough for any stamp, and no wider, so window sums cannot overflow.
    constexpr qint64 kWide = qint64(1) << 50;
    vestra::AviExport job({clip}, -kWide, kWide);
    if (!job.start(out)) {
        if (job.error().isEmpty() || QFileInfo::exists(out))
            __builtin_trap();
        return 0;
    }
    // Each step writes at least one packet, and no packet is shorter than 20 bytes.
    const std::size_t most_steps = size / 20 + 2;
    std::size_t steps = 0;
    while (job.step(1))
        if (++steps > most_steps)
            __builtin_trap();
    const bool finished = job.finish();
    if (finished != QFileInfo::exists(out) || (!finished && job.error().isEmpty()))
        __builtin_trap();
    return 0;
}
