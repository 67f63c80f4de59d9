#pragma once

#include "media/clip/clip_reader.h"
#include "media/playback/clip_scan_job.h"

#include <functional>
#include <memory>
#include <optional>

namespace vestra {

// A packet with its local time in milliseconds.
struct TimedPacket
{
    ClipPacket packet;
    qint64 time_ms = 0;
    // A gap in the recording lies before this packet: playback crosses it at once.
    bool after_gap = false;
};

// Where the playback control takes its packets from, in time order: one clip
// file, or the recorded files of a period. Dropping the source releases its files.
class PacketSource
{
public:
    virtual ~PacketSource() = default;
    virtual qint64 start_ms() const = 0;
    virtual qint64 end_ms() const = 0;
    // The next packet into packet, whose memory may be reused; false at the end.
    virtual bool next(TimedPacket &packet) = 0;
    // Back to the very first packet.
    virtual void rewind() = 0;
    // Puts the cursor on the last seek point at or before time_ms (the first
    // one when time_ms lies before it), so decoding can start there. False,
    // with the cursor left where it was, while the seek points are still
    // being found off the window's thread.
    virtual bool seek(qint64 time_ms) = 0;
};

// One clip file, read only. Its times come from its first and last packets,
// so a clip of any size opens at once; its seek points come from a header
// scan: at the first seek for a small clip, and for a large one on a thread
// of its own from opening on.
class ClipSource : public PacketSource
{
public:
    // Clips up to this size are scanned at their first seek, which then costs
    // a few milliseconds; larger ones on the scan's own thread.
    static constexpr qint64 inline_scan_size = 16 * 1024 * 1024;

    // Nothing, with error set, when the clip cannot be opened. seek_points_ready
    // is called on the scan's thread when a large clip's seek points are found.
    static std::unique_ptr<ClipSource> open(const QString &path, qint64 zone_offset_s,
                                            QString *error,
                                            std::function<void()> seek_points_ready = {});

    qint64 start_ms() const override { return start_ms_; }
    qint64 end_ms() const override { return end_ms_; }
    bool next(TimedPacket &packet) override;
    void rewind() override;
    bool seek(qint64 time_ms) override;
    ClipKind kind() const { return reader_.kind(); }

private:
    ClipSource() = default;

    ClipReader reader_;
    std::optional<ClipScan> scan_;
    std::unique_ptr<ClipScanJob> scan_job_; // a large clip's scan, until it is taken
    qint64 start_ms_ = 0;
    qint64 end_ms_ = 0;
};

} // namespace vestra
