/*
 * Formats bytes as fixed-width upper-case hex and parses such text back, rejecting lower-case
 * digits.
 */
#include "station/link/hex_text.h"

namespace vestra {

QString pad_zero(const QString &text, int width)
{
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), u'0') + text;
}

QString byte_hex(std::uint8_t byte)
{
    // Number formatting drops leading zeros, so 10 becomes "A" and needs padding to "0A".
    return pad_zero(QString::number(byte, 16).toUpper(), 2);
}

std::optional<std::uint32_t> hex_to_number(const QString &text)
{
    std::uint64_t value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        int digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace vestra
