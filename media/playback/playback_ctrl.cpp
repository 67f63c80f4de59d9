#include "media/playback/playback_ctrl.h"

#include "common/atomic_save.h"
#include "common/clock.h"
#include "media/decode/audio_decoder.h"
#include "media/export/avi_export.h"
#include "media/playback/period_source.h"

#include <QBuffer>

#include <algorithm>

namespace vestra {
namespace {

bool valid_speed(int speed)
{
    return (speed >= 0 && speed <= 16) || (speed <= -2 && speed >= -16);
}

qint64 wall_ms()
{
    return clock().now().toMSecsSinceEpoch();
}

} // namespace

PlaybackCtrl::PlaybackCtrl(std::unique_ptr<AudioOutput> audio, QObject *parent)
    : QObject(parent)
    , audio_(audio ? std::move(audio) : std::make_unique<SystemAudioOutput>())
    , zone_offset_s_(local_standard_offset_s())
{
    timer_.setInterval(tick_interval_ms);
    connect(&timer_, &QTimer::timeout, this, &PlaybackCtrl::tick);
    map_timer_.setInterval(0);
    connect(&map_timer_, &QTimer::timeout, this, &PlaybackCtrl::map_scan_step);
}

PlaybackCtrl::~PlaybackCtrl() = default;

int PlaybackCtrl::PlayFileName(const QString &path)
{
    halt();
    close_media();
    file_name_ = path;
    status_text_.clear();
    if (in_request_)
        opened_in_request_ = !path.isEmpty();
    if (path.isEmpty()) {
        emit picture_changed();
        return playback_result::ok;
    }
    QString error;
    source_ = ClipSource::open(path, zone_offset_s_, &error);
    if (!source_) {
        status_text_ = error;
        emit picture_changed();
        emit OnPlaybackStatus(eOpenFailed, playback_result::open_failed, 0);
        return playback_result::open_failed;
    }
    rewind();
    emit picture_changed();
    return playback_result::ok;
}

void PlaybackCtrl::close_media()
{
    source_.reset(); // closes the file
    video_.close();
    sound_.reset();
    pending_ = false;
    picture_ = QImage();
    position_ms_ = picture_time_ms_ = 0;
    invalidate_map();
}

void PlaybackCtrl::rewind()
{
    source_->rewind();
    pending_ = false;
    video_.restart();
    position_ms_ = source_->start_ms();
}

bool PlaybackCtrl::open_period()
{
    if (!source_ && browser_.segment_chosen()) {
        const Period period = browser_.limited();
        source_ = PeriodSource::open(browser_.limited_files(), qint64(period.start) * 1000,
                                     qint64(period.end) * 1000 + 999, zone_offset_s_);
    }
    return source_ != nullptr;
}

int PlaybackCtrl::Playback()
{
    if (!open_period() && browser_.segment_chosen())
        return browse_result::nothing_recorded;
    if (!source_)
        return playback_result::nothing_open;
    rewind();
    start_clock(source_->start_ms());
    paused_ = false;
    if (!playing_) {
        playing_ = true;
        emit OnPlaybackStatus(eStartPlay, 0, 0);
    }
    timer_.start(speed_ == eFreeGo ? 0 : tick_interval_ms);
    return playback_result::ok;
}

int PlaybackCtrl::SetDatabasePath(const QString &path)
{
    StopPlayback();
    close_media();
    file_name_.clear();
    return browser_.open_database(path);
}

int PlaybackCtrl::SetLocation(const QString &name)
{
    StopPlayback();
    close_media();
    file_name_.clear();
    return browser_.open_location(name);
}

int PlaybackCtrl::CurrentSegment(int position)
{
    const int result = browser_.choose_segment(position);
    if (result == browse_result::ok)
        replace_with_period();
    return result;
}

int PlaybackCtrl::SetPlaybackMethod(int method, bool test)
{
    if (!browser_.segment_chosen())
        return browse_result::nothing_chosen;
    if (method != eFullRange && method != eSelectedPeriod && method != eMatchedEvents)
        return playback_result::bad_value;
    if (method == eFullRange) {
        if (!test) {
            method_ = method;
            browser_.choose_segment(browser_.segment());
            replace_with_period();
        }
        return playback_result::ok;
    }
    QList<IntervalRow> intervals;
    QList<EventRow> events;
    bool found = browser_.intervals(intervals) == browse_result::ok;
    if (found && method == eMatchedEvents)
        found = GetMatchedEventList(events) == browse_result::ok;
    if (!found) {
        if (!test)
            notify_no_match(browser_.limited());
        return playback_result::nothing_matched;
    }
    if (!test)
        method_ = method;
    return playback_result::ok;
}

void PlaybackCtrl::notify_no_match(const Period &period)
{
    const TimeParts start = time_parts(period.start);
    const TimeParts end = time_parts(period.end);
    QList<int> time(start.begin(), start.end());
    time.append(QList<int>(end.begin(), end.end()));
    emit OnNotifyTime(eNoMatchAtTimePeriod, time);
}

int PlaybackCtrl::GetMatchedEventList(QList<EventRow> &rows)
{
    QList<IntervalRow> intervals;
    const int result = browser_.intervals(intervals);
    if (result != browse_result::ok)
        return result;
    const Period period = browser_.limited();
    QList<const FileEvents *> files;
    for (const QString &path : browser_.limited_files())
        files.append(&file_events_.events(path, period.start, period.end, zone_offset_s_));
    events_ = join_file_events(files, intervals);
    rows = events_;
    return events_.isEmpty() ? browse_result::nothing_recorded : browse_result::ok;
}

int PlaybackCtrl::CurrentEvent(int position)
{
    QList<IntervalRow> intervals;
    if (method_ != eMatchedEvents) {
        const int result = browser_.intervals(intervals);
        if (result != browse_result::ok)
            return result;
    } else {
        for (const EventRow &event : std::as_const(events_))
            intervals.append(event.interval);
    }
    if (position < 0 || position >= intervals.size())
        return playback_result::bad_value;
    const auto start = local_seconds(intervals[position].period.start);
    if (!start || !open_period())
        return browse_result::nothing_recorded;
    return seek_to_ms(qint64(*start) * 1000);
}

int PlaybackCtrl::SetLimitedPeriod(const PeriodParts &period)
{
    const int result = browser_.set_limited_period(period);
    if (result == browse_result::ok)
        replace_with_period();
    return result;
}

void PlaybackCtrl::replace_with_period()
{
    const bool was_playing = playing_;
    halt();
    close_media();
    file_name_.clear();
    if (was_playing && Playback() != playback_result::ok)
        emit OnPlaybackStatus(eStopPlay, 0, 0);
}

int PlaybackCtrl::CloseLocation()
{
    StopPlayback();
    close_media();
    browser_.close_location();
    method_ = eFullRange;
    events_.clear();
    return browse_result::ok;
}

int PlaybackCtrl::CloseDatabase()
{
    StopPlayback();
    close_media();
    browser_.close_database();
    method_ = eFullRange;
    events_.clear();
    return browse_result::ok;
}

int PlaybackCtrl::StopPlayback()
{
    if (playing_) {
        halt();
        emit OnPlaybackStatus(eStopPlay, 0, 0);
    }
    return playback_result::ok;
}

int PlaybackCtrl::Pause()
{
    if (!playing_ || paused_)
        return playback_result::wrong_state;
    if (source_)
        position_ms_ = std::clamp(media_now(), source_->start_ms(), source_->end_ms());
    paused_ = true;
    timer_.stop();
    audio_->stop();
    return playback_result::ok;
}

int PlaybackCtrl::Resume()
{
    if (!paused_)
        return playback_result::wrong_state;
    paused_ = false;
    start_clock(position_ms_);
    timer_.start(speed_ == eFreeGo ? 0 : tick_interval_ms);
    return playback_result::ok;
}

int PlaybackCtrl::NextFrame()
{
    if (!paused_ || !source_)
        return playback_result::wrong_state;
    return show_next_picture() ? playback_result::ok : playback_result::no_next_frame;
}

int PlaybackCtrl::SaveSnapshot(int format, const QString &path)
{
    if (format != ePicFmtJpeg)
        return playback_result::bad_value;
    if (picture_.isNull() || !video_.has_picture())
        return playback_result::no_picture;
    const QImage picture = video_.snapshot();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "JPEG", 90) || !save_atomically(path, jpeg))
        return playback_result::write_failed;
    return playback_result::ok;
}

