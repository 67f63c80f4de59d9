#include "media/clip/clip_stream.h"

#include <cstddef>
#include <cstdint>

// A downloaded clip arrives in pieces of any size from a peer we do not control.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first byte picks the piece size, so the splitting varies too.
    const qsizetype piece = size > 0 ? 1 + data[0] % 64 : 1;
    vestra::ClipStreamReader reader;
    qint64 total = 0;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        reader.feed(bytes.sliced(at, std::min(piece, bytes.size() - at)));
        while (auto packet = reader.next_packet()) {
            total += packet->bytes.size();
            if (packet->payload().size() != packet->header.payload_length())
                __builtin_trap();
            // Nothing downstream may be asked to size audio by a format its codec cannot have.
            const auto &audio = packet->header.audio;
            if (audio && audio->explicit_format
                && !vestra::codec_audio_format_allowed(packet->header.codec, audio->rate,
                                                       audio->channels))
                __builtin_trap();
        }
    }
    if (reader.has_header() && total + reader.header_bytes().size() > bytes.size())
        __builtin_trap();
    return 0;
}
