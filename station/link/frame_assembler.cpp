#include "station/link/frame_assembler.h"

#include "station/link/frame.h"

namespace vestra {
namespace {

constexpr char kStart = static_cast<char>(kFrameStart);

} // namespace

void FrameAssembler::feed(const QByteArray &bytes)
{
    buffer_.append(bytes);
}

void FrameAssembler::clear()
{
    buffer_.clear();
    start_ = 0;
}

bool FrameAssembler::valid_frame_at(qsizetype pos) const
{
    if (buffer_.size() - pos < 2 || buffer_[pos] != kStart)
        return false;
    const qsizetype n = static_cast<std::uint8_t>(buffer_[pos + 1]) + 2;
    return n >= kMinFrameSize && pos + n <= buffer_.size() && frame_valid(buffer_.mid(pos, n));
}

bool FrameAssembler::valid_frame_after(qsizetype pos, qsizetype &found) const
{
    for (qsizetype i = buffer_.indexOf(kStart, pos + 1); i >= 0;
         i = buffer_.indexOf(kStart, i + 1)) {
        if (valid_frame_at(i)) {
            found = i;
            return true;
        }
    }
    return false;
}

std::optional<QByteArray> FrameAssembler::next_frame()
{
    std::optional<QByteArray> frame;
    while (!frame) {
        start_ = buffer_.indexOf(kStart, start_);
        if (start_ < 0) {
            start_ = buffer_.size();
            break;
        }
        if (buffer_.size() - start_ < 2)
            break;
        const qsizetype n = static_cast<std::uint8_t>(buffer_[start_ + 1]) + 2;
        if (n < kMinFrameSize) {
            ++start_;
            continue;
        }
        if (buffer_.size() - start_ < n) {
            qsizetype later = 0;
            if (!valid_frame_after(start_, later))
                break;
            start_ = later;
            continue;
        }
        if (!valid_frame_at(start_)) {
            ++start_;
            continue;
        }
        frame = buffer_.mid(start_, n);
        start_ += n;
    }
    compact();
    return frame;
}

void FrameAssembler::compact()
{
    buffer_.remove(0, start_);
    start_ = 0;
}

} // namespace vestra
