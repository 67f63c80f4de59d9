#pragma once

namespace vestra {

// One direction of a window's resize rule, in twips: a window at least
// its start-up size gives the player the room left after its start and the
// margin; a smaller window is set back to the start-up size.
struct ResizeStep
{
    bool snap_back = false;
    int window = 0; // the size to set when snapping back
    int player = 0; // the player's new size otherwise
};

inline ResizeStep resize_step(int window, int minimum, int player_start, int margin)
{
    if (window < minimum)
        return {true, minimum, 0};
    return {false, window, window - player_start - margin};
}

} // namespace vestra
