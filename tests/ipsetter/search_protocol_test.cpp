/*
 * Checks the byte layout of the device search messages in both directions. Encoded messages are
 * compared with bytes written by hand, and the parser is fed replies put together from a kind
 * byte, a four-byte id and tagged items. The good and the broken replies share the same constants,
 * so a broken one differs from a valid one by known bytes.
 */
#include "ipsetter/codec/search_protocol.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

// Reply laid out by hand: kind, id (4), then tag-length-value items.
const QByteArray kId = QByteArray::fromHex("78563412");
// An item is tag, length, value: 01 0b is tag 1 with the 11 characters of the name, and c0 a8 32
// 0b reads as 192.168.50.11.
const QByteArray kItems = QByteArray::fromHex("010b") + QByteArray("IP7134-hall")
                          + QByteArray::fromHex("02060002d1aabbcc")
                          + QByteArray::fromHex("0304c0a8320b") + QByteArray::fromHex("0402")
                          + QByteArray("v2") + QByteArray::fromHex("050401020304");

TEST(SearchProtocol, RequestAndAcknowledgementCarryTheIdInMachineOrder)
{
    // The id 0x12345678 goes out low byte first as 78 56 34 12, which holds on a little-endian
    // machine.
    EXPECT_EQ(encode_search_request(0x12345678), QByteArray::fromHex("01") + kId);
    EXPECT_EQ(encode_search_acknowledgement(0x12345678), QByteArray::fromHex("03") + kId);
}

TEST(SearchProtocol, ReadsEveryItem)
{
    const auto reply = parse_search_reply(QByteArray(QByteArray::fromHex("02") + kId + kItems));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->search_id, kId);
    EXPECT_EQ(reply->server_name, QStringLiteral("IP7134-hall"));
    EXPECT_EQ(mac_text(reply->mac), QStringLiteral("00-02-D1-AA-BB-CC"));
    EXPECT_EQ(ipv4_text(reply->address), QStringLiteral("192.168.50.11"));
    EXPECT_EQ(reply->second_text, QStringLiteral("v2"));

    const QByteArray long_name(60, 'N');
    // Length byte 3c announces 60 characters; the reply is accepted and the name cut to 40.
    const auto trimmed = parse_search_reply(
        QByteArray(QByteArray::fromHex("02") + kId + QByteArray::fromHex("013c") + long_name));
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->server_name.size(), 40);
}

TEST(SearchProtocol, RefusesBrokenReplies)
{
    const QByteArray head = QByteArray::fromHex("02") + kId;
    // Lengths must fit exactly: 01 08 followed by "short" promises eight bytes and has five.
    const QByteArray broken[] = {
        QByteArray::fromHex("02785634"),                       // four bytes
        head + kItems + QByteArray::fromHex("01"),             // one byte over
        head + kItems + QByteArray::fromHex("0101"),           // two bytes over
        head + QByteArray::fromHex("0600"),                    // unknown tag
        head + QByteArray::fromHex("0000"),                    // tag 0
        head + QByteArray::fromHex("0205") + QByteArray(5, 1), // MAC of 5 bytes
        head + QByteArray::fromHex("030500000000ff"),          // address of 5 bytes
        head + QByteArray::fromHex("0100"),                    // empty name
        head + QByteArray::fromHex("0108") + "short",          // runs past the end
    };
    for (const QByteArray &bytes : broken)
        EXPECT_FALSE(parse_search_reply(bytes)) << bytes.toHex().constData();

    // Five bytes are a valid reply with nothing in it.
    const auto empty = parse_search_reply(head);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(has_vendor_prefix(empty->mac));
}

} // namespace
} // namespace vestra
