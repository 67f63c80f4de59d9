/*
 * Builds outgoing frames and checks received ones. The command functions give a code and its data
 * to build_frame, which lays out the bytes and fills in both checks through frame_checksum.
 * frame_valid recomputes the XOR of a received frame and compares it with the stored byte.
 */
#include "station/link/frame.h"

namespace vestra {
namespace {

std::uint8_t byte_at(const QByteArray &frame, qsizetype i)
{
    return static_cast<std::uint8_t>(frame[i]);
}

} // namespace

std::uint8_t frame_checksum(const QByteArray &frame, ChecksumMode mode, std::uint8_t initial)
{
    const qsizetype n = frame.size();
    std::uint8_t check = initial;
    if (mode == ChecksumMode::xor_check) {
        for (qsizetype i = 2; i <= n - 3; ++i)
            check ^= byte_at(frame, i);
    } else {
        for (qsizetype i = 2; i <= n - 2; ++i)
            check = static_cast<std::uint8_t>(check + byte_at(frame, i));
    }
    return check;
}

bool frame_valid(const QByteArray &frame, int back, std::uint8_t initial)
{
    const qsizetype n = frame.size();
    // With back 2 this lets four bytes through; the XOR range is then empty and byte 2 must equal
    // initial.
    if (back < 1 || n - back < 2)
        return false;
    std::uint8_t check = initial;
    for (qsizetype i = 2; i <= n - 1 - back; ++i)
        check ^= byte_at(frame, i);
    return check == byte_at(frame, n - back);
}

QByteArray build_frame(std::uint8_t station, std::uint8_t code, const QByteArray &data)
{
    QByteArray frame;
    frame.reserve(data.size() + kMinFrameSize);
    frame.append(static_cast<char>(kFrameStart));
    // Counts station, code, data and both checks: 9 data bytes give 13 in a 15-byte frame. Data
    // must stay within 251 bytes for the count to fit.
    frame.append(static_cast<char>(data.size() + 4));
    frame.append(static_cast<char>(station));
    frame.append(static_cast<char>(code));
    frame.append(data);
    // Both check bytes must exist before the checksums run, because their ranges are derived from
    // the frame size.
    frame.append(2, '\0');
    const qsizetype n = frame.size();
    // The SUM covers the XOR byte, so the XOR goes in first.
    frame[n - 2] = static_cast<char>(frame_checksum(frame, ChecksumMode::xor_check, 0xFF));
    frame[n - 1] = static_cast<char>(frame_checksum(frame, ChecksumMode::sum, 0));
    return frame;
}

QByteArray poll_frame(std::uint8_t station)
{
    return build_frame(station, command::poll, QByteArray(9, '\0'));
}

QByteArray key_beep_frame(std::uint8_t station)
{
    // The explicit size keeps the zero bytes; without it the text would end after 0x40.
    return build_frame(station, command::key_beep, QByteArray("\x40\0\0\0\0", 5));
}

QByteArray error_beep_frame(std::uint8_t station)
{
    return build_frame(station, command::error_beep);
}

QByteArray relay_on_frame(std::uint8_t station)
{
    // Station 1 gives 7E 04 01 04 FA FF: FF^01^04 is FA, and 01+04+FA is FF.
    return build_frame(station, command::relay_on);
}

QByteArray alarm_on_frame(std::uint8_t station, std::uint8_t code)
{
    return build_frame(station, command::alarm_output, QByteArray(1, static_cast<char>(code)));
}

} // namespace vestra
