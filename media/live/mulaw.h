#pragma once

#include <QByteArray>

namespace vestra {

// G.711 µ-law: one byte per sample from signed 16-bit little-endian PCM.
QByteArray encode_mulaw(QByteArrayView pcm16);

} // namespace vestra
