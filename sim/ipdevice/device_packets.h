#pragma once

#include "ipsetter/codec/address_text.h"

#include <QByteArray>
#include <QString>

namespace vestra {

// What a simulated device puts on the wire.

// A DHCP request (RFC 2131) of a device starting up: its MAC, the address
// it already has (0.0.0.0 in its installation state) and its host name.
QByteArray device_dhcp_request(const MacAddress &mac, const Ipv4Bytes &client_address,
                               const QByteArray &host_name, quint32 transaction);

// A DHCP server's acknowledgement giving the device its address and settings.
struct DhcpLease
{
    Ipv4Bytes address{};
    Ipv4Bytes mask{};
    Ipv4Bytes router{};
    Ipv4Bytes dns1{};
    Ipv4Bytes dns2{};
};
QByteArray dhcp_server_ack(const MacAddress &mac, const DhcpLease &lease, quint32 transaction);

// The answer to a search request: its identifier echoed, then the name,
// MAC, address, second text and the 4-byte value.
QByteArray device_search_reply(QByteArrayView search_id, const QByteArray &name,
                               const MacAddress &mac, const Ipv4Bytes &address,
                               const QByteArray &second_text);

} // namespace vestra
