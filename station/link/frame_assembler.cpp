/*
 * Buffers received bytes and hands out frames that pass the length and XOR tests. feed only
 * appends; next_frame moves start_ to a candidate, then takes it, skips it or waits for its tail.
 * It compacts before returning, so start_ is 0 between calls. One call yields at most one frame,
 * so emptying the buffer takes repeated calls.
 */
#include "station/link/frame_assembler.h"

#include "common/clock.h"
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
    waiting_since_ms_.reset();
}

bool FrameAssembler::valid_frame_at(qsizetype pos) const
{
    if (buffer_.size() - pos < 2 || buffer_[pos] != kStart)
        return false;
    const qsizetype n = static_cast<std::uint8_t>(buffer_[pos + 1]) + 2;
    return n >= kMinFrameSize && pos + n <= buffer_.size() && frame_valid(buffer_.mid(pos, n));
}

bool FrameAssembler::tail_overdue()
{
    const qint64 now = current_time().toMSecsSinceEpoch();
    // A clock set back starts the wait again rather than cutting the frame.
    if (!waiting_since_ms_ || now < *waiting_since_ms_) {
        // The wait counts from the first look at the incomplete frame, not from the arrival of its
        // bytes.
        waiting_since_ms_ = now;
        return false;
    }
    return now - *waiting_since_ms_ >= kTailWaitMs;
}

std::optional<QByteArray> FrameAssembler::next_frame()
{
    std::optional<QByteArray> frame;
    while (!frame) {
        const qsizetype from = start_;
        start_ = buffer_.indexOf(kStart, start_);
        if (start_ < 0) {
            // No start byte is left, so everything buffered is marked for compact to drop.
            start_ = buffer_.size();
            break;
        }
        // Garbage was skipped, so the old wait belonged to another position.
        if (start_ != from)
            waiting_since_ms_.reset();
        // Without a length byte yet, the minimum size is assumed, which sends a lone start byte
        // into the tail wait.
        const qsizetype n = buffer_.size() - start_ < 2
                                ? kMinFrameSize
                                : static_cast<std::uint8_t>(buffer_[start_ + 1]) + 2;
        if (n < kMinFrameSize) {
            ++start_;
            waiting_since_ms_.reset();
            continue;
        }
        if (buffer_.size() - start_ < n) {
            if (!tail_overdue())
                break;
            ++start_;
            waiting_since_ms_.reset();
            continue;
        }
        waiting_since_ms_.reset();
        if (!valid_frame_at(start_)) {
            // Only one byte is skipped, because a real frame may begin inside the rejected one.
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
