#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace vestra {

// The location list, a location's segment records and the segment index
// files all open with the same 10 bytes: magic FF FF kind FF, the format
// number and a count, every number high byte first.
enum class ControlKind : std::uint8_t { location_list = 0, segment_records = 1, segment_index = 3 };

inline constexpr std::uint32_t kControlFormat = 2;
inline constexpr qsizetype kControlHeaderSize = 10;

// The count of a header whose magic and format number are the expected ones.
std::optional<std::uint16_t> read_control_header(const QByteArray &bytes, ControlKind kind);
QByteArray control_header(ControlKind kind, std::uint16_t count);

std::uint16_t read_u16(const QByteArray &bytes, qsizetype offset);
std::uint32_t read_u32(const QByteArray &bytes, qsizetype offset);
void append_u16(QByteArray &bytes, std::uint16_t value);
void append_u32(QByteArray &bytes, std::uint32_t value);

} // namespace vestra