void PlaybackCtrl::halt()
{
    playing_ = false;
    paused_ = false;
    timer_.stop();
    audio_->stop();
}

int PlaybackCtrl::SetEndOfInterval(bool armed)
{
    end_armed_ = armed;
    if (in_request_)
        armed_in_request_ = armed;
    return playback_result::ok;
}

int PlaybackCtrl::PlaybackSpeed(int speed)
{
    if (!valid_speed(speed))
        return playback_result::bad_value;
    if (playing_ && !paused_) {
        start_clock(std::max(position_ms_, media_now()));
        timer_.setInterval(speed == eFreeGo ? 0 : tick_interval_ms);
    }
    if (speed != eNormal)
        audio_->stop();
    speed_ = speed;
    return playback_result::ok;
}

qint64 PlaybackCtrl::start_ms() const
{
    return source_ ? source_->start_ms() : 0;
}

qint64 PlaybackCtrl::end_ms() const
{
    return source_ ? source_->end_ms() : 0;
}

void PlaybackCtrl::start_clock(qint64 media_ms)
{
    anchor_media_ms_ = media_ms;
    anchor_wall_ms_ = wall_ms();
}

qint64 PlaybackCtrl::media_now() const
{
    const qint64 elapsed = wall_ms() - anchor_wall_ms_;
    if (speed_ > 0)
        return anchor_media_ms_ + elapsed * speed_;
    if (speed_ < 0)
        return anchor_media_ms_ + elapsed / -speed_;
    return anchor_media_ms_;
}

