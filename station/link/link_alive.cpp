/*
 * Judges from a reply flag and two times of day whether the controller still counts as alive.
 */
#include "station/link/link_alive.h"

namespace vestra {
namespace {

constexpr int kSecondsPerDay = 86400;

} // namespace

int second_of_day(const QTime &time)
{
    return time.msecsSinceStartOfDay() / 1000;
}

bool link_alive(bool &waiting_reply, int last_frame_time, int now_second)
{
    if (!waiting_reply) {
        waiting_reply = true;
        return true;
    }
    int elapsed = now_second - last_frame_time;
    // From 86395 to 5 is -86390, which becomes 10 seconds.
    if (elapsed < 0)
        elapsed += kSecondsPerDay;
    return elapsed <= kSilenceLimitSeconds;
}

} // namespace vestra
