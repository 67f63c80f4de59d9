#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>

namespace vestra {

// What a valid frame from the controller carries. Byte 5 is the report type;
// bytes 2 to 4 are not looked at.

// The door as the status bits show it.
enum class DoorContact {
    open,       // bit 6: shown "OPEN", other bits ignored
    not_closed, // bit 0 set: "Not-CLOSE"
    closed,     // bit 0 clear: "CLOSE"
};

struct StatusReport
{
    std::uint8_t bits = 0;
    DoorContact contact() const;
};

// A code typed at the keypad, five decimal digits "00000" to "65535", the
// form the door passwords are stored in.
struct KeypadReport
{
    QString code;
};

enum class ReaderDirection { entry, exit };

struct CardReport
{
    QString card_code;      // eight upper-case hex digits, bytes 7, 8, 11, 12
    QString display_number; // value of bytes 11 and 12, five decimal digits
    ReaderDirection direction = ReaderDirection::entry;
};

// A valid frame of a type the station does not use.
struct IgnoredReport
{};

// A valid frame too short for the bytes its type needs.
struct MalformedReport
{};

using ControllerReport =
    std::variant<StatusReport, KeypadReport, CardReport, IgnoredReport, MalformedReport>;

namespace report_type {
constexpr std::uint8_t status = 0;
constexpr std::uint8_t keypad = 1;
constexpr std::uint8_t card = 2;
} // namespace report_type

// Decodes a frame that passed the checks (start, length, XOR).
ControllerReport decode_report(const QByteArray &frame);

// The value the shared door_state table holds for a contact: 2 open,
// 1 not closed, 0 closed (-1, no link, is set by the link itself).
int door_state_value(DoorContact contact);
// "OPEN", "Not-CLOSE", "CLOSE".
QString door_caption(DoorContact contact);

// The card code and display number of the four card bytes.
CardReport card_report(std::uint8_t b7, std::uint8_t b8, std::uint8_t b11, std::uint8_t b12,
                       ReaderDirection direction);
// The five-digit code of the two keypad bytes, b7 high.
QString keypad_code(std::uint8_t high, std::uint8_t low);

} // namespace vestra
