#include "media/export/export_clock.h"

#include <algorithm>

namespace vestra {

ExportClock::ExportClock(qint64 step_ms)
    : step_ms_(step_ms)
{}

qint64 ExportClock::file_ms(qint64 time_ms)
{
    if (!latest_ms_) {
        origin_ms_ = time_ms;
        latest_ms_ = time_ms;
        return 0;
    }
    // Sound and pictures are stamped apart, so their stamps may interleave a
    // little out of order; only a long step either way is a pause.
    const qint64 step = time_ms - *latest_ms_;
    if (step > longest_pause_ms || step < -longest_pause_ms) {
        origin_ms_ += step - step_ms_;
        latest_ms_ = time_ms;
    } else {
        latest_ms_ = std::max(*latest_ms_, time_ms);
    }
    return time_ms - origin_ms_;
}

} // namespace vestra
