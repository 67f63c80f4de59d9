#pragma once

#include "media/playback/packet_source.h"

#include <memory>

namespace vestra {

// Where the engine's packets go: decoding and showing belong to its owner.
class PacketSink
{
public:
    virtual ~PacketSink() = default;
    // Decodes one packet, its sound too when sound is set; true when a picture came out.
    virtual bool decode(const TimedPacket &packet, bool sound) = 0;
    // Shows the latest picture decoded.
    virtual void present() = 0;
    // Decoding starts afresh at a seek point: what the decoders hold goes.
    virtual void restart_decoding() = 0;
};

// Paces a packet source: one clock (vestra::clock()) runs the play position
// at the chosen speed, and every packet whose stamp the position has passed
// goes to the sink. A gap in the recording is crossed at once. Seeks decode
// from the seek point before the time asked. Knows nothing of Qt's objects.
class PlaybackEngine
{
public:
    explicit PlaybackEngine(PacketSink &sink)
        : sink_(sink)
    {}

    // Replaces the source (nothing closes it); the position goes to its start.
    void open(std::unique_ptr<PacketSource> source);
    void close();
    bool is_open() const { return source_ != nullptr; }
    qint64 start_ms() const { return source_ ? source_->start_ms() : 0; }
    qint64 end_ms() const { return source_ ? source_->end_ms() : 0; }
    qint64 position_ms() const { return position_ms_; }

    // n times real time for n > 0, 1/n for -n, 0: as fast as decoding goes.
    int speed() const { return speed_; }
    // running: the clock goes on from where it stands at the new speed.
    void set_speed(int speed, bool running);
    // The clock starts at media_ms now.
    void start_clock(qint64 media_ms);
    // Where the clock stands now, unclamped.
    qint64 media_now() const;

    // Back to the source's first packet; the clock starts there.
    void rewind();
    // Holds the position where the clock stands (pause).
    void hold();
    // Hands every packet that is due to the sink and shows the latest picture;
    // false when the source has no packet left. The last packet before a gap
    // keeps its picture as long as the packets before it were apart, then
    // the clock jumps to the next recording.
    bool advance();
    // Decodes on to the next picture and shows it; false at the end.
    bool step_picture();
    // Shows the picture at time_ms (clamped to the source), decoding from the
    // seek point before it; the clock starts there. False, with nothing
    // changed, while the source is still finding its seek points.
    bool seek(qint64 time_ms);

private:
    // The next packet into packet_ unless one is waiting; false at the end.
    bool peek();
    // Decoding starts afresh; no packet has been handed over since time_ms.
    void restart(qint64 time_ms);

    PacketSink &sink_;
    std::unique_ptr<PacketSource> source_;
    // Read but not yet due while pending_; its memory serves the next packet.
    TimedPacket packet_;
    bool pending_ = false;
    int speed_ = 1;
    qint64 anchor_media_ms_ = 0;
    qint64 anchor_wall_ms_ = 0;
    qint64 position_ms_ = 0;
    // The last packet handed over and how far it came after the one before.
    qint64 last_ms_ = 0;
    qint64 last_step_ms_ = 0;
};

} // namespace vestra
