#pragma once

#include <QByteArray>

namespace vestra {

// A mono 16-bit PCM WAV file of a sine tone, fading out at its end.
QByteArray wav_tone(double frequency_hz, int duration_ms, int sample_rate = 22050);

} // namespace vestra
