/*
 * Picks the few fields the installer needs out of an overheard DHCP datagram. parse_dhcp_message
 * takes the fixed fields first, then options_start finds where the options begin and read_option
 * stores each complete one. A fault after the fixed fields only ends the reading, so the caller
 * still gets what was read before it.
 */
#include "ipsetter/codec/dhcp_message.h"

namespace vestra {

namespace {

constexpr qsizetype kHardwareOffset = 28;
constexpr qsizetype kFixedSize = kHardwareOffset + 6;
// 44 is the end of the hardware address field, 108 the end of the server name and 236 the end of
// the boot file name. They must stay in ascending order, because options_start stops at the first
// that does not fit.
constexpr qsizetype kCookieOffsets[] = {44, 108, 236};
constexpr unsigned char kCookie[] = {99, 130, 83, 99};

qsizetype options_start(QByteArrayView datagram)
{
    for (const qsizetype offset : kCookieOffsets) {
        if (offset + 4 > datagram.size())
            break;
        if (datagram.sliced(offset, 4)
            == QByteArrayView(reinterpret_cast<const char *>(kCookie), 4))
            return offset + 4;
    }
    return -1;
}

void read_option(DhcpMessage &message, int code, QByteArrayView value)
{
    switch (code) {
    // In the address options a value that is too short leaves the field as it was, and surplus
    // bytes are ignored.
    case 1:
        if (value.size() >= 4)
            message.subnet_mask = ipv4_at(value, 0);
        break;
    case 3:
        if (value.size() >= 4)
            message.router = ipv4_at(value, 0);
        break;
    case 6:
        if (value.size() >= 4)
            message.dns1 = ipv4_at(value, 0);
        if (value.size() >= 8)
            message.dns2 = ipv4_at(value, 4);
        break;
    case 12:
        message.host_name = value.toByteArray();
        break;
    case 53:
        if (value.size() >= 1)
            message.message_type = static_cast<unsigned char>(value[0]);
        break;
    default:
        break;
    }
}

} // namespace

std::optional<DhcpMessage> parse_dhcp_message(QByteArrayView datagram)
{
    // Operation 1 (request) and 2 (reply) pass the bit test, 0 and 4 do not. The size check covers
    // the three unchecked reads below, the last of which ends at byte 34.
    if (datagram.size() < kFixedSize || (static_cast<unsigned char>(datagram[0]) & 0x03) == 0)
        return std::nullopt;
    DhcpMessage message;
    message.client_address = ipv4_at(datagram, 12);
    message.offered_address = ipv4_at(datagram, 16);
    message.hardware = mac_at(datagram, kHardwareOffset);

    qsizetype pos = options_start(datagram);
    if (pos < 0)
        return message;
    while (pos < datagram.size()) {
        const int code = static_cast<unsigned char>(datagram[pos]);
        if (code == 255)
            break;
        // Padding is a single byte without a length; reading one would put every later option out
        // of step.
        if (code == 0) {
            ++pos;
            continue;
        }
        if (pos + 1 >= datagram.size())
            break;
        const qsizetype length = static_cast<unsigned char>(datagram[pos + 1]);
        if (pos + 2 + length > datagram.size())
            break;
        read_option(message, code, datagram.sliced(pos + 2, length));
        pos += 2 + length;
    }
    return message;
}

} // namespace vestra
