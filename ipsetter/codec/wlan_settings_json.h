#pragma once

#include "ipsetter/codec/wlan_settings.h"

#include <QByteArray>

#include <optional>

namespace vestra {

// Wireless settings for scripts, as one JSON object; missing members keep
// the dialog's initial values:
//   {"mode": "infrastructure" | "adhoc", "ssid": "...", "channel": 1..11,
//    "tx_rate": "1" | "2" | "5.5" | "11" | "22", "preamble": "long" | "short",
//    "encryption": true | false, "auth_mode": "auto" | "shared" | "open",
//    "key_length": 64 | 128 | 256, "key_format": "ASCII" | "HEX",
//    "key_in_use": 1..4, "keys": ["...", "...", "...", "..."]}
// Nothing, with the reason, when a member has another value.
std::optional<WlanSettings> wlan_settings_from_json(const QByteArray &json, QString *error);

} // namespace vestra
