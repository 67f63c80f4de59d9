#pragma once

#include <QByteArray>

#include "media/clip/clip_reader.h"

namespace vestra {

// One-line JSON texts printed by hgdtool, keys in a fixed order.
QByteArray clip_info_json(const ClipReader &reader, const ClipScan &scan);
QByteArray packet_json(const ClipPacket &packet, qint64 time_ms);

} // namespace vestra
