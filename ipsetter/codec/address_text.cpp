/*
 * Converts MAC and IPv4 addresses between raw bytes, text and numbers. The parsers take a whole
 * text or nothing: a wrong number of parts or one bad part gives no value, so a half-filled
 * address never gets out. mac_text sets the one spelling, upper case with dashes, that
 * default_ftp_password builds on.
 */
#include "ipsetter/codec/address_text.h"

#include <QStringList>

namespace vestra {

bool has_vendor_prefix(const MacAddress &mac)
{
    return mac[0] == 0x00 && mac[1] == 0x02 && mac[2] == 0xD1;
}

QString mac_text(const MacAddress &mac)
{
    QStringList parts;
    for (const std::uint8_t byte : mac)
        parts.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
    return parts.join(QLatin1Char('-'));
}

std::optional<MacAddress> parse_mac_text(const QString &text)
{
    // One colon anywhere makes the colon the separator, so a text that mixes both signs splits
    // wrongly and is refused.
    const QStringList parts =
        text.split(text.contains(QLatin1Char(':')) ? QLatin1Char(':') : QLatin1Char('-'));
    if (parts.size() != 6)
        return std::nullopt;
    MacAddress mac{};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const uint value = parts[i].toUInt(&ok, 16);
        // The size check refuses what toUInt alone would take, such as "A" or "00A".
        if (!ok || parts[i].size() != 2 || value > 0xFF)
            return std::nullopt;
        mac[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    }
    return mac;
}

QString default_ftp_password(const MacAddress &mac)
{
    return mac_text(mac).remove(QLatin1Char('-'));
}

QString ipv4_text(const Ipv4Bytes &address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address[0])
        .arg(address[1])
        .arg(address[2])
        .arg(address[3]);
}

std::optional<Ipv4Bytes> parse_ipv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    Ipv4Bytes address{};
    for (int i = 0; i < 4; ++i) {
        const QString &part = parts[i];
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        // toUInt alone would accept a sign, as in "+1". Three digits at most cannot overflow it,
        // and leading zeros stay decimal: "010" is 10.
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        const uint value = part.toUInt();
        if (value > 255)
            return std::nullopt;
        address[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    }
    return address;
}

quint32 ipv4_number(const Ipv4Bytes &address)
{
    return (quint32(address[0]) << 24) | (quint32(address[1]) << 16) | (quint32(address[2]) << 8)
           | quint32(address[3]);
}

Ipv4Bytes ipv4_at(QByteArrayView bytes, qsizetype offset)
{
    Ipv4Bytes address{};
    for (std::size_t i = 0; i < address.size(); ++i)
        address[i] = static_cast<std::uint8_t>(bytes[offset + static_cast<qsizetype>(i)]);
    return address;
}

MacAddress mac_at(QByteArrayView bytes, qsizetype offset)
{
    MacAddress mac{};
    for (std::size_t i = 0; i < mac.size(); ++i)
        mac[i] = static_cast<std::uint8_t>(bytes[offset + static_cast<qsizetype>(i)]);
    return mac;
}

} // namespace vestra
