#include "ipsetter/codec/icmp_echo.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

TEST(IcmpEcho, ChecksumFollowsRfc1071)
{
    // The worked example of RFC 1071 section 3: the sum is 0xddf2.
    EXPECT_EQ(internet_checksum(QByteArray::fromHex("0001f203f4f5f6f7")), quint16(~0xddf2));
    EXPECT_EQ(internet_checksum(QByteArray::fromHex("ff")), quint16(0x00ff));
}

TEST(IcmpEcho, RequestLayout)
{
    const QByteArray packet = encode_echo_request(0x1234, 9, 0x01020304);
    ASSERT_EQ(packet.size(), 44);
    EXPECT_EQ(packet.left(2), QByteArray::fromHex("0800"));
    EXPECT_EQ(packet.mid(4, 8), QByteArray::fromHex("3412090004030201"));
    EXPECT_EQ(packet.mid(12), QByteArray(32, 'E'));
    // A packet carrying its checksum sums to zero.
    EXPECT_EQ(internet_checksum(packet), 0);
}

TEST(IcmpEcho, ReadsRepliesBehindTheIpHeader)
{
    // IPv4 header with options (IHL 6), source 192.168.50.20, then an echo reply.
    const QByteArray ip = QByteArray::fromHex("46000030000000004001"
                                              "0000"
                                              "c0a83214c0a83201"
                                              "00000000");
    const QByteArray reply = QByteArray::fromHex("0000ffff34120500") + QByteArray(36, 'E');
    const auto parsed = parse_echo_reply(QByteArray(ip + reply));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(ipv4_text(parsed->source), QStringLiteral("192.168.50.20"));
    EXPECT_EQ(parsed->identifier, 0x1234);
    EXPECT_EQ(parsed->sequence, 5);

    EXPECT_FALSE(
        parse_echo_reply(QByteArray(ip + QByteArray::fromHex("0800ffff34120500")))); // a request
    EXPECT_FALSE(
        parse_echo_reply(QByteArray(ip + QByteArray::fromHex("00000000341205")))); // cut short
    EXPECT_FALSE(parse_echo_reply(
        QByteArray(QByteArray::fromHex("4f") + QByteArray(40, 0)))); // IHL past end
    EXPECT_FALSE(
        parse_echo_reply(QByteArray(QByteArray::fromHex("60") + QByteArray(40, 0)))); // not IPv4
}

} // namespace
} // namespace vestra
