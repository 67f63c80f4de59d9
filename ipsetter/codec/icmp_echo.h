#pragma once

#include "ipsetter/codec/address_text.h"

#include <QByteArray>

#include <optional>

namespace vestra {

inline constexpr qsizetype kEchoRequestSize = 44;

// The Internet checksum of RFC 1071: the one's complement of the one's
// complement sum of the 16-bit words, a last odd byte padded with zero.
quint16 internet_checksum(QByteArrayView bytes);

// Type 8, code 0, checksum, identifier, sequence, the tick count at sending
// in bytes 8-11 and the fill byte 0x45 up to 44 bytes. The identifier,
// sequence and tick are stored in this machine's byte order.
QByteArray encode_echo_request(quint16 identifier, quint16 sequence, quint32 tick_ms);

struct EchoReply
{
    Ipv4Bytes source{};
    quint16 identifier = 0;
    quint16 sequence = 0;
};

// An echo reply as a raw IPv4 socket delivers it: the IP header, then ICMP
// type 0 code 0. Nothing for anything else or a packet cut short.
std::optional<EchoReply> parse_echo_reply(QByteArrayView ip_packet);

} // namespace vestra
