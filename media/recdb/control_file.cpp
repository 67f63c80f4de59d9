/*
 * Encodes and checks the 10-byte header that control files share, on top of four helpers for
 * big-endian numbers. read_control_header() accepts what control_header() writes for the same kind
 * and gives back its count.
 */
#include "media/recdb/control_file.h"

namespace vestra {

std::optional<std::uint16_t> read_control_header(const QByteArray &bytes, ControlKind kind)
{
    // Has to come first: the number readers used below do not check bounds.
    if (bytes.size() < kControlHeaderSize)
        return std::nullopt;
    const auto k = static_cast<char>(kind);
    if (bytes[0] != '\xff' || bytes[1] != '\xff' || bytes[2] != k || bytes[3] != '\xff')
        return std::nullopt;
    if (read_u32(bytes, 4) != kControlFormat)
        return std::nullopt;
    return read_u16(bytes, 8);
}

QByteArray control_header(ControlKind kind, std::uint16_t count)
{
    QByteArray bytes("\xff\xff", 2);
    bytes.append(static_cast<char>(kind));
    bytes.append('\xff');
    append_u32(bytes, kControlFormat);
    append_u16(bytes, count);
    return bytes;
}

std::uint16_t read_u16(const QByteArray &bytes, qsizetype offset)
{
    // Unsigned bytes, because a plain char may be signed and 0x80 would then turn negative. 12 34
    // reads as 0x1234.
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.constData() + offset);
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::uint32_t read_u32(const QByteArray &bytes, qsizetype offset)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.constData() + offset);
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void append_u16(QByteArray &bytes, std::uint16_t value)
{
    bytes.append(static_cast<char>(value >> 8));
    bytes.append(static_cast<char>(value & 0xff));
}

void append_u32(QByteArray &bytes, std::uint32_t value)
{
    // High half first, as read_u32() expects.
    append_u16(bytes, static_cast<std::uint16_t>(value >> 16));
    append_u16(bytes, static_cast<std::uint16_t>(value & 0xffff));
}

} // namespace vestra
