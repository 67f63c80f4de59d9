#pragma once

#include "media/clip/clip_sequence.h"
#include "media/playback/packet_source.h"

#include <QStringList>

#include <vector>

namespace vestra {

// The recorded files of a period, played one after another as one stream:
// packets from the start of the period (decoding starts at the key frame
// before it) to its end, across file boundaries without a gap.
class PeriodSource : public PacketSource
{
public:
    // files in recording order; the period in local milliseconds, end included.
    // Files that cannot be opened are passed over. Nothing when no file is left.
    static std::unique_ptr<PeriodSource> open(const QStringList &files, qint64 start_ms,
                                              qint64 end_ms, qint64 zone_offset_s);

    qint64 start_ms() const override { return start_ms_; }
    qint64 end_ms() const override { return end_ms_; }
    bool next(TimedPacket &packet) override;
    void rewind() override { seek(start_ms_); }
    void seek(qint64 time_ms) override;

private:
    PeriodSource(QStringList files, std::vector<ClipScan> scans, qint64 zone_offset_s);

    std::vector<ClipScan> scans_; // one a file, for its times and seek points
    ClipSequence files_;
    SequencedPacket read_; // what files_ reads into
    qint64 start_ms_ = 0;
    qint64 end_ms_ = 0;
};

} // namespace vestra
