#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace vestra {

// What the recorder needs from a received packet to index it: when it was
// taken, in the recording's wall clock, and which medium and coding it holds.
struct PacketFacts
{
    std::uint32_t time = 0; // whole seconds
    qint64 time_ms = 0;
    bool video = false;
    bool key = false;        // a video frame that decoding can start from
    std::uint8_t coding = 0; // the index's coding number for that medium
};

// Nothing for a packet too short for its header or with an unknown codec.
// UTC stamps are moved to the wall clock by the zone's standard offset, as a
// player of the clip does (zone_offset_s, looked up once by the caller).
std::optional<PacketFacts> read_packet_facts(const QByteArray &packet, qint64 zone_offset_s);

} // namespace vestra
