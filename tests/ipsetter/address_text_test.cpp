/*
 * Checks the conversion of hardware and IPv4 addresses to text and back, including the password
 * and vendor test derived from a hardware address, with malformed text expected to give no value.
 */
#include "ipsetter/codec/address_text.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

TEST(AddressText, MacTextIsUpperCaseHexJoinedByDashes)
{
    const MacAddress mac{0x00, 0x02, 0xd1, 0x0a, 0xb0, 0x0c};
    EXPECT_EQ(mac_text(mac), QStringLiteral("00-02-D1-0A-B0-0C"));
    EXPECT_EQ(default_ftp_password(mac), QStringLiteral("0002D10AB00C"));
    EXPECT_TRUE(has_vendor_prefix(mac));
    // The third byte differs, so all three leading bytes count.
    EXPECT_FALSE(has_vendor_prefix(MacAddress{0x00, 0x02, 0xd2, 0, 0, 0}));
    EXPECT_EQ(parse_mac_text(QStringLiteral("00-02-D1-0A-B0-0C")), mac);
    // Reading is looser than writing: colons and small letters are taken too.
    EXPECT_EQ(parse_mac_text(QStringLiteral("00:02:d1:0a:b0:0c")), mac);
}

TEST(AddressText, RejectsMalformedText)
{
    for (const char *text : {"", "00-02-D1-0A-B0", "00-02-D1-0A-B0-0C-01", "0-02-D1-0A-B0-0C",
                             "00-02-D1-0A-B0-0G", "00-02-D1-0A-B0 0C"})
        EXPECT_FALSE(parse_mac_text(QString::fromLatin1(text))) << text;
    // Four plain decimal numbers up to 255 must fill the whole text, so leading blanks and
    // trailing words are refused.
    for (const char *text : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.-4", "1..3.4",
                             " 1.2.3.4", "1.2.3.4; rm", "0x1.2.3.4"})
        EXPECT_FALSE(parse_ipv4(QString::fromLatin1(text))) << text;
    EXPECT_EQ(parse_ipv4(QStringLiteral("192.168.0.255")), (Ipv4Bytes{192, 168, 0, 255}));
    EXPECT_EQ(ipv4_text(Ipv4Bytes{10, 0, 0, 7}), QStringLiteral("10.0.0.7"));
}

} // namespace
} // namespace vestra
