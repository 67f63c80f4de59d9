#pragma once

#include <QString>

#include <array>

namespace vestra {

// The wireless set-up the operator gives a device. List choices are kept as
// positions in their lists, as the dialog shows them.
struct WlanSettings
{
    bool adhoc = false;
    QString ssid = QStringLiteral("default");
    int channel = 6;        // 1 to 11
    int tx_rate_index = 3;  // 1, 2, 5.5, 11, 22 Mbps
    int preamble_index = 0; // long, short
    bool encryption = false;
    int auth_mode_index = 0;  // auto, shared, open
    int key_length_index = 0; // 64, 128, 256 bit
    bool hex_format = false;
    int key_in_use = 1; // 1 to 4
    std::array<QString, 4> keys;
};

inline constexpr int kChannelCount = 11;
inline constexpr int kTxRateCount = 5;
inline constexpr int kKeyLengthCount = 3;
inline constexpr int kAuthModeCount = 3;

// Texts as the lists show them and as config.ini takes them.
QString tx_rate_list_text(int index);     // "5.5 Mbps"
QString tx_rate_config_text(int index);   // "5.5M"
QString preamble_text(int index);         // "Long preamble"
QString auth_mode_list_text(int index);   // "Auto"
QString auth_mode_config_text(int index); // "auto"
QString key_length_text(int index);       // "64 bit"

// Characters a key of the given length holds; also each key field's limit.
int key_length_chars(int key_length_index, bool hex_format);

// True when every list position is in range.
bool wlan_settings_in_range(const WlanSettings &settings);

} // namespace vestra
