#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace vestra {

using MacAddress = std::array<std::uint8_t, 6>;
using Ipv4Bytes = std::array<std::uint8_t, 4>; // network order, as on the wire

// Only the camera vendor's devices are ever listed.
bool has_vendor_prefix(const MacAddress &mac);

// "00-02-D1-0A-0B-0C": the list's key and what the neighbour table is told.
QString mac_text(const MacAddress &mac);
// Accepts the list's form with "-" or ":" between the six bytes.
std::optional<MacAddress> parse_mac_text(const QString &text);

// The device's factory FTP password: its MAC as 12 upper-case hex digits.
QString default_ftp_password(const MacAddress &mac);

QString ipv4_text(const Ipv4Bytes &address);
// Strict dotted quad: four decimal numbers 0..255, nothing else.
std::optional<Ipv4Bytes> parse_ipv4(const QString &text);
quint32 ipv4_number(const Ipv4Bytes &address); // host order, for masks

Ipv4Bytes ipv4_at(QByteArrayView bytes, qsizetype offset); // caller checks the size
MacAddress mac_at(QByteArrayView bytes, qsizetype offset);

} // namespace vestra
