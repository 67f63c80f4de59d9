#pragma once

#include <QRect>
#include <QSize>

#include <optional>

namespace vestra {

// Where the record player's main window puts the elements that follow its
// size, in twips inside its client area.
struct PlayerLayout
{
    QRect list;   // listTimeInvervals
    QRect panel;  // the control panel
    QRect player; // PlaybackCtrl1
    QRect shape;  // Shape2, around the slider and the map
    QRect slider; // frmSlider
    QRect map;    // frmMap
    friend bool operator==(const PlayerLayout &, const PlayerLayout &) = default;
};

PlayerLayout design_layout();

// One size change of the window (outer size in twips): in each direction
// either the size to set back, because the window became smaller than its
// start-up size, or the elements moved and stretched to the new size.
struct PlayerResize
{
    std::optional<int> height; // set the window back to this height
    std::optional<int> width;
    PlayerLayout layout;
};
PlayerResize resize_layout(const PlayerLayout &current, QSize outer, QSize minimum);

} // namespace vestra
