/*
 * Supplies the main window's starting layout and recomputes it for a new window size. Height and
 * width are handled separately, so one can be set back while the other stretches.
 */
#include "player/window_layout.h"

#include "common/window_size_rule.h"

namespace vestra {

PlayerLayout design_layout()
{
    return {QRect(120, 360, 4755, 5910),  QRect(120, 6480, 4815, 2535),
            QRect(4920, 120, 7575, 6360), QRect(4920, 6570, 7605, 2445),
            QRect(4950, 6960, 7500, 15),  QRect(4950, 8000, 7500, 15)};
}

// Starts from a copy of current, so a direction that snaps back keeps its old geometry.
PlayerResize resize_layout(const PlayerLayout &current, QSize outer, QSize minimum)
{
    PlayerResize result{{}, {}, current};
    PlayerLayout &l = result.layout;
    // The slider and map area keeps its height at the bottom; the player and
    // the list take what is left above it.
    const ResizeStep height =
        resize_step(outer.height(), minimum.height(), current.player.top(), 3700);
    if (height.snap_back) {
        result.height = height.window;
    } else {
        const int h = outer.height();
        l.player.setHeight(height.player);
        l.panel.moveTop(h - 3600);
        l.shape.moveTop(h - 3500);
        l.slider.moveTop(h - 3300);
        l.map.moveTop(h - 2500);
        // Ends the list at h - 3600, where the panel begins: with its top at 360 and h = 9960 it
        // becomes 6000 high and ends at 6360.
        l.list.setHeight(h - current.list.top() - 3600);
    }
    const ResizeStep width =
        resize_step(outer.width(), minimum.width(), current.player.left(), 250);
    if (width.snap_back) {
        result.width = width.window;
    } else {
        const int w = outer.width();
        l.player.setWidth(width.player);
        // The left edge stays and the right edge follows the window: for w = 12700 and left 4950
        // the width is 7500.
        l.shape.setWidth(w - current.shape.left() - 250);
        l.slider.setWidth(w - current.slider.left() - 300);
        l.map.setWidth(w - current.map.left() - 300);
    }
    return result;
}

} // namespace vestra
