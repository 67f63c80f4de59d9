/*
 * Pins the byte format shared with the door controllers, in both directions. Command builders are
 * compared with literal bytes, and the checksum and validity rules are tried on damaged copies of
 * a poll frame. Reports are built through build_frame, so they carry correct checks, and are then
 * decoded into one of several report types held in a variant. The hex text helpers and the
 * 15-second link timeout are checked on their own.
 */
#include "station/link/controller_report.h"
#include "station/link/frame.h"
#include "station/link/hex_text.h"
#include "station/link/link_alive.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

TEST(Frame, CommandFramesAreByteExact)
{
    // The XOR starts from FF and covers the bytes after the length; the SUM covers the same bytes
    // and the XOR, modulo 256. For the poll, FF ^ 01 ^ 18 = E6 and 01 + 18 + E6 = FF. For the
    // error beep, 03 + 05 + F9 = 101, kept as 01.
    const struct
    {
        QByteArray frame;
        const char *bytes;
    } cases[] = {
        {poll_frame(1), "7E0D0118000000000000000000E6FF"},
        {relay_on_frame(3), "7E040304F8FF"},
        {error_beep_frame(3), "7E040305F901"},
        {alarm_on_frame(3, alarm_code::on), "7E0503218558"
                                            "01"},
        {key_beep_frame(1), "7E09010940000000"
                            "00B701"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.frame.toHex().toUpper(), QByteArray(c.bytes)) << c.bytes;
}

TEST(Frame, ChecksumModesAndValidity)
{
    const QByteArray poll = poll_frame(1);
    EXPECT_EQ(frame_checksum(poll, ChecksumMode::xor_check, 0xFF), 0xE6);
    EXPECT_EQ(frame_checksum(poll, ChecksumMode::sum, 0), 0xFF);
    EXPECT_TRUE(frame_valid(poll));

    QByteArray wrong_sum = poll;
    wrong_sum[wrong_sum.size() - 1] = 0x00;
    EXPECT_TRUE(frame_valid(wrong_sum)) << "the SUM byte is never examined";

    QByteArray wrong_xor = poll;
    wrong_xor[wrong_xor.size() - 2] = 0x00;
    EXPECT_FALSE(frame_valid(wrong_xor));

    QByteArray damaged_data = poll;
    // The data byte was 00, so the XOR should now be E7 while the frame still carries E6.
    damaged_data[6] = 0x01;
    EXPECT_FALSE(frame_valid(damaged_data));

    EXPECT_FALSE(frame_valid(QByteArray()));
    EXPECT_FALSE(frame_valid(hex("7E")));
}

TEST(HexText, PadZeroAndHexToNumber)
{
    // Zeros are added on the left up to the width; longer text is returned whole, never cut.
    EXPECT_EQ(pad_zero(u"A"_s, 2), u"0A");
    EXPECT_EQ(pad_zero(u"1234"_s, 5), u"01234");
    EXPECT_EQ(pad_zero(u"123456"_s, 5), u"123456");
    EXPECT_EQ(pad_zero(QString(), 2), u"00");

    EXPECT_EQ(hex_to_number(u"04D2"_s), 1234u);
    EXPECT_EQ(hex_to_number(u"FFFF"_s), 65535u);
    EXPECT_EQ(hex_to_number(u"002A3039"_s), 0x002A3039u);
    // Empty text counts as zero, but a non-hex digit or a value beyond 32 bits yields no number at
    // all.
    EXPECT_EQ(hex_to_number(QString()), 0u);
    EXPECT_EQ(hex_to_number(u"0g"_s), std::nullopt);
    EXPECT_EQ(hex_to_number(u"1FFFFFFFF"_s), std::nullopt);
}

// A report frame with the given bytes from index 4 on, checks filled in.
QByteArray report(std::initializer_list<int> from_byte4)
{
    QByteArray data;
    for (const int b : from_byte4)
        data.append(static_cast<char>(b));
    return build_frame(1, 0x18, data);
}

TEST(Report, CardAndKeypadCodes)
{
    // Byte 5 gives the type, 2 for a card. The code is made of bytes 7, 8, 11 and 12, and the
    // display number is the last two in decimal, padded to five digits: 3039 hex is 12345. Byte 15
    // tells the direction.
    const auto card = std::get<CardReport>(
        decode_report(report({0, 2, 0, 0x00, 0x2A, 0, 0, 0x30, 0x39, 0, 0, 0})));
    EXPECT_EQ(card.card_code, u"002A3039");
    EXPECT_EQ(card.display_number, u"12345");
    EXPECT_EQ(card.direction, ReaderDirection::entry);

    const auto exit = std::get<CardReport>(
        decode_report(report({0, 2, 0, 0xAB, 0x0C, 0, 0, 0x00, 0x05, 0, 0, 7})));
    EXPECT_EQ(exit.card_code, u"AB0C0005");
    EXPECT_EQ(exit.display_number, u"00005");
    EXPECT_EQ(exit.direction, ReaderDirection::exit);

    const struct
    {
        int high, low;
        const char16_t *code;
    } keys[] = {{0x04, 0xD2, u"01234"}, {0x00, 0x00, u"00000"}, {0xFF, 0xFF, u"65535"}};
    for (const auto &k : keys) {
        const auto key = std::get<KeypadReport>(decode_report(report({0, 1, 0, k.high, k.low})));
        EXPECT_EQ(key.code, QString::fromUtf16(k.code));
    }
}

TEST(Report, StatusBits)
{
    // Bit 0x40 means open and wins over bit 0x01, as 0x41 shows; 0x01 alone means not closed. The
    // other bits have no say: 0xBE sets all six of them and still reads as closed.
    const struct
    {
        int bits;
        DoorContact contact;
        int door_state;
    } cases[] = {
        {0x40, DoorContact::open, 2},       {0x41, DoorContact::open, 2},
        {0xC0, DoorContact::open, 2},       {0x01, DoorContact::not_closed, 1},
        {0x81, DoorContact::not_closed, 1}, {0x00, DoorContact::closed, 0},
        {0xBE, DoorContact::closed, 0},
    };
    for (const auto &c : cases) {
        const auto status = std::get<StatusReport>(decode_report(report({0, 0, c.bits})));
        EXPECT_EQ(status.contact(), c.contact) << c.bits;
        EXPECT_EQ(door_state_value(status.contact()), c.door_state) << c.bits;
    }
    EXPECT_EQ(door_caption(DoorContact::not_closed), u"Not-CLOSE");
}

TEST(Report, TooShortForItsTypeIsMalformedAndOtherTypesAreIgnored)
{
    // Six bytes: byte 5, the SUM position, says type 0 and there is no byte 6.
    QByteArray six = build_frame(1, 0x05);
    six[5] = 0;
    ASSERT_TRUE(frame_valid(six));
    EXPECT_TRUE(std::holds_alternative<MalformedReport>(decode_report(six)));

    // Type 1 needs its code at bytes 7 and 8, but this frame has 8 bytes in all and ends at byte
    // 7. The type 2 frame ends at byte 10, before the second half of the card code. Type 3 is well
    // formed but not handled.
    EXPECT_TRUE(std::holds_alternative<MalformedReport>(decode_report(report({0, 1}))));
    EXPECT_TRUE(std::holds_alternative<MalformedReport>(decode_report(report({0, 2, 0, 1, 2}))));
    EXPECT_TRUE(std::holds_alternative<IgnoredReport>(decode_report(report({0, 3, 0}))));
}

TEST(LinkAlive, FifteenSecondsAcrossMidnight)
{
    // While waiting is false the times do not matter: the call only marks that an answer is now
    // awaited. Once it is true, up to 15 seconds still count as alive, and the flag stays set
    // either way.
    bool waiting = false;
    EXPECT_TRUE(link_alive(waiting, 0, 50000)) << "a frame came since the last poll";
    EXPECT_TRUE(waiting);

    const struct
    {
        int last, now;
        bool alive;
    } cases[] = {
        {1000, 1015, true},   {1000, 1016, false}, {86395, 10, true}, // 23:59:55 then 00:00:10
        {86395, 11, false},                                           // 00:00:11, 16 s later
        {86399, 86399, true},
    };
    for (const auto &c : cases) {
        bool still_waiting = true;
        EXPECT_EQ(link_alive(still_waiting, c.last, c.now), c.alive) << c.last << " " << c.now;
        EXPECT_TRUE(still_waiting);
    }
}

} // namespace
} // namespace vestra
