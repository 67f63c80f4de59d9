/*
 * Converts wireless keys between text and hex digits and checks a whole wireless set-up.
 * hex_key_to_ascii puts an "a" after a high last byte, and ascii_key_to_hex takes it off again.
 * validate_wlan_settings returns at the first failure, so the order of its tests decides which
 * message the operator sees.
 */
#include "ipsetter/codec/wlan_keys.h"

#include <algorithm>

namespace vestra {

namespace {

bool is_hex_digit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
           || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

bool contains_any(const QString &text, QLatin1StringView characters)
{
    for (const char c : characters)
        if (text.contains(QLatin1Char(c)))
            return true;
    return false;
}

// config.ini holds one line per value and is read byte by byte: a line
// break would shift every tag after it, and other bytes reach the device as
// something else.
bool printable_ascii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u' ' && c <= u'~'; });
}

} // namespace

QString ascii_key_to_hex(const QString &key)
{
    QByteArray bytes = key.toLatin1();
    // The bytes AB C0 61 give "abc0": the last one is "a" and the one before it is 0x80 or more.
    if (bytes.size() >= 2 && bytes.back() == 'a'
        && static_cast<unsigned char>(bytes[bytes.size() - 2]) >= 0x80)
        bytes.chop(1);
    return QString::fromLatin1(bytes.toHex());
}

KeyConversion hex_key_to_ascii(const QString &hex_key)
{
    QString digits = hex_key.toUpper();
    // "abc" becomes "ABC0", so the bytes are AB C0, and the high last byte makes the result three
    // characters long.
    if (digits.size() % 2 != 0)
        digits.append(QLatin1Char('0'));
    QByteArray bytes;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        if (!is_hex_digit(digits[i]) || !is_hex_digit(digits[i + 1]))
            return {{}, QLatin1StringView(kInvalidHexMessage)};
        bytes.append(static_cast<char>(digits.mid(i, 2).toUInt(nullptr, 16)));
    }
    for (const char forbidden : {'"', '<', '>', '\0'})
        if (bytes.contains(forbidden))
            return {{}, QLatin1StringView(kForbiddenBytesMessage)};
    // The empty test comes first because back() needs at least one byte; empty input gives an
    // empty key and no error.
    if (!bytes.isEmpty() && static_cast<unsigned char>(bytes.back()) >= 0x80)
        bytes.append('a');
    return {QString::fromLatin1(bytes), {}};
}

QString validate_wlan_settings(const WlanSettings &s)
{
    if (!printable_ascii(s.ssid))
        return QLatin1StringView(kSsidNotPrintableMessage);
    // A space passes the printable test, so it is refused here together with the quote and the
    // angle brackets.
    if (contains_any(s.ssid, QLatin1StringView("\"<> ")))
        return QLatin1StringView(kInvalidSsidMessage);
    if (!s.encryption)
        return {};
    // All four keys are tested, not just the one in use. This pass ends before the format pass
    // starts, so a line break in key 4 is reported before a bad digit in key 1.
    for (std::size_t i = 0; i < s.keys.size(); ++i) {
        if (!printable_ascii(s.keys[i]))
            return QStringLiteral("Key %1 %2").arg(i + 1).arg(QLatin1StringView(kKeyNotPrintable));
    }
    for (const QString &key : s.keys) {
        // Every character must be a digit of either case; an empty key is no number.
        const bool hex_ok = !key.isEmpty() && std::all_of(key.begin(), key.end(), is_hex_digit);
        if (s.hex_format && !hex_ok)
            return QLatin1StringView(kInvalidHexMessage);
        if (!s.hex_format && contains_any(key, QLatin1StringView("\"<>")))
            return QLatin1StringView(kInvalidAsciiKeyMessage);
    }
    // An empty key passes the text format test above and fails here: position 0 needs 5 characters
    // as text or 10 as hex.
    const int length = key_length_chars(s.key_length_index, s.hex_format);
    for (const QString &key : s.keys) {
        if (key.size() < length)
            return QStringLiteral("character length is insufficient, please enter exactly %1 "
                                  "characters\n")
                .arg(length);
        if (key.size() > length)
            return QStringLiteral("character length is too long, please enter exactly %1 "
                                  "characters\n")
                .arg(length);
    }
    return {};
}

} // namespace vestra
