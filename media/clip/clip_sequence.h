#pragma once

#include "media/clip/clip_reader.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace vestra {

// A packet of a run of files, with its local time and where it ends counted
// in the bytes of all the files before it and its own.
struct SequencedPacket
{
    ClipPacket packet;
    qint64 time_ms = 0;
    qsizetype file = 0; // index in the run
    qint64 read_to = 0;
};

// Recorded files read one after another as one stream of packets, as both
// playback and export walk a period. A file that cannot be opened is passed
// over, leaving a gap. Only the file being read is open.
class ClipSequence
{
public:
    // files in recording order
    ClipSequence(QStringList files, qint64 zone_offset_s);

    const QStringList &files() const { return files_; }
    // The files' sizes together, as they were when the run was made.
    qint64 total_bytes() const;
    // Reading goes on in file at offset, or at its first packet.
    void seek(qsizetype file, std::optional<qint64> offset = std::nullopt);
    // Nothing once the last file is done.
    std::optional<SequencedPacket> next();
    // As next(), into read, whose packet memory is kept for the next one;
    // false once the last file is done.
    bool next_into(SequencedPacket &read);

private:
    bool open_current(std::optional<qint64> offset);
    void next_file();

    QStringList files_;
    std::vector<qint64> sizes_; // taken once: seeks and progress need them again and again
    qint64 zone_offset_s_ = 0;
    qsizetype current_ = 0;
    bool open_ = false;
    qint64 bytes_before_ = 0; // of the files before the current one
    ClipReader reader_;
};

} // namespace vestra
