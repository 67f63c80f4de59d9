#pragma once

#include <QString>

namespace vestra {

// The path of the next snapshot in folder: counter.jpg, or the next number
// whose file does not exist yet, so snapshots of earlier runs are kept.
// counter moves past the number taken.
QString next_snapshot_path(const QString &folder, quint32 &counter);

} // namespace vestra
