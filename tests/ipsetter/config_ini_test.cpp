#include "ipsetter/codec/config_ini.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

// A device's file as it ships: LF line ends, one CR LF line, a line that is
// no tag, and the key settings.
const QByteArray kFile = "<reset system>\n"
                         "NO\n"
                         "<install enabled>\n"
                         "YES\n"
                         "<subnet mask>\n"
                         "255.255.255.0\r\n"
                         "# comment <SSID>\n"
                         "<SSID>\n"
                         "old-net\n"
                         "<wireless mode>\n"
                         "0\n"
                         "<channel>\n"
                         "3\n"
                         "<Tx rate>\n"
                         "2M\n"
                         "<preamble>\n"
                         "Long preamble\n"
                         "<data encryption>\n"
                         "YES\n"
                         "<authentication mode>\n"
                         "open\n"
                         "<key length>\n"
                         "64 bit\n"
                         "<key format>\n"
                         "HEX\n"
                         "<key select>\n"
                         "2\n"
                         "<key 1>\n"
                         "0011223344\n"
                         "<key 2>\n"
                         "\n"
                         "<key 3>\n"
                         "<key 4>\n";

WlanSettings adhoc_settings()
{
    WlanSettings s;
    s.adhoc = true;
    s.ssid = QStringLiteral("lobby");
    s.channel = 11;
    s.tx_rate_index = 2;
    s.preamble_index = 1;
    return s;
}

TEST(ConfigIni, WirelessWithoutEncryptionKeepsTheKeyLines)
{
    const QByteArray expected = "<reset system>\r\n"
                                "YES\r\n"
                                "<install enabled>\r\n"
                                "NO\r\n"
                                "<subnet mask>\r\n"
                                "255.255.255.0\r\n"
                                "# comment <SSID>\r\n"
                                "<SSID>\r\n"
                                "lobby\r\n"
                                "<wireless mode>\r\n"
                                "1\r\n"
                                "<channel>\r\n"
                                "11\r\n"
                                "<Tx rate>\r\n"
                                "5.5M\r\n"
                                "<preamble>\r\n"
                                "Short preamble\r\n"
                                "<data encryption>\r\n"
                                "NO\r\n"
                                "<authentication mode>\r\n"
                                "open\r\n"
                                "<key length>\r\n"
                                "64 bit\r\n"
                                "<key format>\r\n"
                                "HEX\r\n"
                                "<key select>\r\n"
                                "2\r\n"
                                "<key 1>\r\n"
                                "0011223344\r\n"
                                "<key 2>\r\n"
                                "\r\n"
                                "<key 3>\r\n"
                                "<key 4>\r\n";
    EXPECT_EQ(rewrite_config_wireless(kFile, adhoc_settings(), true), expected);
}

TEST(ConfigIni, WirelessWithEncryptionWritesKeysAndValuesForTagsOnTheLastLines)
{
    WlanSettings s = adhoc_settings();
    s.encryption = true;
    s.auth_mode_index = 1;
    s.key_length_index = 2;
    s.hex_format = false;
    s.key_in_use = 4;
    s.keys = {QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("k3"),
              QStringLiteral("k4")};
    const QByteArray out = rewrite_config_wireless(kFile, s, false);
    EXPECT_TRUE(out.startsWith("<reset system>\r\nYES\r\n<install enabled>\r\nYES\r\n"));
    EXPECT_TRUE(out.contains("<authentication mode>\r\nshared\r\n<key length>\r\n256 bit\r\n"
                             "<key format>\r\nASCII\r\n<key select>\r\n4\r\n"
                             "<key 1>\r\nk1\r\n<key 2>\r\nk2\r\n"));
    // "<key 3>" took "<key 4>" as its old value; "<key 4>" was the last line.
    EXPECT_TRUE(out.endsWith("<key 3>\r\nk3\r\n"));

    const QByteArray last = rewrite_config_wireless("<SSID>", s, false);
    EXPECT_EQ(last, QByteArray("<SSID>\r\nlobby\r\n"));
}

TEST(ConfigIni, BootOptionReplacesOnlyTheTwoValues)
{
    // "YES" with CR LF becomes "NO" with CR LF; the LF-only value keeps LF;
    // everything else stays byte for byte, mixed line ends included.
    const QByteArray file = "<reset system>\r\nYES\r\n<install enabled>\nYES\n"
                            "<SSID>\r\nx\ny\n<subnet mask>\n255.0.0.0";
    EXPECT_EQ(rewrite_config_boot(file), QByteArray("<reset system>\r\nNO\r\n<install enabled>\n"
                                                    "NO\n<SSID>\r\nx\ny\n<subnet mask>\n"
                                                    "255.0.0.0"));
    // A value shorter than "NO" and a line feed does not eat the next tag.
    EXPECT_EQ(rewrite_config_boot("<reset system>\nY\n<install enabled>\nX"),
              QByteArray("<reset system>\nNO\n<install enabled>\nNO"));
    // A tag on the last line gets its value.
    EXPECT_EQ(rewrite_config_boot("a\n<install enabled>\n"),
              QByteArray("a\n<install enabled>\nNO\n"));
    EXPECT_EQ(rewrite_config_boot("<install enabled>"), QByteArray("<install enabled>\r\nNO"));
    // Carriage returns without a line feed end no line: the value goes on a
    // line of its own, and those bytes are not repeated after it.
    EXPECT_EQ(rewrite_config_boot("<reset system>\r\r"), QByteArray("<reset system>\r\r\r\nNO"));
    EXPECT_EQ(rewrite_config_boot("<reset system>\r\r\r\n"),
              QByteArray("<reset system>\r\r\r\nNO\r\n"));
}

} // namespace
} // namespace vestra
