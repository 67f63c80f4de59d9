/*
 * Builds the whole WAV file in memory. The header comes first, with its sizes worked out from the
 * sample count, then the samples follow, all written low byte first whatever the host's byte
 * order.
 */
#include "tools/demo-data/wav_tone.h"

#include <QtEndian>

#include <cmath>
#include <numbers>

namespace vestra {
namespace {

void put_u32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put_u16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

QByteArray wav_tone(double frequency_hz, int duration_ms, int sample_rate)
{
    // Multiplied before dividing, and the fraction is dropped: 250 ms at 22050 gives 5512 samples,
    // so 11024 data bytes.
    const int samples = sample_rate * duration_ms / 1000;
    const quint32 data_size = static_cast<quint32>(samples) * 2;
    QByteArray out;
    out.append("RIFF");
    // The RIFF size leaves out its own tag and length field: a 44-byte header less 8 is 36.
    put_u32(out, 36 + data_size);
    out.append("WAVEfmt ");
    put_u32(out, 16);
    put_u16(out, 1); // PCM
    put_u16(out, 1); // mono
    put_u32(out, static_cast<quint32>(sample_rate));
    put_u32(out, static_cast<quint32>(sample_rate) * 2);
    put_u16(out, 2);
    put_u16(out, 16);
    out.append("data");
    put_u32(out, data_size);
    for (int i = 0; i < samples; ++i) {
        // Falls evenly from 1 towards 0 over the whole tone, so the sound does not end in a click.
        const double fade = 1.0 - static_cast<double>(i) / samples;
        const double value =
            0.5 * fade * std::sin(2 * std::numbers::pi * frequency_hz * i / sample_rate);
        put_u16(out, static_cast<quint16>(static_cast<qint16>(value * 32767)));
    }
    return out;
}

} // namespace vestra
