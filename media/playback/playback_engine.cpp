/*
 * Turns elapsed wall time into a play position and feeds the sink the packets that position has
 * reached. An anchor pair, one media time and one wall time, defines the clock. Normal playback
 * goes through advance, while step_picture and seek move the position themselves. They share one
 * look-ahead packet, filled by peek and dropped whenever decoding restarts. Advancing, stepping,
 * seeking and rewinding need an open source.
 */
#include "media/playback/playback_engine.h"

#include "common/clock.h"

#include <algorithm>

namespace vestra {
namespace {

qint64 wall_ms()
{
    return clock().now().toMSecsSinceEpoch();
}

} // namespace

void PlaybackEngine::open(std::unique_ptr<PacketSource> source)
{
    source_ = std::move(source);
    pending_ = false;
    position_ms_ = source_ ? source_->start_ms() : 0;
}

void PlaybackEngine::close()
{
    source_.reset(); // releases the files
    pending_ = false;
    position_ms_ = 0;
}

void PlaybackEngine::set_speed(int speed, bool running)
{
    // The clock is anchored again before the speed changes, because media_now still has to count
    // the time so far at the old speed. step_picture moves the position without the clock, so the
    // later of the two is kept.
    if (running)
        start_clock(std::max(position_ms_, media_now()));
    speed_ = speed;
}

void PlaybackEngine::start_clock(qint64 media_ms)
{
    anchor_media_ms_ = media_ms;
    anchor_wall_ms_ = wall_ms();
}

qint64 PlaybackEngine::media_now() const
{
    const qint64 elapsed = wall_ms() - anchor_wall_ms_;
    if (speed_ > 0)
        return anchor_media_ms_ + elapsed * speed_;
    // At speed -4, 1000 ms of wall time move the clock by 250 ms.
    if (speed_ < 0)
        return anchor_media_ms_ + elapsed / -speed_;
    return anchor_media_ms_;
}

void PlaybackEngine::rewind()
{
    source_->rewind();
    restart(source_->start_ms());
    position_ms_ = source_->start_ms();
}

void PlaybackEngine::restart(qint64 time_ms)
{
    pending_ = false;
    sink_.restart_decoding();
    last_ms_ = time_ms;
    last_step_ms_ = 0;
}

void PlaybackEngine::hold()
{
    if (source_)
        position_ms_ = std::clamp(media_now(), source_->start_ms(), source_->end_ms());
}

bool PlaybackEngine::peek()
{
    if (!pending_)
        pending_ = source_->next(packet_);
    return pending_;
}

bool PlaybackEngine::advance()
{
    qint64 now = media_now();
    bool new_picture = false;
    while (peek()) {
        if (packet_.time_ms > now) {
            // With packets at 1000 and 1040 and the next at 60000 after a gap, the picture of 1040
            // stays until the clock reaches 1080, then the clock jumps to 60000.
            if (!packet_.after_gap || now < last_ms_ + last_step_ms_)
                break;
            // Nothing was recorded in between: the clock jumps to the next recording.
            start_clock(packet_.time_ms);
            now = packet_.time_ms;
        }
        pending_ = false;
        last_step_ms_ = std::max<qint64>(0, packet_.time_ms - last_ms_);
        last_ms_ = packet_.time_ms;
        new_picture |= sink_.decode(packet_, true);
    }
    // Pictures that were due together are all decoded; only the latest is shown.
    if (new_picture)
        sink_.present();
    position_ms_ = std::clamp(now, source_->start_ms(), source_->end_ms());
    return pending_;
}

bool PlaybackEngine::step_picture()
{
    while (peek()) {
        pending_ = false;
        position_ms_ = packet_.time_ms;
        if (sink_.decode(packet_, false)) {
            sink_.present();
            return true;
        }
    }
    return false;
}

bool PlaybackEngine::seek(qint64 time_ms)
{
    const qint64 target = std::clamp(time_ms, source_->start_ms(), source_->end_ms());
    // Asked before restart, so a refused seek leaves decoders, position and clock as they were.
    if (!source_->seek(target))
        return false;
    restart(target);
    bool new_picture = false;
    // Seeking to 2100 from a seek point at 2000 with packets 40 ms apart decodes 2000, 2040 and
    // 2080 without sound and shows only the last. The packet at 2120 stays pending for advance.
    while (peek() && packet_.time_ms <= target) {
        pending_ = false;
        new_picture |= sink_.decode(packet_, false);
    }
    if (new_picture)
        sink_.present();
    position_ms_ = target;
    start_clock(target);
    return true;
}

} // namespace vestra
