#pragma once

#include <QtGlobal>

#include <optional>

namespace vestra {

// Decides when the interval being played has ended, so the player moves on.
// The play time is read in whole seconds, which at slow speeds stays the same
// for many seconds while playing: a stall is counted only when it has not
// moved for 1.5 s of media time at the current speed, or when the control
// reported the end of the period.
class StallCheck
{
public:
    static constexpr qint64 media_ms = 1500;

    // Starts watching afresh (after picking an interval or resuming).
    void reset() { last_time_.reset(); }
    // speed as handed to the control (n, -n for 1/n, 0 as fast as it goes);
    // now_ms any steady clock. True when the interval counts as ended.
    bool tick(qint64 play_time_s, int speed, qint64 now_ms, bool period_ended);
    // Wall milliseconds that make 1.5 s of media time at that speed.
    static qint64 threshold_ms(int speed);

private:
    std::optional<qint64> last_time_;
    qint64 since_ms_ = 0;
};

} // namespace vestra
