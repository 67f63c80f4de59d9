/*
 * Turns one checked frame into a typed report. decode_report chooses the type by byte 5, tests
 * that the bytes it needs are present, and passes them to helpers that form the texts. Keypad and
 * display numbers come from joining the hex digits of two bytes and reading them back as one
 * value. No state is kept between calls.
 */
#include "station/link/controller_report.h"

#include "station/link/hex_text.h"

namespace vestra {
namespace {

constexpr std::uint8_t kOpenBit = 0x40;
constexpr std::uint8_t kNotClosedBit = 0x01;

QString five_digits(std::uint32_t value)
{
    // A byte pair is at most 65535, so five digits hold it and padding keeps the width constant.
    return pad_zero(QString::number(value), 5);
}

// Value of four hex digits made from two bytes, as the display and keypad
// numbers are formed.
std::uint32_t pair_value(std::uint8_t high, std::uint8_t low)
{
    // Always converts: byte_hex gives only upper-case digits.
    return *hex_to_number(byte_hex(high) + byte_hex(low));
}

} // namespace

DoorContact StatusReport::contact() const
{
    // Bit 6 is tested first and wins: 0x41 is open, 0x01 is not closed, 0x80 is closed.
    if (bits & kOpenBit)
        return DoorContact::open;
    return (bits & kNotClosedBit) ? DoorContact::not_closed : DoorContact::closed;
}

int door_state_value(DoorContact contact)
{
    switch (contact) {
    case DoorContact::open:
        return 2;
    case DoorContact::not_closed:
        return 1;
    case DoorContact::closed:
        break;
    }
    return 0;
}

QString door_caption(DoorContact contact)
{
    switch (contact) {
    case DoorContact::open:
        return QStringLiteral("OPEN");
    case DoorContact::not_closed:
        return QStringLiteral("Not-CLOSE");
    case DoorContact::closed:
        break;
    }
    return QStringLiteral("CLOSE");
}

CardReport card_report(std::uint8_t b7, std::uint8_t b8, std::uint8_t b11, std::uint8_t b12,
                       ReaderDirection direction)
{
    // Bytes 00 01 30 39 give the code "00013039" and the number "12345", as 0x3039 is 12345. Cards
    // differing only in b7 or b8 therefore share a display number.
    return CardReport{byte_hex(b7) + byte_hex(b8) + byte_hex(b11) + byte_hex(b12),
                      five_digits(pair_value(b11, b12)), direction};
}

QString keypad_code(std::uint8_t high, std::uint8_t low)
{
    return five_digits(pair_value(high, low));
}

ControllerReport decode_report(const QByteArray &frame)
{
    const auto has = [&](qsizetype index) { return index < frame.size(); };
    const auto at = [&](qsizetype index) { return static_cast<std::uint8_t>(frame[index]); };
    if (!has(5))
        return MalformedReport{};
    switch (at(5)) {
    case report_type::status:
        if (!has(6))
            return MalformedReport{};
        return StatusReport{at(6)};
    case report_type::keypad:
        if (!has(8))
            return MalformedReport{};
        return KeypadReport{keypad_code(at(7), at(8))};
    case report_type::card:
        // Testing the highest index read is enough, since the lower ones then exist too.
        if (!has(15))
            return MalformedReport{};
        return card_report(at(7), at(8), at(11), at(12),
                           at(15) == 0 ? ReaderDirection::entry : ReaderDirection::exit);
    default:
        break;
    }
    return IgnoredReport{};
}

} // namespace vestra
