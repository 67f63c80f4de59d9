#pragma once

#include <QByteArray>

namespace vestra::testing {

// A DHCP message laid out by hand (RFC 2131): the fixed fields, the cookie
// at 236 and the options given as raw bytes, then the end option.
inline QByteArray dhcp_bytes(char op, const char *mac_hex, const char *ciaddr_hex,
                             const char *yiaddr_hex, const QByteArray &options)
{
    QByteArray bytes(236, '\0');
    bytes[0] = op;
    bytes[1] = 1;
    bytes[2] = 6;
    bytes.replace(12, 4, QByteArray::fromHex(ciaddr_hex));
    bytes.replace(16, 4, QByteArray::fromHex(yiaddr_hex));
    bytes.replace(28, 6, QByteArray::fromHex(mac_hex));
    bytes += QByteArray::fromHex("63825363");
    bytes += options;
    bytes += '\xff';
    return bytes;
}

inline QByteArray host_name_option(const QByteArray &name)
{
    return QByteArray(1, '\x0c') + char(name.size()) + name;
}

} // namespace vestra::testing
