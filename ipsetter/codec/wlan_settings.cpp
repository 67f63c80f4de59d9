/*
 * Turns the list positions of a wireless set-up into display and config.ini texts, and gives the
 * key length and the range check that go with them. The functions that read the tables do so
 * without testing the index, so a position must be in range before it is passed in.
 */
#include "ipsetter/codec/wlan_settings.h"

namespace vestra {

namespace {

const char *const kTxRates[kTxRateCount] = {"1", "2", "5.5", "11", "22"};
const char *const kAuthModes[kAuthModeCount] = {"Auto", "Shared", "Open"};
const int kKeyBits[kKeyLengthCount] = {64, 128, 256};

} // namespace

QString tx_rate_list_text(int index)
{
    return QStringLiteral("%1 %2").arg(QLatin1StringView(kTxRates[index]), QStringLiteral("Mbps"));
}

QString tx_rate_config_text(int index)
{
    return QLatin1StringView(kTxRates[index]) + QLatin1Char('M');
}

QString preamble_text(int index)
{
    return index == 0 ? QStringLiteral("Long preamble") : QStringLiteral("Short preamble");
}

QString auth_mode_list_text(int index)
{
    return QLatin1StringView(kAuthModes[index]);
}

QString auth_mode_config_text(int index)
{
    return auth_mode_list_text(index).toLower();
}

QString key_length_text(int index)
{
    return QStringLiteral("%1 %2").arg(kKeyBits[index]).arg(QStringLiteral("bit"));
}

int key_length_chars(int key_length_index, bool hex_format)
{
    const int n = key_length_index;
    // Gives 5, 13 and 29 for positions 0, 1 and 2: position 1 is 1 * 2 * 4 + 5 = 13 characters, or
    // 26 hex digits.
    const int ascii = n * (n + 1) * 4 + 5;
    return hex_format ? 2 * ascii : ascii;
}

bool wlan_settings_in_range(const WlanSettings &s)
{
    // The channel and the key in use count from 1, the list positions from 0.
    return s.channel >= 1 && s.channel <= kChannelCount && s.tx_rate_index >= 0
           && s.tx_rate_index < kTxRateCount && (s.preamble_index == 0 || s.preamble_index == 1)
           && s.auth_mode_index >= 0 && s.auth_mode_index < kAuthModeCount
           && s.key_length_index >= 0 && s.key_length_index < kKeyLengthCount && s.key_in_use >= 1
           && s.key_in_use <= 4;
}

} // namespace vestra
