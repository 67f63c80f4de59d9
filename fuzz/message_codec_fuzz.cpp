#include "station/message/message_buffer.h"
#include "station/message/message_codec.h"

#include <cstddef>
#include <cstdint>

// Bytes from a remote client, cut into reads as the first byte says, through
// the receive buffer and the message decoder, and what a door event would
// make of each message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = data[0] % 64 + 1;
    vestra::MessageBuffer buffer;
    for (std::size_t pos = 1; pos < size; pos += chunk) {
        const std::size_t n = pos + chunk <= size ? chunk : size - pos;
        QList<QByteArray> messages;
        const bool whole = buffer.feed(
            QByteArray(reinterpret_cast<const char *>(data + pos), static_cast<qsizetype>(n)),
            messages);
        for (const QByteArray &bytes : messages) {
            // Only messages from "@" to "%" come out of the buffer.
            if (!bytes.startsWith('@') || !bytes.endsWith('%'))
                __builtin_trap();
            if (const auto message = vestra::decode_message(bytes))
                (void)vestra::door_event_of(*message);
        }
        if (!whole)
            break;
        if (buffer.pending() > vestra::kMaxMessageBytes)
            __builtin_trap();
    }
    // The client's side: perhaps a broadcast.
    (void)vestra::decode_broadcast(
        QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    return 0;
}