bool PlaybackCtrl::decode(const TimedPacket &packet, bool sound)
{
    const PacketHeader &header = packet.packet.header;
    if (header.stream == StreamKind::video) {
        if (video_.decode(header, packet.packet.payload()) == 0)
            return false;
        picture_time_ms_ = packet.time_ms;
        return true;
    }
    if (sound && speed_ == eNormal) {
        if (!sound_ || header.codec != sound_tag_) {
            sound_ = std::make_unique<AudioDecoder>(header.codec);
            sound_tag_ = header.codec;
        }
        audio_->play(sound_->decode(header, packet.packet.payload()), sound_->rate(),
                     sound_->channels());
    }
    return false;
}

void PlaybackCtrl::present()
{
    if (!video_.has_picture())
        return;
    video_.present(view_size_, picture_);
    ++pictures_shown_;
    emit picture_changed();
}

void PlaybackCtrl::set_view_size(QSize size)
{
    view_size_ = size;
    if (video_.has_picture()) {
        video_.present(view_size_, picture_);
        emit picture_changed();
    }
}

void PlaybackCtrl::tick()
{
    if (!playing_ || paused_ || !source_)
        return;
    if (speed_ == eFreeGo) {
        step_free_go();
        return;
    }
    const qint64 now = media_now();
    bool new_picture = false;
    for (;;) {
        if (!pending_)
            pending_ = source_->next(packet_);
        if (!pending_)
            break;
        if (packet_.time_ms > now)
            break;
        pending_ = false;
        new_picture |= decode(packet_, true);
    }
    // Pictures that were due together are all decoded; only the latest is shown.
    if (new_picture)
        present();
    position_ms_ = std::clamp(now, source_->start_ms(), source_->end_ms());
    if (!pending_)
        reach_end();
}

bool PlaybackCtrl::show_next_picture()
{
    for (;;) {
        if (!pending_)
            pending_ = source_->next(packet_);
        if (!pending_)
            return false;
        pending_ = false;
        position_ms_ = packet_.time_ms;
        if (decode(packet_, false)) {
            present();
            return true;
        }
    }
}

void PlaybackCtrl::step_free_go()
{
    if (!show_next_picture())
        reach_end();
}

int PlaybackCtrl::seek_to_ms(qint64 time_ms)
{
    if (!source_)
        return playback_result::nothing_open;
    const qint64 target = std::clamp(time_ms, source_->start_ms(), source_->end_ms());
    source_->seek(target);
    pending_ = false;
    video_.restart();
    audio_->stop();
    bool new_picture = false;
    while ((pending_ = source_->next(packet_)) && packet_.time_ms <= target) {
        pending_ = false;
        new_picture |= decode(packet_, false);
    }
    if (new_picture)
        present();
    position_ms_ = target;
    start_clock(target);
    return playback_result::ok;
}

void PlaybackCtrl::reach_end()
{
    if (auto_repeat_) {
        rewind();
        start_clock(source_->start_ms());
        return;
    }
    if (end_armed_) {
        end_armed_ = false;
        in_request_ = true;
        opened_in_request_ = armed_in_request_ = false;
        emit OnRequestNextPlayFileName();
        in_request_ = false;
        if (opened_in_request_ && armed_in_request_ && source_) {
            if (!playing_)
                Playback();
            return;
        }
    }
    StopPlayback();
}

} // namespace vestra
