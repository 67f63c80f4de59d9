#include "media/live/mulaw.h"

#include <array>

namespace vestra {
namespace {

constexpr int levels = 16384; // the 14 bits of a sample the curve looks at

int decode_sample(int code)
{
    const int inverted = ~code & 0xff;
    const int magnitude = (((inverted & 0x0f) << 3) + 0x84) << ((inverted & 0x70) >> 4);
    return inverted & 0x80 ? 0x84 - magnitude : magnitude - 0x84;
}

// Each 14-bit level maps to the code whose decoded value is nearest: the
// thresholds lie half-way between neighbouring positive levels, mirrored
// for negative ones.
std::array<quint8, levels> build_table()
{
    std::array<quint8, levels> table{};
    constexpr int zero = levels / 2;
    int level = 0;
    int step = 0;
    for (; step < 127; ++step) {
        const int threshold =
            (decode_sample(step ^ 0xff) + decode_sample((step + 1) ^ 0xff) + 4) >> 3;
        for (; level < threshold; ++level) {
            table[zero - level] = quint8(step ^ 0x7f);
            table[zero + level] = quint8(step ^ 0xff);
        }
    }
    for (; level < zero; ++level) {
        table[zero - level] = quint8(step ^ 0x7f);
        table[zero + level] = quint8(step ^ 0xff);
    }
    table[0] = table[1];
    return table;
}

} // namespace

QByteArray encode_mulaw(QByteArrayView pcm16)
{
    static const std::array<quint8, levels> table = build_table();
    QByteArray out(pcm16.size() / 2, '\0');
    for (qsizetype i = 0; i < out.size(); ++i) {
        const auto sample = qint16(quint16(quint8(pcm16[2 * i + 1]) << 8 | quint8(pcm16[2 * i])));
        out[i] = char(table[(sample + 32768) >> 2]);
    }
    return out;
}

} // namespace vestra
