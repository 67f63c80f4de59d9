#pragma once

#include "station/link/controller_report.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace vestra {

// The controller's side of the frames. Every report is 18 bytes: code, 00,
// type, then the type's bytes at 6 to 15 (status at 6; keypad at 7 and 8;
// card at 7, 8, 11, 12 and the reader at 15), the rest zero.

// Reply code of a report answering a poll; reports of events carry their own.
constexpr std::uint8_t kStatusReplyCode = 0x18;
constexpr std::uint8_t kEventCode = 0x30;

QByteArray status_report_frame(std::uint8_t station, std::uint8_t bits);
QByteArray keypad_report_frame(std::uint8_t station, std::uint16_t code);
// card is the 32-bit code: bytes 7, 8, 11, 12 from high to low.
QByteArray card_report_frame(std::uint8_t station, std::uint32_t card, ReaderDirection direction);

// Readable meaning of a frame the station sent ("poll", "Alarm_On 85 alarm
// on", ...) and of a report the controller sent.
QString describe_command(const QByteArray &frame);
QString describe_report(const QByteArray &frame);

// Bytes as "7E 0D 01 ...".
QString hex_bytes(const QByteArray &bytes);

} // namespace vestra
