#pragma once

#include <QByteArray>
#include <QString>

// Clip bytes laid out field by field, so reader tests do not lean on our writer.
namespace vestra::testing {

QByteArray be(quint32 value, int width);
// Header box with an N-byte description, then the data box header.
QByteArray header_box(int description_length, quint8 byte12, quint8 byte13 = 0);
// byte12 for a given layout with the mask's presence bit clear.
constexpr quint8 layout_byte(int layout)
{
    return quint8(layout << 3);
}
// A packet; size and H follow from the extension (a multiple of 4) and the payload.
QByteArray packet(const char *tag, quint8 type_levels, quint8 flags, quint32 stamp, quint16 ms,
                  const QByteArray &extension = {}, const QByteArray &payload = "abcd");
// "0101..." to bytes, zero-padded to whole 4-byte words.
QByteArray bit_string(const QString &bits);

} // namespace vestra::testing
