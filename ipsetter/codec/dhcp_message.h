#pragma once

#include "ipsetter/codec/address_text.h"

#include <QByteArray>

#include <optional>

namespace vestra {

// What the installer reads of a DHCP message (RFC 2131) it overhears. Absent
// addresses are 0.0.0.0.
struct DhcpMessage
{
    MacAddress hardware{};
    Ipv4Bytes client_address{};          // ciaddr
    Ipv4Bytes offered_address{};         // yiaddr
    std::optional<QByteArray> host_name; // option 12, the last one wins
    Ipv4Bytes subnet_mask{};             // option 1
    Ipv4Bytes router{};                  // option 3, the first router
    Ipv4Bytes dns1{};                    // option 6, the first two servers
    Ipv4Bytes dns2{};
    int message_type = 0; // option 53; 0 when absent
};

inline constexpr qsizetype kDhcpMaxDatagram = 548;
inline constexpr int kDhcpAck = 5;

// Nothing when the datagram is too short to hold the fixed fields or its
// operation is neither a request nor a reply. The options follow the first
// magic cookie found at 44, 108 or 236; without one there are none, and a
// truncated option ends the reading.
std::optional<DhcpMessage> parse_dhcp_message(QByteArrayView datagram);

} // namespace vestra
