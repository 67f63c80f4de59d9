#pragma once

#include "media/playback/packet_source.h"
#include "media/recdb/recording_database.h"

#include <QList>

#include <optional>
#include <vector>

namespace vestra {

// A recorded file of a period as its index entry names it, with its times.
struct PeriodEntry
{
    RecordId id;
    Period period;
};

// The recorded files of a period, played one after another as one stream:
// packets from the start of the period (decoding starts at the key frame
// before it) to its end. The files are known from the index alone; a file is
// opened when reading reaches it and scanned for seek points only when a seek
// lands in it, so a period of a year opens as fast as one of a minute (even
// a file's name is made only when it is opened). A file that cannot be opened
// is passed over.
class PeriodSource : public PacketSource
{
public:
    // Packets further apart than this across two files lie on both sides of a
    // gap in the recording: a recording continues the one before it only
    // when it follows within 2 s.
    static constexpr qint64 gap_ms = 2000;

    // The location's files in recording order; the period in local
    // milliseconds, end included. Nothing when no file is given.
    static std::unique_ptr<PeriodSource> open(const RecordingLocation &location,
                                              QList<PeriodEntry> files, qint64 start_ms,
                                              qint64 end_ms, qint64 zone_offset_s);

    qint64 start_ms() const override { return start_ms_; }
    qint64 end_ms() const override { return end_ms_; }
    bool next(TimedPacket &packet) override;
    void rewind() override { seek(start_ms_); }
    bool seek(qint64 time_ms) override;

private:
    PeriodSource(const RecordingLocation &location, QList<PeriodEntry> files, qint64 zone_offset_s)
        : location_folder_(location.folder())
        , location_(location.name())
        , files_(std::move(files))
        , scans_(std::size_t(files_.size()))
        , zone_offset_s_(zone_offset_s)
    {}

    // Opens the file at index at its first packet; false when it cannot be read.
    bool open_file(qsizetype index);
    const ClipScan &scan_of(qsizetype index);

    QString location_folder_;
    QString location_;
    QList<PeriodEntry> files_;
    std::vector<std::optional<ClipScan>> scans_; // taken when a seek lands in the file
    qint64 zone_offset_s_ = 0;
    qint64 start_ms_ = 0;
    qint64 end_ms_ = 0;
    ClipReader reader_;
    qsizetype current_ = 0;     // the file being read
    qsizetype open_index_ = -1; // the file reader_ holds
    // Where reading stood: the file and the time of the last packet handed out.
    qsizetype last_file_ = 0;
    qint64 last_ms_ = 0;
};

} // namespace vestra
