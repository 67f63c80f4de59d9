#include "station/tiling.h"

namespace vestra {

std::vector<QPoint> tile_positions(int main_width, const std::vector<int> &panel_widths)
{
    std::vector<QPoint> positions;
    positions.reserve(panel_widths.size());
    int x = 0;
    int row = 0;
    for (const int width : panel_widths) {
        // x > 0: a window too narrow for one panel still uses its first row.
        if (x > 0 && main_width - kMessageReserve - width < x) {
            ++row;
            x = 0;
        }
        positions.emplace_back(x, row * kPanelHeight);
        x += width;
    }
    return positions;
}

} // namespace vestra
