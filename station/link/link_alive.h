#pragma once

#include <QTime>

namespace vestra {

// Seconds a controller may stay silent before it is declared off line.
constexpr int kSilenceLimitSeconds = 15;

// Whole seconds since midnight.
int second_of_day(const QTime &time);

// Called just before each poll. A valid frame since the last poll
// (waiting_reply false) means alive, and a reply is awaited again. Otherwise
// alive while no more than 15 s have passed since last_frame_time, counting
// across midnight.
bool link_alive(bool &waiting_reply, int last_frame_time, int now_second);

} // namespace vestra
