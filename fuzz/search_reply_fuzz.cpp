/*
 * Feeds raw bytes to the search reply parser and traps when an accepted reply has an id that is
 * not 4 bytes or a text over 40 characters.
 */
#include "ipsetter/codec/search_protocol.h"

#include <cstddef>
#include <cstdint>

// A datagram on the search port.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto reply = vestra::parse_search_reply(bytes);
    if (reply
        && (reply->search_id.size() != 4 || reply->server_name.size() > 40
            || reply->second_text.size() > 40))
        __builtin_trap();
    return 0;
}
