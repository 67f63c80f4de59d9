#pragma once

#include "common/command_line_time.h"

#include <QStringList>

#include <cstdint>
#include <optional>

namespace vestra {

// Where playback of the listed intervals starts for a moment (local
// seconds): the row whose period holds the moment less the lead-in, at that
// time; else the first row that begins between then and the moment, at its
// start. Nothing when no recording lies between the two.
struct StartPosition
{
    int row = -1;
    std::uint32_t local_s = 0;
    friend bool operator==(const StartPosition &, const StartPosition &) = default;
};
std::optional<StartPosition> start_position(const QStringList &interval_items,
                                            std::uint32_t moment_s);

} // namespace vestra
