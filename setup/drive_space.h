#pragma once

#include "setup/editor_environment.h"

namespace vestra {

// The drive figures the editor shows, in whole MB of 1024000 bytes.
struct SpaceFigures
{
    qint64 total_mb = 0;
    qint64 free_half_mb = 0; // half of the free space: what recording may take
};

SpaceFigures space_figures(const DriveSpace &drive);

// Recording capacity for a slider position (0 to 100) of the free half.
qint64 capacity_for_slider(const SpaceFigures &figures, int slider);

// Size and free space of the drive that holds folder. A folder that does not
// exist yet is measured on the drive it would be created on; an empty path
// or an unreadable drive gives nothing.
std::optional<DriveSpace> measure_drive_space(const QString &folder);

} // namespace vestra
