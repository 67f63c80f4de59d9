#include "ipsetter/codec/wlan_keys.h"
#include "ipsetter/codec/wlan_settings_json.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

TEST(WlanKeys, KeyLengthsInCharacters)
{
    const int ascii[] = {5, 13, 29};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(key_length_chars(i, false), ascii[i]);
        EXPECT_EQ(key_length_chars(i, true), 2 * ascii[i]);
    }
    EXPECT_EQ(tx_rate_list_text(2), QStringLiteral("5.5 Mbps"));
    EXPECT_EQ(key_length_text(1), QStringLiteral("128 bit"));
}

TEST(WlanKeys, ConvertsBetweenAsciiAndHex)
{
    EXPECT_EQ(ascii_key_to_hex(QStringLiteral("AZ09~")), QStringLiteral("415a30397e"));
    // The padding "a" after a high byte is dropped, but not after a low one.
    EXPECT_EQ(ascii_key_to_hex(QString::fromLatin1("x\xe9"
                                                   "a")),
              QStringLiteral("78e9"));
    EXPECT_EQ(ascii_key_to_hex(QStringLiteral("xa")), QStringLiteral("7861"));

    EXPECT_EQ(hex_key_to_ascii(QStringLiteral("415a30397e")).key, QStringLiteral("AZ09~"));
    EXPECT_EQ(hex_key_to_ascii(QStringLiteral("415a3")).key, QStringLiteral("AZ0")); // "30"
    EXPECT_EQ(hex_key_to_ascii(QStringLiteral("78e9")).key, QString::fromLatin1("x\xe9"
                                                                                "a"));

    EXPECT_EQ(hex_key_to_ascii(QStringLiteral("41zz")).error, QStringLiteral("Invalid Hex"));
    const QString forbidden = QStringLiteral(
        "These value \\\"(22), <(3C), >(3E), null(00) will not allow you to transfer to ASCII "
        "format.");
    for (const char *hex : {"4122", "3c41", "413E", "4100"})
        EXPECT_EQ(hex_key_to_ascii(QString::fromLatin1(hex)).error, forbidden) << hex;
}

TEST(WlanKeys, SaveChecksInOrder)
{
    WlanSettings s;
    EXPECT_EQ(validate_wlan_settings(s), QString());
    s.ssid = QStringLiteral("my net");
    EXPECT_EQ(validate_wlan_settings(s), QStringLiteral("You have used invalid characters."));
    s.ssid = QStringLiteral("net");
    s.encryption = true;
    s.key_length_index = 2;
    s.keys = {QString(29, QLatin1Char('k')), QString(29, QLatin1Char('k')),
              QString(29, QLatin1Char('k')), QString(29, QLatin1Char('k'))};
    EXPECT_EQ(validate_wlan_settings(s), QString());
    s.keys[3] = QString(28, QLatin1Char('k'));
    EXPECT_EQ(validate_wlan_settings(s),
              QStringLiteral("character length is insufficient, please enter exactly 29 "
                             "characters\n"));
    s.keys[1] = QStringLiteral("ab<") + QString(26, QLatin1Char('k'));
    EXPECT_EQ(validate_wlan_settings(s),
              QStringLiteral("You have used invalid characters.\nThese invalid characters are "
                             ": \\\", <, >."));
    s.hex_format = true;
    s.key_length_index = 0;
    s.keys = {QStringLiteral("0123456789"), QStringLiteral("abcdefABCD"),
              QStringLiteral("G123456789"), QStringLiteral("0123456789")};
    EXPECT_EQ(validate_wlan_settings(s), QStringLiteral("Invalid Hex"));
    s.keys[2] = QStringLiteral("F123456789");
    EXPECT_EQ(validate_wlan_settings(s), QString());
}

// Texts config.ini could not carry line for line and byte for byte: line
// breaks, control characters, letters outside ASCII (é is Latin-1, 門 is not).
TEST(WlanKeys, SsidAndKeysHoldPrintableAsciiAndKeysTheirExactLength)
{
    const QString ssid_message = QStringLiteral(
        "The SSID may hold printable ASCII characters only: no line break, control character or "
        "letter outside ASCII.");
    const QString key_message = QStringLiteral(
        "Key %1 may hold printable ASCII characters only: no line break, control character or "
        "letter outside ASCII.");
    struct Case
    {
        QString ssid;
        bool encryption;
        bool hex;
        std::array<QString, 4> keys;
        QString message;
    };
    const QString k5 = QStringLiteral("abcde");
    const QString h10 = QStringLiteral("0123456789");
    const Case cases[] = {
        {QStringLiteral("lobby\n<SSID>"), false, false, {}, ssid_message},
        {QStringLiteral("lobby\r"), false, false, {}, ssid_message},
        {QStringLiteral("lob\tby"), false, false, {}, ssid_message},
        {QStringLiteral("caf\u00e9"), false, false, {}, ssid_message},
        {QStringLiteral("\u9580"), false, false, {}, ssid_message},
        {QStringLiteral("lobby~!"), false, false, {QStringLiteral("\n")}, QString()},
        {QStringLiteral("lobby"),
         true,
         false,
         {k5, k5, k5, QStringLiteral("ab\nde")},
         key_message.arg(4)},
        {QStringLiteral("lobby"),
         true,
         false,
         {k5, QStringLiteral("abcd\u00e9"), k5, k5},
         key_message.arg(2)},
        {QStringLiteral("lobby"),
         true,
         false,
         {QStringLiteral("a\u9580cde"), k5, k5, k5},
         key_message.arg(1)},
        {QStringLiteral("lobby"),
         true,
         false,
         {k5, k5, QStringLiteral("abcdef"), k5},
         QStringLiteral("character length is too long, please enter exactly 5 characters\n")},
        {QStringLiteral("lobby"),
         true,
         true,
         {h10, h10 + QStringLiteral("A"), h10, h10},
         QStringLiteral("character length is too long, please enter exactly 10 characters\n")},
        {QStringLiteral("lobby"), true, false, {k5, QStringLiteral("a b~c"), k5, k5}, QString()},
    };
    for (const Case &c : cases) {
        WlanSettings s;
        s.ssid = c.ssid;
        s.encryption = c.encryption;
        s.hex_format = c.hex;
        s.keys = c.keys;
        EXPECT_EQ(validate_wlan_settings(s), c.message) << c.ssid.toStdString();
    }
}

} // namespace
} // namespace vestra

namespace vestra {
namespace {

TEST(WlanSettingsJson, ReadsMembersAndRefusesValuesOutOfRange)
{
    QString error;
    const auto s = wlan_settings_from_json(R"({"mode": "adhoc", "tx_rate": "5.5",
        "key_length": 256, "key_format": "HEX", "keys": ["a", "b"]})",
                                           &error);
    ASSERT_TRUE(s) << error.toStdString();
    EXPECT_TRUE(s->adhoc);
    EXPECT_EQ(s->tx_rate_index, 2);
    EXPECT_EQ(s->key_length_index, 2);
    EXPECT_TRUE(s->hex_format);
    EXPECT_EQ(s->keys[1], QStringLiteral("b"));
    EXPECT_EQ(s->channel, 6); // not given: the dialog's initial value
    for (const char *bad : {R"({"channel": 12})", R"({"tx_rate": "54"})", R"({"mode": "mesh"})",
                            R"({"key_in_use": 0})", R"([1])", "not json"})
        EXPECT_FALSE(wlan_settings_from_json(bad, &error)) << bad;
}

} // namespace
} // namespace vestra
