/*
 * Pins the wire format of the station's remote messages: the encoders and decoders against literal
 * bytes, then the buffer that cuts a byte stream into messages. Encoded results are compared with
 * bytes spelled out by hand, so a change made alike in encoder and decoder still shows. The buffer
 * tests mostly pass chunks through buffered(), which reports the messages taken and whether the
 * stream stayed acceptable.
 */
#include "station/message/message_buffer.h"
#include "station/message/message_codec.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

TEST(MessageCodec, EncodesTypedMessagesAndBroadcastsByteForByte)
{
    // Each part sits on a line of its own ended by CR LF: "@", the type as one raw byte, then the
    // fields. The closing "%" has no line end after it.
    EXPECT_EQ(encode_message(message_type::login, {u"4"_s, u"0101"_s}),
              QByteArray("@\r\n\x01\r\n4\r\n0101\r\n%"));
    // 陳恒 in Windows Big5: B3 AF F9 DA.
    EXPECT_EQ(encode_message(message_type::query, {u"3"_s, u"7"_s, u"陳恒"_s}),
              QByteArray("@\r\n\x06\r\n3\r\n7\r\n\xB3\xAF\xF9\xDA\r\n%"));
    // A broadcast is not escaped: the closing "%" is added to whatever the text ends with, so "5%"
    // goes out as "5%%".
    EXPECT_EQ(encode_broadcast(u"陳恒 5%"_s), QByteArray("@#\xB3\xAF\xF9\xDA 5%%"));
    EXPECT_EQ(decode_broadcast("@#\xB3\xAF\xF9\xDA%"), u"陳恒"_s);
    EXPECT_FALSE(decode_broadcast("@\r\n\x04\r\n1\r\n%").has_value());
}

