#pragma once

#include "ipsetter/codec/address_text.h"

#include <QList>

namespace vestra {

// An IPv4 address of one of this PC's adapters with its mask.
struct LocalSubnet
{
    Ipv4Bytes address{};
    Ipv4Bytes mask{};
};

// Every IPv4 address of every adapter, dial-up tunnels (names with "ppp" or
// "pptp") left out.
QList<LocalSubnet> local_subnets();

bool in_local_subnet(const Ipv4Bytes &address, const QList<LocalSubnet> &subnets);

} // namespace vestra
