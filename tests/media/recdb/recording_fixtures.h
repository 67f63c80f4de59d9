#pragma once

#include "media/recdb/segment_index.h"

#include <QByteArray>

#include <cstdint>

namespace vestra::testing {

// Seconds since 1970 of a wall-clock time, read without any zone shift.
std::uint32_t wall_seconds(int year, int month, int day, int hour, int minute, int second);

// A clip header of one stream as a stream begins: header box with no
// descriptive field, then the data box header.
QByteArray clip_header();
// A packet with a local-time stamp, codec tag (4 characters) and payload.
QByteArray clip_packet(const char *tag, std::uint32_t time, int payload_bytes = 8);

// An index entry with the given media; coding 0 unless said otherwise.
DssEntry video_entry(std::uint32_t start, std::uint32_t end, bool continues = false,
                     std::uint8_t coding = 1);
DssEntry audio_entry(std::uint32_t start, std::uint32_t end, bool continues = false,
                     std::uint8_t coding = 0);

} // namespace vestra::testing
