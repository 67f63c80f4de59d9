#pragma once

#include <QString>

namespace vestra {

// Writes a door into folder whose day log for today lists a few swipes, with
// a single photo for the first one and a five-frame sequence for the second,
// and day logs for some other days of this month; returns the path of the
// door's parameter file.
QString write_swipe_sample(const QString &folder);

} // namespace vestra
