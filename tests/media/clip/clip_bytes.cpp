#include "tests/media/clip/clip_bytes.h"

namespace vestra::testing {

QByteArray be(quint32 value, int width)
{
    QByteArray out;
    for (int i = width - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
    return out;
}

QByteArray header_box(int description_length, quint8 byte12, quint8 byte13)
{
    return be(13 + description_length, 4) + "dbhd" + be(0x11223344, 4) + char(byte12) + char(byte13)
           + be(0, 2) + char(description_length) + QByteArray(description_length, 'x') + be(0, 4)
           + "data";
}

QByteArray packet(const char *tag, quint8 type_levels, quint8 flags, quint32 stamp, quint16 ms,
                  const QByteArray &extension, const QByteArray &payload)
{
    return be(16 + extension.size() + payload.size(), 4) + QByteArray(tag, 4) + char(type_levels)
           + '\0' + char(flags) + be(0, 2) + be(stamp, 4) + be(ms, 2) + char(extension.size() / 4)
           + extension + payload;
}

QByteArray bit_string(const QString &bits)
{
    QByteArray out((bits.size() + 31) / 32 * 4, '\0');
    for (qsizetype i = 0; i < bits.size(); ++i) {
        if (bits[i] == u'1')
            out[i / 8] = char(quint8(out[i / 8]) | (0x80 >> (i % 8)));
    }
    return out;
}

} // namespace vestra::testing
