/*
 * Moves a single ClipReader along the list of files. next_into() opens the current file when
 * needed, reads until the reader gives no more packets and then goes on to the next file; seek()
 * places the run anywhere and may leave the opening to the next read.
 */
#include "media/clip/clip_sequence.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace vestra {

ClipSequence::ClipSequence(QStringList files, qint64 zone_offset_s)
    : files_(std::move(files))
    , zone_offset_s_(zone_offset_s)
{
    sizes_.reserve(std::size_t(files_.size()));
    for (const QString &file : files_)
        sizes_.push_back(QFileInfo(file).size());
}

qint64 ClipSequence::total_bytes() const
{
    return std::accumulate(sizes_.begin(), sizes_.end(), qint64(0));
}

void ClipSequence::seek(qsizetype file, std::optional<qint64> offset)
{
    // An index equal to the number of files is kept and means the end of the run.
    current_ = std::clamp<qsizetype>(file, 0, files_.size());
    bytes_before_ = std::accumulate(sizes_.begin(), sizes_.begin() + current_, qint64(0));
    open_ = false;
    if (current_ < files_.size() && !open_current(offset))
        next_file();
}

bool ClipSequence::open_current(std::optional<qint64> offset)
{
    // Recorded names carry the location and may be longer than a single
    // clip's, so only the file itself is checked.
    open_ = reader_.open_recorded(files_[current_], zone_offset_s_);
    if (open_ && offset)
        reader_.seek(*offset);
    return open_;
}

void ClipSequence::next_file()
{
    // The size counts even for a file that could not be opened, which keeps read_to in step with
    // total_bytes().
    bytes_before_ += sizes_[std::size_t(current_)];
    ++current_;
    open_ = false;
}

std::optional<SequencedPacket> ClipSequence::next()
{
    SequencedPacket read;
    if (!next_into(read))
        return std::nullopt;
    return read;
}

bool ClipSequence::next_into(SequencedPacket &read)
{
    while (current_ < files_.size()) {
        if (!open_ && !open_current(std::nullopt)) {
            next_file();
            continue;
        }
        // The end of a file and a damaged packet look the same here, so the rest of a damaged file
        // is skipped.
        if (!reader_.next_packet_into(read.packet)) {
            next_file();
            continue;
        }
        read.time_ms = reader_.time_ms(read.packet.header);
        read.file = current_;
        // With a first file of 1000 bytes, a 100-byte packet at offset 25 of the second gives
        // 1125.
        read.read_to = bytes_before_ + read.packet.offset + read.packet.bytes.size();
        return true;
    }
    return false;
}

} // namespace vestra
