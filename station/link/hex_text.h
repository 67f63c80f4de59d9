#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vestra {

// The text with "0" put in front until it has width characters; longer texts
// come back unchanged.
QString pad_zero(const QString &text, int width);

// Two upper-case hexadecimal digits.
QString byte_hex(std::uint8_t byte);

// The value of an upper-case hexadecimal text, last character lowest; empty
// text is 0. Nothing for any other character or a value beyond 32 bits.
std::optional<std::uint32_t> hex_to_number(const QString &text);

} // namespace vestra
