#include "media/recdb/packet_facts.h"

#include "media/clip/clip_format.h"

namespace vestra {
namespace {

struct CodecCoding
{
    const char *tag;
    std::uint8_t coding;
};

// Video codings 0-2 read as SHM, MPeg4 and MJpeg; audio codings 0-4 as 16K,
// 8K, stereo, mobile and the fifth flag.
constexpr CodecCoding kCodecs[] = {
    {"h263", 0}, {"mp4v", 1}, {"jpeg", 2}, {"7221", 0},
    {"729A", 1}, {"GAMR", 3}, {"SAMR", 3}, {"aac ", 4},
};

} // namespace

std::optional<PacketFacts> read_packet_facts(const QByteArray &packet, qint64 zone_offset_s)
{
    const std::optional<PacketHeader> header = parse_packet_header(packet);
    if (!header || !header->valid())
        return std::nullopt;
    for (const CodecCoding &codec : kCodecs) {
        if (header->codec != QByteArrayView(codec.tag, 4))
            continue;
        const qint64 time_ms = header->time_ms(zone_offset_s);
        const bool video = header->stream == StreamKind::video;
        return PacketFacts{static_cast<std::uint32_t>(time_ms / 1000), time_ms, video,
                           video && header->key(), codec.coding};
    }
    return std::nullopt;
}

} // namespace vestra
