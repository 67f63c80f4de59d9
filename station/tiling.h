#pragma once

#include <QPoint>

#include <vector>

namespace vestra {

// Panel geometry in twips.
constexpr int kPanelHeight = 3975;
constexpr int kPanelWidth = 3210;
// Kept free at the main window's right edge for the message window.
constexpr int kMessageReserve = 3146;

// Top-left corners (twips) of panels of the given widths, placed left to
// right in rows of kPanelHeight; a panel that would reach into the reserved
// right edge starts a new row (a row's first panel always stays in it).
std::vector<QPoint> tile_positions(int main_width, const std::vector<int> &panel_widths);

} // namespace vestra
