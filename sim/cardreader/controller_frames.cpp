/*
 * Builds the report frames a simulated controller sends and turns frames of both directions into
 * short texts. The three builders name their values by byte position in the whole frame and pass
 * them to one helper, which fills the data part and leaves the framing to build_frame. In the
 * other direction, describe_report runs a report through decode_report, while describe_command
 * reads station and command straight from bytes 2 and 3. The functions keep no state.
 */
#include "sim/cardreader/controller_frames.h"

#include "station/link/frame.h"
#include "station/link/hex_text.h"

#include <QStringList>

namespace vestra {
namespace {

constexpr int kReportDataSize = 12; // bytes 4 to 15

// The indexes in bytes count from the start of the frame, not of data, and must lie in 4 to 15,
// the part data covers. The status byte at 6 thus lands in data[2].
QByteArray report_frame(std::uint8_t station, std::uint8_t code, std::uint8_t type,
                        const QList<QPair<int, std::uint8_t>> &bytes)
{
    QByteArray data(kReportDataSize, '\0');
    data[1] = static_cast<char>(type);
    for (const auto &[index, value] : bytes)
        data[index - 4] = static_cast<char>(value);
    return build_frame(station, code, data);
}

// char may be signed, so the cast keeps 0x85 as 133 rather than a negative number. The index must
// lie inside the frame; describe_command checks the size first.
std::uint8_t at(const QByteArray &frame, int index)
{
    return static_cast<std::uint8_t>(frame[index]);
}

QString alarm_meaning(std::uint8_t code)
{
    switch (code) {
    case alarm_code::on:
        return QStringLiteral("alarm on");
    case alarm_code::off:
        return QStringLiteral("alarm off");
    case alarm_code::special:
        return QStringLiteral("special function");
    default:
        break;
    }
    return QStringLiteral("unknown output code");
}

} // namespace

QByteArray status_report_frame(std::uint8_t station, std::uint8_t bits)
{
    return report_frame(station, kStatusReplyCode, report_type::status, {{6, bits}});
}

// High byte first: code 1234 is 0x04D2 and goes out as 04 at byte 7 and D2 at byte 8.
QByteArray keypad_report_frame(std::uint8_t station, std::uint16_t code)
{
    return report_frame(
        station, kEventCode, report_type::keypad,
        {{7, static_cast<std::uint8_t>(code >> 8)}, {8, static_cast<std::uint8_t>(code & 0xFF)}});
}

// The casts keep the low eight bits of each shift, so card 0x12345678 puts 12 34 at bytes 7 and 8
// and 56 78 at bytes 11 and 12; bytes 9 and 10 stay zero.
QByteArray card_report_frame(std::uint8_t station, std::uint32_t card, ReaderDirection direction)
{
    return report_frame(
        station, kEventCode, report_type::card,
        {{7, static_cast<std::uint8_t>(card >> 24)},
         {8, static_cast<std::uint8_t>(card >> 16)},
         {11, static_cast<std::uint8_t>(card >> 8)},
         {12, static_cast<std::uint8_t>(card)},
         {15, direction == ReaderDirection::entry ? std::uint8_t{0} : std::uint8_t{1}}});
}

QString describe_command(const QByteArray &frame)
{
    if (frame.size() < kMinFrameSize)
        return QStringLiteral("short frame");
    const QString station = QStringLiteral(" station ") + QString::number(at(frame, 2));
    switch (at(frame, 3)) {
    case command::poll:
        return QStringLiteral("poll") + station;
    case command::key_beep:
        return QStringLiteral("Key_Beep") + station;
    case command::error_beep:
        return QStringLiteral("Error_Beep") + station;
    case command::relay_on:
        return QStringLiteral("Relay_On") + station;
    case command::alarm_output:
        // The code is byte 4. With four bytes before the data and two after it, a frame with one
        // data byte is 7 long, so a shorter one has no code to read.
        if (frame.size() < 7)
            return QStringLiteral("Alarm_On without a code") + station;
        return QStringLiteral("Alarm_On ") + byte_hex(at(frame, 4)) + u' '
               + alarm_meaning(at(frame, 4)) + station;
    default:
        break;
    }
    return QStringLiteral("unknown command ") + byte_hex(at(frame, 3)) + station;
}

QString describe_report(const QByteArray &frame)
{
    const ControllerReport report = decode_report(frame);
    if (const auto *status = std::get_if<StatusReport>(&report))
        return QStringLiteral("door status ") + byte_hex(status->bits) + u' '
               + door_caption(status->contact());
    if (const auto *keypad = std::get_if<KeypadReport>(&report))
        return QStringLiteral("keypad ") + keypad->code;
    if (const auto *card = std::get_if<CardReport>(&report))
        return QStringLiteral("card ") + card->card_code + u' ' + card->display_number
               + (card->direction == ReaderDirection::entry ? QStringLiteral(" entry")
                                                            : QStringLiteral(" exit"));
    return QStringLiteral("other report");
}

QString hex_bytes(const QByteArray &bytes)
{
    QStringList parts;
    parts.reserve(bytes.size());
    for (const char b : bytes)
        parts.append(byte_hex(static_cast<std::uint8_t>(b)));
    return parts.join(u' ');
}

} // namespace vestra
