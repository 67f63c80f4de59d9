#include "media/recdb/packet_facts.h"

#include "media/recdb/control_file.h"

#include <QDateTime>
#include <QTimeZone>

namespace vestra {
namespace {

struct CodecCoding
{
    const char *tag;
    bool video;
    std::uint8_t coding;
};

// Video codings 0-2 read as SHM, MPeg4 and MJpeg; audio codings 0-4 as 16K,
// 8K, stereo, mobile and the fifth flag.
constexpr CodecCoding kCodecs[] = {
    {"h263", true, 0},  {"mp4v", true, 1},  {"jpeg", true, 2},  {"7221", false, 0},
    {"729A", false, 1}, {"GAMR", false, 3}, {"SAMR", false, 3}, {"aac ", false, 4},
};

constexpr qsizetype kPacketHeaderSize = 20;
constexpr char kLocalTimeBit = 0x20;

} // namespace

std::optional<PacketFacts> read_packet_facts(const QByteArray &packet)
{
    if (packet.size() < kPacketHeaderSize)
        return std::nullopt;
    const QByteArrayView tag(packet.constData() + 4, 4);
    for (const CodecCoding &codec : kCodecs) {
        if (tag != QByteArrayView(codec.tag, 4))
            continue;
        std::uint32_t time = read_u32(packet, 13);
        if (!(packet[10] & kLocalTimeBit)) {
            const QDateTime utc = QDateTime::fromSecsSinceEpoch(time, Qt::UTC);
            time += static_cast<std::uint32_t>(QTimeZone::systemTimeZone().standardTimeOffset(utc));
        }
        return PacketFacts{time, codec.video, codec.coding};
    }
    return std::nullopt;
}

} // namespace vestra
