#pragma once

#include "ipsetter/codec/wlan_settings.h"

#include <QString>

namespace vestra {

// Key texts are bytes one character each (Latin-1), as the device stores them.

// Two lower-case hex digits per byte; a trailing "a" after a byte of 128 or
// more is the padding the reverse conversion adds and is dropped.
QString ascii_key_to_hex(const QString &key);

// Upper-cases the digits, pads an odd count with "0" and turns each pair into
// a byte; a byte of 128 or more at the end gets an "a" after it.
struct KeyConversion
{
    QString key;
    QString error; // empty on success; the message for the operator otherwise
};
KeyConversion hex_key_to_ascii(const QString &hex_key);

// The checks of "Save", in order; the first failure's message, or empty.
// The SSID and, with encryption on, the keys hold printable ASCII only, and
// each key exactly its length in characters.
QString validate_wlan_settings(const WlanSettings &settings);

inline constexpr auto kInvalidHexMessage = "Invalid Hex";
inline constexpr auto kForbiddenBytesMessage =
    "These value \\\"(22), <(3C), >(3E), null(00) will not allow you to transfer to ASCII "
    "format.";
inline constexpr auto kInvalidSsidMessage = "You have used invalid characters.";
inline constexpr auto kSsidNotPrintableMessage =
    "The SSID may hold printable ASCII characters only: no line break, control character or "
    "letter outside ASCII.";
// After "Key N ".
inline constexpr auto kKeyNotPrintable =
    "may hold printable ASCII characters only: no line break, control character or letter "
    "outside ASCII.";
inline constexpr auto kInvalidAsciiKeyMessage =
    "You have used invalid characters.\nThese invalid characters are : \\\", <, >.";

} // namespace vestra
