#pragma once

#include "media/clip/clip_format.h"

#include <QStringList>

namespace vestra {

// Whether every sound packet of first's coding recorded in the files between
// from_ms and to_ms (local times) has first's rate and channel count. Reads
// the packet headers only, and stops at the first that differs.
bool sound_format_steady(const QStringList &files, qint64 from_ms, qint64 to_ms,
                         const PacketHeader &first, qint64 zone_offset_s);

} // namespace vestra
