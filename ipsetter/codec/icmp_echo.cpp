/*
 * Builds ICMP echo requests and reads the replies to them. Both directions copy the identifier and
 * sequence without swapping bytes, so a reply gives back the same numbers that were sent.
 */
#include "ipsetter/codec/icmp_echo.h"

#include <cstring>

namespace vestra {

quint16 internet_checksum(QByteArrayView bytes)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const quint32 high = static_cast<unsigned char>(bytes[i]);
        const quint32 low = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        sum += (high << 8) | low;
    }
    // One pass may leave a new carry: 0x1FFFF folds to 0x10000 and only then to 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<quint16>(~sum & 0xFFFF);
}

QByteArray encode_echo_request(quint16 identifier, quint16 sequence, quint32 tick_ms)
{
    QByteArray packet(kEchoRequestSize, '\x45');
    packet[0] = 8;
    packet[1] = 0;
    // The checksum field must be zero while the sum is taken, so the fill byte is cleared here and
    // the result written last.
    packet[2] = 0;
    packet[3] = 0;
    std::memcpy(packet.data() + 4, &identifier, 2);
    std::memcpy(packet.data() + 6, &sequence, 2);
    std::memcpy(packet.data() + 8, &tick_ms, 4);
    const quint16 checksum = internet_checksum(packet);
    packet[2] = static_cast<char>(checksum >> 8);
    packet[3] = static_cast<char>(checksum & 0xFF);
    return packet;
}

std::optional<EchoReply> parse_echo_reply(QByteArrayView ip_packet)
{
    if (ip_packet.size() < 20 || (static_cast<unsigned char>(ip_packet[0]) >> 4) != 4)
        return std::nullopt;
    // The low half of the first byte counts 32-bit words: 0x45 means 20 bytes, 0x46 means 24 with
    // options. The 8 bytes required after it hold the identifier and sequence read below.
    const qsizetype header = (static_cast<unsigned char>(ip_packet[0]) & 0x0F) * 4;
    if (header < 20 || ip_packet.size() < header + 8)
        return std::nullopt;
    const QByteArrayView icmp = ip_packet.sliced(header);
    if (icmp[0] != 0 || icmp[1] != 0)
        return std::nullopt;
    EchoReply reply;
    reply.source = ipv4_at(ip_packet, 12);
    std::memcpy(&reply.identifier, icmp.data() + 4, 2);
    std::memcpy(&reply.sequence, icmp.data() + 6, 2);
    return reply;
}

} // namespace vestra
