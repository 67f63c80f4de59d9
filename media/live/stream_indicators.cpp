/*
 * Compares each packet's input levels and motion windows with the ones held from before, reports
 * the differences as events and then keeps the new values.
 */
#include "media/live/stream_indicators.h"

namespace vestra {

StreamIndicators::Events StreamIndicators::take(const PacketHeader &header,
                                                bool first_of_connection)
{
    Events events;
    // Audio packets carry the input levels only when they say so.
    if (header.stream == StreamKind::video || header.audio_di_valid) {
        const int old_levels = levels_;
        levels_ = header.di_levels;
        // Levels held from an earlier connection don't count on the first packet: input 2 high
        // before and after still gives an event.
        events.inputs_changed = first_of_connection ? levels_ != 0 : levels_ != old_levels;
    }
    if (header.stream == StreamKind::video) {
        for (int i = 0; i < motion_window_count; ++i) {
            const bool was = motion_[i] && motion_[i]->triggered;
            const bool is = header.motion[i] && header.motion[i]->triggered;
            events.motion_rose = events.motion_rose || (!was && is);
        }
        motion_ = header.motion;
    }
    return events;
}

std::optional<int> StreamIndicators::input(int channel) const
{
    if (channel < 1 || channel > digital_input_count)
        return std::nullopt;
    // Input 3 is bit 2, so levels of 4 shifted right by 2 give 1.
    return (levels_ >> (channel - 1)) & 1;
}

} // namespace vestra
