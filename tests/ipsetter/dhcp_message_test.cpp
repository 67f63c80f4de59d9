/*
 * Feeds hand-made DHCP datagrams to parse_dhcp_message and checks the fields it returns. header()
 * lays out the 236 fixed bytes, and the tests append the cookie and raw options, or cut and
 * overwrite the bytes to reach the edge cases. A datagram that is too short gives no message at
 * all, while a missing cookie or a cut option costs just the options concerned.
 */
#include "ipsetter/codec/dhcp_message.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

// A BOOTP header laid out by hand: op, htype, hlen, hops, xid, secs, flags,
// ciaddr at 12, yiaddr at 16, siaddr, giaddr, chaddr at 28 (16 bytes), then
// sname (64) and file (128), so the standard cookie sits at 236.
QByteArray header(char op, QByteArray ciaddr, QByteArray yiaddr)
{
    QByteArray bytes(236, '\0');
    bytes[0] = op;
    bytes[1] = 1;
    bytes[2] = 6;
    bytes.replace(12, 4, ciaddr);
    bytes.replace(16, 4, yiaddr);
    bytes.replace(28, 6, QByteArray::fromHex("0002d1112233"));
    return bytes;
}

// Options are read only behind these four bytes; without them the same bytes are ignored.
const QByteArray kCookie = QByteArray::fromHex("63825363");

TEST(DhcpMessage, ReadsAnAcknowledgementWithItsAddresses)
{
    QByteArray bytes = header(2, QByteArray(4, '\0'), QByteArray::fromHex("c0a8320a"));
    bytes += kCookie;
    // An option is a code, a length and that many bytes, while pad and end are single bytes.
    // Length 08 therefore holds two addresses: the first router alone is kept, but both DNS
    // servers are.
    bytes += QByteArray::fromHex("350105"               // type 5
                                 "0104ffffff00"         // mask
                                 "0308c0a83201c0a83202" // two routers
                                 "0608080808080a000001" // two DNS servers
                                 "00"                   // pad
                                 "ff"
                                 "0c04" // after the end: ignored
                                 "41424344");
    const auto message = parse_dhcp_message(bytes);
    ASSERT_TRUE(message);
    EXPECT_EQ(mac_text(message->hardware), QStringLiteral("00-02-D1-11-22-33"));
    EXPECT_EQ(ipv4_text(message->client_address), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(ipv4_text(message->offered_address), QStringLiteral("192.168.50.10"));
    EXPECT_EQ(message->message_type, kDhcpAck);
    EXPECT_EQ(ipv4_text(message->subnet_mask), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(ipv4_text(message->router), QStringLiteral("192.168.50.1"));
    EXPECT_EQ(ipv4_text(message->dns1), QStringLiteral("8.8.8.8"));
    EXPECT_EQ(ipv4_text(message->dns2), QStringLiteral("10.0.0.1"));
    // The host name option behind the end mark must not be picked up.
    EXPECT_FALSE(message->host_name);
}

TEST(DhcpMessage, FindsTheCookieAtEachOfItsThreePlaces)
{
    for (const int offset : {44, 108, 236}) {
        QByteArray bytes = header(1, QByteArray::fromHex("0a000005"), QByteArray(4, '\0'));
        // The places are where sname, file and the options begin: 28 + 16 = 44, 44 + 64 = 108 and
        // 108 + 128 = 236. At the first two the cookie overwrites header bytes, at 236 it is
        // appended, and the cut below makes the options follow it directly.
        bytes.resize(std::max<qsizetype>(offset, bytes.size()));
        bytes.replace(offset, 4, kCookie);
        bytes.truncate(offset + 4);
        // Length 0x10 is the 16 characters of the name, so with code and length the literal has 18
        // bytes.
        bytes += QByteArray("\x0c\x10IP3133-ACME-0105", 18) + '\xff';
        const auto message = parse_dhcp_message(bytes);
        ASSERT_TRUE(message) << offset;
        EXPECT_EQ(message->host_name, QByteArray("IP3133-ACME-0105")) << offset;
        EXPECT_EQ(ipv4_text(message->client_address), QStringLiteral("10.0.0.5"));
    }
}

TEST(DhcpMessage, WithoutCookieOrWithCutOptionsKeepsWhatIsWhole)
{
    const QByteArray plain = header(1, QByteArray(4, '\0'), QByteArray(4, '\0'));
    // The literal is split because a, b and c are hex digits and would otherwise be read as part
    // of the \x03 escape.
    const auto no_cookie = parse_dhcp_message(QByteArray(plain
                                                         + QByteArray("\x0c\x03"
                                                                      "abc",
                                                                      5)));
    ASSERT_TRUE(no_cookie);
    EXPECT_FALSE(no_cookie->host_name);

    // The host name's length runs past the end: read up to the cut.
    const auto cut = parse_dhcp_message(QByteArray(plain + kCookie + QByteArray::fromHex("350101")
                                                   + QByteArray("\x0c\x20short", 7)));
    ASSERT_TRUE(cut);
    // The cut option claims 32 bytes but five follow. It is dropped whole, while the type read
    // before it stays.
    EXPECT_EQ(cut->message_type, 1);
    EXPECT_FALSE(cut->host_name);

    // A zero-length host name is a present, empty name.
    const auto empty =
        parse_dhcp_message(QByteArray(plain + kCookie + QByteArray::fromHex("0c00ff")));
    ASSERT_TRUE(empty);
    ASSERT_TRUE(empty->host_name);
    EXPECT_TRUE(empty->host_name->isEmpty());
}

TEST(DhcpMessage, RefusesShortDatagramsAndOperationZero)
{
    // The hardware address ends at 28 + 6 = 34, so 34 bytes are the least that hold it. The filler
    // also sets the operation to 1, which leaves the length alone to decide.
    EXPECT_FALSE(parse_dhcp_message(QByteArray(33, '\x01')));
    EXPECT_TRUE(parse_dhcp_message(QByteArray(34, '\x01')));
    // Both headers have full length, so the operation byte alone decides: 4 is refused and 3 is
    // taken.
    EXPECT_FALSE(parse_dhcp_message(header(4, QByteArray(4, '\0'), QByteArray(4, '\0'))));
    EXPECT_TRUE(parse_dhcp_message(header(3, QByteArray(4, '\0'), QByteArray(4, '\0'))));
}

} // namespace
} // namespace vestra
