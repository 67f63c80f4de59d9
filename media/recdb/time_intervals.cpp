/*
 * Joins entries into runs, holding the current one in run_ until a gap, an invalid entry or finish
 * closes it.
 */
#include "media/recdb/time_intervals.h"

#include <algorithm>

namespace vestra {

bool IntervalCollector::add(const DssEntry &entry)
{
    if (done_)
        return false;
    const std::optional<EntrySpan> span = entry_span(entry);
    if (!span) {
        close_run();
        return true;
    }
    // A continuing entry with no open run, such as one after an invalid entry, starts a new run.
    if (entry.continues && run_) {
        run_->period.end = std::max(run_->period.end, span->period.end);
        run_->kind |= span->kind;
        if (span->video_flags)
            run_->video_flags = span->video_flags;
        if (span->audio_flags)
            run_->audio_flags = span->audio_flags;
        return true;
    }
    close_run();
    if (span->period.start > asked_.end) {
        done_ = true;
        return false;
    }
    run_ = TimeInterval{span->period, span->kind, span->video_flags, span->audio_flags};
    return true;
}

QList<TimeInterval> IntervalCollector::finish()
{
    close_run();
    return std::move(listed_);
}

void IntervalCollector::close_run()
{
    // For a period from 100 to 200, a run ending at 99 is dropped and one from 80 to 120 is listed
    // uncut.
    if (run_ && run_->period.end >= asked_.start)
        listed_.append(*run_);
    run_.reset();
}

} // namespace vestra
