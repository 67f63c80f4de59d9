/*
 * Feeds the input to parse_echo_reply and traps if a reply is accepted from fewer than 28 bytes;
 * refusal is fine.
 */
#include "ipsetter/codec/icmp_echo.h"

#include <cstddef>
#include <cstdint>

// A packet from the raw ICMP socket.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto reply = vestra::parse_echo_reply(bytes); reply && size < 28)
        __builtin_trap();
    return 0;
}
