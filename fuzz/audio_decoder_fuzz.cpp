#include "media/clip/clip_format.h"
#include "media/decode/audio_decoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Sound packets come from cameras and other recorders, and a recording may
// change its rate or channel count from one packet, or one frame, to the
// next. The input is a run of packets in the clip format; the first sound
// packet's coding chooses the decoder, which gets every packet of that coding.
// Decoding must end without reading past what it was given, and always in
// whole samples of the format the decoder reports.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::unique_ptr<vestra::AudioDecoder> decoder;
    QByteArray coding;
    for (qsizetype at = 0; at < bytes.size();) {
        const auto header = vestra::parse_packet_header(bytes.sliced(at));
        if (!header || !header->valid() || header->total_length() > bytes.size() - at)
            break;
        const QByteArrayView packet = bytes.sliced(at, header->total_length());
        at += header->total_length();
        if (header->stream != vestra::StreamKind::audio)
            continue;
        if (!decoder) {
            coding = header->codec;
            decoder = std::make_unique<vestra::AudioDecoder>(coding);
        }
        if (header->codec != coding)
            continue;
        const QByteArray pcm = decoder->decode(
            *header, packet.sliced(header->payload_offset(), header->payload_length()));
        if (!pcm.isEmpty() && (decoder->channels() <= 0 || pcm.size() % (2 * decoder->channels())))
            __builtin_trap();
    }
    return 0;
}
