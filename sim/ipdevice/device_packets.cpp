/*
 * Builds whole datagrams in memory: a DHCP request, a DHCP acknowledgement and a device search
 * reply. The two DHCP messages share one fixed header, followed by options and the end mark 0xFF.
 * The search reply is an opening byte, the search id and a row of tagged items. Sending is left to
 * the caller.
 */
#include "sim/ipdevice/device_packets.h"

#include <QtEndian>

namespace vestra {

namespace {

// The fixed part is 236 bytes, and the DHCP magic cookie brings it to 240, where the options
// start. The transaction number goes out high byte first, 0x11223344 as 11 22 33 44; a reply must
// carry the request's number to be matched to it.
QByteArray bootp_header(char op, const MacAddress &mac, quint32 transaction)
{
    QByteArray bytes(236, '\0');
    bytes[0] = op;
    bytes[1] = 1; // Ethernet
    bytes[2] = 6;
    qToBigEndian(transaction, bytes.data() + 4);
    bytes[10] = '\x80'; // answers by broadcast
    bytes.replace(28, 6, reinterpret_cast<const char *>(mac.data()), 6);
    bytes += QByteArray::fromHex("63825363");
    return bytes;
}

// The length field is one byte, so value may hold at most 255 bytes; the host name is cut to that
// before the call.
QByteArray option(char code, const QByteArray &value)
{
    return QByteArray(1, code) + char(value.size()) + value;
}

QByteArray address_bytes(const Ipv4Bytes &address)
{
    return QByteArray(reinterpret_cast<const char *>(address.data()), 4);
}

QByteArray item(char tag, QByteArrayView value)
{
    return QByteArray(1, tag) + char(value.size()) + value.toByteArray();
}

} // namespace

QByteArray device_dhcp_request(const MacAddress &mac, const Ipv4Bytes &client_address,
                               const QByteArray &host_name, quint32 transaction)
{
    QByteArray bytes = bootp_header(1, mac, transaction);
    // Offset 12 holds the address the client already has; the acknowledgement fills offset 16
    // instead, the address being assigned.
    bytes.replace(12, 4, address_bytes(client_address));
    // Option 53 is the DHCP message type: 3 is a request, and 5 in dhcp_server_ack an
    // acknowledgement.
    bytes += option(53, QByteArray(1, 3));
    bytes += option(12, host_name.left(255));
    bytes += '\xff';
    return bytes;
}

QByteArray dhcp_server_ack(const MacAddress &mac, const DhcpLease &lease, quint32 transaction)
{
    QByteArray bytes = bootp_header(2, mac, transaction);
    bytes.replace(16, 4, address_bytes(lease.address));
    bytes += option(53, QByteArray(1, 5));
    bytes += option(1, address_bytes(lease.mask));
    bytes += option(3, address_bytes(lease.router));
    bytes += option(6, address_bytes(lease.dns1) + address_bytes(lease.dns2));
    bytes += '\xff';
    return bytes;
}

QByteArray device_search_reply(QByteArrayView search_id, const QByteArray &name,
                               const MacAddress &mac, const Ipv4Bytes &address,
                               const QByteArray &second_text)
{
    QByteArray bytes = QByteArray(1, 2) + search_id.toByteArray();
    bytes += item(1, name.left(255));
    bytes += item(2, QByteArrayView(reinterpret_cast<const char *>(mac.data()), 6));
    bytes += item(3, address_bytes(address));
    // Without a second text, item 4 is left out altogether rather than sent with length zero.
    if (!second_text.isEmpty())
        bytes += item(4, second_text.left(255));
    bytes += item(5, QByteArray(4, '\0'));
    return bytes;
}

} // namespace vestra
