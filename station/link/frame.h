#pragma once

#include <QByteArray>

#include <cstdint>

namespace vestra {

// Controller frames, both directions:
//   7E, n-2, station, code, data..., XOR check, SUM check
// The XOR check starts from FF and covers station to the last data byte; the
// SUM check covers station to the XOR check byte.

constexpr std::uint8_t kFrameStart = 0x7E;
constexpr int kMinFrameSize = 6;
constexpr int kMaxFrameSize = 0xFF + 2;

enum class ChecksumMode { sum = 1, xor_check = 2 };

// mode xor_check: XOR of bytes 2 to n-3 from initial (FF); mode sum: sum
// modulo 256 of bytes 2 to n-2 from initial (0). Frames shorter than 4 bytes
// give initial.
std::uint8_t frame_checksum(const QByteArray &frame, ChecksumMode mode, std::uint8_t initial);

// XOR of bytes 2 to n-1-back from initial equals byte n-back. Receivers call
// it with back 2 and initial FF; the SUM byte is never examined.
bool frame_valid(const QByteArray &frame, int back = 2, std::uint8_t initial = 0xFF);

// A whole frame around code and data, both checks filled in.
QByteArray build_frame(std::uint8_t station, std::uint8_t code, const QByteArray &data = {});

// Command codes the station sends.
namespace command {
constexpr std::uint8_t relay_on = 0x04;
constexpr std::uint8_t error_beep = 0x05;
constexpr std::uint8_t key_beep = 0x09;
constexpr std::uint8_t poll = 0x18;
constexpr std::uint8_t alarm_output = 0x21;
} // namespace command

// Codes of the controller's transistor output for Alarm_On.
namespace alarm_code {
constexpr std::uint8_t on = 0x85;
constexpr std::uint8_t off = 0x86;
constexpr std::uint8_t special = 0x87;
} // namespace alarm_code

QByteArray poll_frame(std::uint8_t station);
QByteArray key_beep_frame(std::uint8_t station);
QByteArray error_beep_frame(std::uint8_t station);
QByteArray relay_on_frame(std::uint8_t station);
QByteArray alarm_on_frame(std::uint8_t station, std::uint8_t code);

} // namespace vestra