TEST(MessageCodec, DoorEventsAreTypedMessagesNoClientTakesForABroadcast)
{
    // 後門 AB E1 AA F9, 遙控開門 BB BB B1 B1 B6 7D AA F9, ％ A2 48.
    EXPECT_EQ(encode_door_event({3, u"後門/09:15:00 遙控開門:0000012345"_s}),
              QByteArray("@\r\n\x07\r\n3\r\n\xAB\xE1\xAA\xF9/09:15:00 "
                         "\xBB\xBB\xB1\xB1\xB6\x7D\xAA\xF9:0000012345\r\n%"));
    // Framing characters are kept out of the field: "%" becomes the two-byte ％, and CR LF becomes
    // two blanks, one for each character.
    EXPECT_EQ(encode_door_event({12, u"A%/09:15:00 x\r\ny"_s}),
              QByteArray("@\r\n\x07\r\n12\r\nA\xA2\x48/09:15:00 x  y\r\n%"));
    EXPECT_FALSE(decode_broadcast(encode_door_event({0, u"a/09:15:00 x"_s})).has_value());

    struct Case
    {
        RemoteMessage message;
        std::optional<DoorEvent> event;
    };
    const Case cases[] = {
        {{7, {u"2"_s, u"機房/2026/12/13 20:53:11 卡機無回應"_s}},
         DoorEvent{2, u"機房/2026/12/13 20:53:11 卡機無回應"_s}},
        {{7, {u"0101"_s}}, std::nullopt}, // the answer to a subscription
        {{7, {u"x"_s, u"a/09:15:00 x"_s}}, std::nullopt},
        {{4, {u"1"_s, u"a/09:15:00 x"_s}}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(door_event_of(c.message), c.event) << c.message.fields.join(u'|').toStdString();
}

struct DecodeCase
{
    const char *bytes;
    std::optional<RemoteMessage> expected;
};

class MessageDecoding : public ::testing::TestWithParam<DecodeCase>
{};

TEST_P(MessageDecoding, ChecksFirstAndLastLine)
{
    // Built from a C string, the input ends at the first NUL, so a type byte of 0 can't be written
    // as a case. The 0 expected for "xy" comes from a type line longer than one byte.
    EXPECT_EQ(decode_message(QByteArray(GetParam().bytes)), GetParam().expected)
        << GetParam().bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageDecoding,
    ::testing::Values(DecodeCase{"@\r\n\x02\r\n3\r\n%", RemoteMessage{2, {u"3"_s}}},
                      DecodeCase{"@\r\n\x01\r\n0000012345\r\npw\r\n\xB3\xAF\xF9\xDA\r\n%",
                                 RemoteMessage{1, {u"0000012345"_s, u"pw"_s, u"陳恒"_s}}},
                      DecodeCase{"@\r\n\x06\r\n%", RemoteMessage{6, {}}},
                      DecodeCase{"@\r\nxy\r\n1\r\n%", RemoteMessage{0, {u"1"_s}}},
                      DecodeCase{"@\r\n%", RemoteMessage{0, {}}},
                      DecodeCase{"@\r\n\x02\r\n3\r\n%\r\n", std::nullopt}, // trailing line end
                      DecodeCase{"x@\r\n\x02\r\n%", std::nullopt},
                      DecodeCase{"@\r\n\x02\r\n3", std::nullopt}, DecodeCase{"", std::nullopt}));

// Feeds the chunks one after another; the messages taken and whether the
// buffer stayed whole.
std::pair<QList<QByteArray>, bool> buffered(const QList<QByteArray> &chunks)
{
    MessageBuffer buffer;
    QList<QByteArray> messages;
    bool whole = true;
    // feed() stands left of && so that it runs for every chunk; the other way round, chunks after
    // a failure would never reach the buffer.
    for (const QByteArray &chunk : chunks)
        whole = buffer.feed(chunk, messages) && whole;
    return {messages, whole};
}

const QByteArray kQuery("@\r\n\x06\r\n0\r\n2\r\n%");
const QByteArray kLogin("@\r\n\x01\r\n0000012345\r\n%\r\nguard\r\n%"); // password "%"

TEST(MessageBuffer, TakesWholeMessagesHoweverTheyArrive)
{
    EXPECT_EQ(buffered({kQuery.left(4), kQuery.mid(4, 5), kQuery.mid(9)}),
              std::make_pair(QList<QByteArray>{kQuery}, true));
    EXPECT_EQ(buffered({kQuery + kLogin}),
              std::make_pair(QList<QByteArray>({kQuery, kLogin}), true));
    // A "%" line inside a message is a field, not its end.
    EXPECT_EQ(buffered({kLogin.left(20), kLogin.mid(20)}),
              std::make_pair(QList<QByteArray>{kLogin}, true));
    EXPECT_EQ(buffered({kQuery.left(kQuery.size() - 1)}),
              std::make_pair(QList<QByteArray>{}, true));
}

TEST(MessageBuffer, BrokenStreamsCloseTheConnection)
{
    // Sent in one piece, the stray line end costs the message as well; sent separately, as in the
    // next check, it comes after the message has been taken.
    EXPECT_EQ(buffered({kQuery + "\r\n"}), std::make_pair(QList<QByteArray>{}, false));
    EXPECT_EQ(buffered({kQuery, "\r\n"}), std::make_pair(QList<QByteArray>{kQuery}, false));
    EXPECT_EQ(buffered({"x" + kQuery}), std::make_pair(QList<QByteArray>{}, false));
    EXPECT_EQ(buffered({kQuery, "x"}), std::make_pair(QList<QByteArray>{kQuery}, false));

    MessageBuffer buffer;
    QList<QByteArray> messages;
    // The six header bytes and the filler add up to exactly kMaxMessageBytes, which still passes
    // without a closing line; one byte more is refused.
    EXPECT_TRUE(buffer.feed("@\r\n\x01\r\n" + QByteArray(kMaxMessageBytes - 6, 'a'), messages));
    EXPECT_FALSE(buffer.feed("a", messages));
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
} // namespace vestra
