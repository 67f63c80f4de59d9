/*
 * Parses the input as a DHCP message and, when it carries a host name, derives device traits from
 * it.
 */
#include "ipsetter/codec/device_traits.h"
#include "ipsetter/codec/dhcp_message.h"

#include <cstddef>
#include <cstdint>

// An overheard DHCP datagram through the reader and the host-name rules.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto message = vestra::parse_dhcp_message(bytes);
    if (message && message->host_name) {
        // Latin-1 makes one character of each byte, so the brand's length can be compared with the
        // name's.
        const auto traits = vestra::device_traits(QString::fromLatin1(*message->host_name));
        if (traits.brand.size() > message->host_name->size())
            __builtin_trap();
    }
    return 0;
}
