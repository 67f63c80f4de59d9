/*
 * Lists the IPv4 addresses and masks of this PC's adapters and tests whether an address lies in
 * one of those networks. An adapter with several addresses gives one entry for each. The list is a
 * snapshot: later changes to the adapters do not reach a list already made.
 */
#include "ipsetter/engine/local_subnets.h"

#include <QNetworkInterface>

namespace vestra {

namespace {

bool is_dial_up(const QNetworkInterface &adapter)
{
    // Either name is enough to leave the adapter out, and lower case makes "PPP" match as well.
    for (const QString &name : {adapter.name(), adapter.humanReadableName()}) {
        const QString lower = name.toLower();
        if (lower.contains(QLatin1StringView("ppp")) || lower.contains(QLatin1StringView("pptp")))
            return true;
    }
    return false;
}

Ipv4Bytes bytes_of(const QHostAddress &address)
{
    const quint32 number = address.toIPv4Address();
    return {static_cast<std::uint8_t>(number >> 24), static_cast<std::uint8_t>(number >> 16),
            static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)};
}

} // namespace

QList<LocalSubnet> local_subnets()
{
    QList<LocalSubnet> subnets;
    for (const QNetworkInterface &adapter : QNetworkInterface::allInterfaces()) {
        if (is_dial_up(adapter))
            continue;
        for (const QNetworkAddressEntry &entry : adapter.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                subnets.append({bytes_of(entry.ip()), bytes_of(entry.netmask())});
    }
    return subnets;
}

bool in_local_subnet(const Ipv4Bytes &address, const QList<LocalSubnet> &subnets)
{
    const quint32 number = ipv4_number(address);
    for (const LocalSubnet &subnet : subnets) {
        const quint32 mask = ipv4_number(subnet.mask);
        if ((number & mask) == (ipv4_number(subnet.address) & mask))
            return true;
    }
    return false;
}

} // namespace vestra
