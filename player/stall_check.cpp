#include "player/stall_check.h"

namespace vestra {

qint64 StallCheck::threshold_ms(int speed)
{
    if (speed >= 1)
        return media_ms / speed;
    if (speed <= -2)
        return media_ms * -speed;
    return media_ms; // as fast as decoding goes: no faster than real time is assumed
}

bool StallCheck::tick(qint64 play_time_s, int speed, qint64 now_ms, bool period_ended)
{
    if (period_ended || !last_time_ || *last_time_ != play_time_s) {
        last_time_ = play_time_s;
        since_ms_ = now_ms;
        return period_ended;
    }
    if (now_ms - since_ms_ < threshold_ms(speed))
        return false;
    since_ms_ = now_ms;
    return true;
}

} // namespace vestra
