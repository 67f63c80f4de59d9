#pragma once

#include "media/recdb/segment_index.h"

#include <QList>

#include <cstdint>
#include <optional>

namespace vestra {

// A run of entries recorded without a gap.
struct TimeInterval
{
    Period period;
    int kind = 0;
    std::uint32_t video_flags = 0;
    std::uint32_t audio_flags = 0;

    friend bool operator==(const TimeInterval &, const TimeInterval &) = default;
};

// Builds the intervals of a period from a segment's entries in chain order:
// an entry that continues the one before extends its run, any other entry
// opens a run. A run is listed when it ends at or after the period's start;
// the first run that starts after the period's end ends the walk. Entries
// that are invalid are skipped and end the run they would have extended.
class IntervalCollector
{
public:
    explicit IntervalCollector(Period asked)
        : asked_(asked)
    {}

    // False once nothing further can be listed, so the walk may stop.
    bool add(const DssEntry &entry);
    QList<TimeInterval> finish();

private:
    void close_run();

    Period asked_;
    std::optional<TimeInterval> run_;
    QList<TimeInterval> listed_;
    bool done_ = false;
};

} // namespace vestra
