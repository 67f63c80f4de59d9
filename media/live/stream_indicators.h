#pragma once

#include "media/clip/clip_format.h"

#include <array>
#include <optional>

namespace vestra {

// The digital inputs and motion windows of a live stream as its latest
// packets tell them, and which of their changes are events.
class StreamIndicators
{
public:
    struct Events
    {
        bool inputs_changed = false;
        bool motion_rose = false;
    };

    // Takes one packet's header. On the first packet of a connection any
    // input that is high is an event; later only a change of level is. Motion
    // is an event when a window becomes triggered.
    Events take(const PacketHeader &header, bool first_of_connection);

    // Level of input 1-4 (0 low, 1 high); nothing for another channel.
    std::optional<int> input(int channel) const;
    const std::array<std::optional<MotionWindow>, motion_window_count> &motion() const
    {
        return motion_;
    }

private:
    int levels_ = 0; // bit k = input k + 1
    std::array<std::optional<MotionWindow>, motion_window_count> motion_;
};

} // namespace vestra
