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
    bytes_before_ += sizes_[std::size_t(current_)];
    ++current_;
    open_ = false;
}

std::optional<SequencedPacket> ClipSequence::next()
{
    while (current_ < files_.size()) {
        if (!open_ && !open_current(std::nullopt)) {
            next_file();
            continue;
        }
        std::optional<ClipPacket> read = reader_.next_packet();
        if (!read) {
            next_file();
            continue;
        }
        const qint64 time_ms = reader_.time_ms(read->header);
        const qint64 read_to = bytes_before_ + read->offset + read->bytes.size();
        return SequencedPacket{std::move(*read), time_ms, current_, read_to};
    }
    return std::nullopt;
}

} // namespace vestra
