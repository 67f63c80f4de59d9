/*
 * Plays a single recorded file or the period chosen in browser_, and reports state changes by
 * signals. PlayFileName opens a file at once, while a period is opened by open_period only when
 * Playback or CurrentEvent first needs it. During playback timer_ drives tick, which moves engine_
 * on and hands over to reach_end when nothing more comes; decode turns packets into pictures or
 * sound, and present shows the pictures. playing_ stays true through a pause, with paused_ set
 * beside it, and halt clears both without a signal. What is open must be closed before browser_
 * can supply another period, because open_period leaves open media alone.
 */
#include "media/playback/playback_ctrl.h"

#include "common/atomic_save.h"
#include "media/decode/audio_decoder.h"
#include "media/export/avi_export.h"
#include "media/playback/event_loop_wait.h"
#include "media/playback/period_source.h"

#include <QBuffer>

#include <algorithm>

namespace vestra {
namespace {

// Accepts 0 to 16 and -16 to -2, so -1 is refused just as 17 is.
bool valid_speed(int speed)
{
    return (speed >= 0 && speed <= 16) || (speed <= -2 && speed >= -16);
}

} // namespace

PlaybackCtrl::PlaybackCtrl(std::unique_ptr<AudioOutput> audio, QObject *parent)
    : QObject(parent)
    , audio_(audio ? std::move(audio) : std::make_unique<SystemAudioOutput>())
    , zone_offset_s_(local_standard_offset_s())
{
    timer_.setInterval(tick_interval_ms);
    connect(&timer_, &QTimer::timeout, this, &PlaybackCtrl::tick);
    // With interval 0 and single shot, starts made within one turn of the event loop end in a
    // single map scan.
    map_timer_.setInterval(0);
    map_timer_.setSingleShot(true);
    connect(&map_timer_, &QTimer::timeout, this, &PlaybackCtrl::start_map_scan);
}

PlaybackCtrl::~PlaybackCtrl() = default;

int PlaybackCtrl::PlayFileName(const QString &path)
{
    // halt emits nothing, so changing files sends no eStopPlay; a later Playback reports
    // eStartPlay again because playing_ is now false.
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
    // The callback is queued, so seek_points_found runs from this object's event loop and not in
    // the middle of open.
    engine_.open(ClipSource::open(path, zone_offset_s_, &error, [this] {
        QMetaObject::invokeMethod(this, &PlaybackCtrl::seek_points_found, Qt::QueuedConnection);
    }));
    if (!engine_.is_open()) {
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
    engine_.close();
    video_.close();
    sound_.reset();
    picture_ = QImage();
    picture_time_ms_ = 0;
    // A seek still waiting for the old file's seek points must not be carried out in the next one.
    waiting_seek_ms_.reset();
    invalidate_map();
}

void PlaybackCtrl::rewind()
{
    engine_.rewind();
}

void PlaybackCtrl::restart_decoding()
{
    video_.restart();
}

bool PlaybackCtrl::open_period()
{
    // Media already open wins over the chosen segment, so callers that want a new period call
    // close_media first.
    if (!engine_.is_open() && browser_.segment_chosen()) {
        // Only the index is read here; the files open as playback reaches them.
        const Period period = browser_.limited();
        // The period's end second counts in full: seconds 10 to 12 become 10000 to 12999 ms. With
        // no entries PeriodSource::open gives null, which is why the result is judged by is_open
        // afterwards.
        engine_.open(PeriodSource::open(*browser_.location(), browser_.limited_entries(),
                                        qint64(period.start) * 1000,
                                        qint64(period.end) * 1000 + 999, zone_offset_s_));
    }
    return engine_.is_open();
}

int PlaybackCtrl::Playback()
{
    // A chosen segment without files is told apart from having neither a file nor a segment.
    if (!open_period() && browser_.segment_chosen())
        return browse_result::nothing_recorded;
    if (!engine_.is_open())
        return playback_result::nothing_open;
    rewind();
    engine_.start_clock(engine_.start_ms());
    paused_ = false;
    // Calling this while playing or paused starts over from the beginning without a second
    // eStartPlay.
    if (!playing_) {
        playing_ = true;
        emit OnPlaybackStatus(eStartPlay, 0, 0);
    }
    // Interval 0 lets free running show pictures as fast as the event loop turns.
    timer_.start(engine_.speed() == eFreeGo ? 0 : tick_interval_ms);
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
    // A refused position leaves the current playback running.
    const int result = browser_.choose_segment(position);
    if (result == browse_result::ok)
        replace_with_period();
    return result;
}

// With test set the method is only tried: method_ stays, nothing is reopened and no mismatch is
// notified. The two narrower methods need at least one interval in the limited period, and
// eMatchedEvents also needs a matching event.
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

// The list holds the parts of the start followed by those of the end.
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
    // The index walk that lists the files and the reading of their packet
    // headers run off the window's thread; what the map's scan read already
    // is not read again.
    QStringList paths;
    // The worker gets its own copy of browser_, as events handled meanwhile may change the member.
    run_while_events_turn([&paths, browser = browser_] { paths = browser.limited_files(); });
    const QStringList unread = file_events_.unread(paths, period.start, period.end, zone_offset_s_);
    // Sized beforehand, so the worker only fills existing slots.
    std::vector<FileEvents> read(std::size_t(unread.size()));
    run_while_events_turn([&unread, &read, period, zone = zone_offset_s_] {
        for (qsizetype n = 0; n < unread.size(); ++n)
            read[std::size_t(n)] = read_file_events(unread[n], period.start, period.end, zone);
    });
    // The location or period may have changed while the window was served.
    if (!browser_.segment_chosen() || browser_.limited() != period)
        return browse_result::nothing_chosen;
    // Results enter the cache only here, after the worker has finished, so file_events_ is not
    // written while it runs.
    for (qsizetype n = 0; n < unread.size(); ++n)
        file_events_.keep(unread[n], period.start, period.end, zone_offset_s_,
                          std::move(read[std::size_t(n)]));
    QList<const FileEvents *> files;
    for (const QString &path : paths)
        files.append(&file_events_.events(path, period.start, period.end, zone_offset_s_));
    events_ = join_file_events(files, intervals);
    // Kept because CurrentEvent takes positions in this list when the method is eMatchedEvents.
    rows = events_;
    return events_.isEmpty() ? browse_result::nothing_recorded : browse_result::ok;
}

// The position counts in the list the method goes by: the matched events for eMatchedEvents,
// otherwise the browser's intervals. It only seeks, leaving playing_ and paused_ as they were.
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
    // Read before halt clears it. A running playback goes on in the new period, and eStopPlay is
    // sent only if that fails.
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
    // True for a paused player too, so stopping from a pause is also reported.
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
    engine_.hold();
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
    // The clock starts anew from the position held, so the time spent paused is not caught up.
    engine_.start_clock(engine_.position_ms());
    // The speed may have changed during the pause, when PlaybackSpeed leaves the timer alone.
    timer_.start(engine_.speed() == eFreeGo ? 0 : tick_interval_ms);
    return playback_result::ok;
}

int PlaybackCtrl::NextFrame()
{
    if (!paused_ || !engine_.is_open())
        return playback_result::wrong_state;
    return engine_.step_picture() ? playback_result::ok : playback_result::no_next_frame;
}

int PlaybackCtrl::SaveSnapshot(int format, const QString &path)
{
    if (format != ePicFmtJpeg)
        return playback_result::bad_value;
    if (picture_.isNull() || !video_.has_picture())
        return playback_result::no_picture;
    // Taken from the decoder, since picture_ was made for the view's size.
    const QImage picture = video_.snapshot();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The JPEG is complete in memory before the path is touched, so a failed encoding writes
    // nothing.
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
    const bool running = playing_ && !paused_;
    if (running)
        timer_.setInterval(speed == eFreeGo ? 0 : tick_interval_ms);
    // decode plays sound at normal speed only; what is already queued has to stop as well.
    if (speed != eNormal)
        audio_->stop();
    engine_.set_speed(speed, running);
    return playback_result::ok;
}

// True only when a video packet produced a picture; sound packets give false even when played.
bool PlaybackCtrl::decode(const TimedPacket &packet, bool sound)
{
    const PacketHeader &header = packet.packet.header;
    if (header.stream == StreamKind::video) {
        if (video_.decode(header, packet.packet.payload()) == 0)
            return false;
        picture_time_ms_ = packet.time_ms;
        return true;
    }
    if (sound && engine_.speed() == eNormal) {
        // A decoder serves one codec, so a change of codec within the stream brings a new one.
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

// Redraws the current picture at the new size, even when paused, without counting it in
// pictures_shown_.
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
    if (!playing_ || paused_ || !engine_.is_open())
        return;
    // Free running takes one picture per tick; other speeds let the engine advance by its clock.
    const bool more = engine_.speed() == eFreeGo ? engine_.step_picture() : engine_.advance();
    if (!more)
        reach_end();
}

int PlaybackCtrl::seek_to_ms(qint64 time_ms)
{
    if (!engine_.is_open())
        return playback_result::nothing_open;
    audio_->stop();
    waiting_seek_ms_.reset();
    // A refused seek is remembered and tried again by seek_points_found; the caller gets ok either
    // way.
    if (!engine_.seek(time_ms))
        waiting_seek_ms_ = time_ms;
    return playback_result::ok;
}

void PlaybackCtrl::seek_points_found()
{
    if (waiting_seek_ms_ && engine_.is_open() && engine_.seek(*waiting_seek_ms_))
        waiting_seek_ms_.reset();
}

void PlaybackCtrl::reach_end()
{
    // Repeating comes before asking for a next file, so an armed end stays armed.
    if (auto_repeat_) {
        rewind();
        engine_.start_clock(engine_.start_ms());
        return;
    }
    if (end_armed_) {
        end_armed_ = false;
        in_request_ = true;
        // Cleared before the signal, because PlayFileName and SetEndOfInterval set them when a
        // directly connected handler calls them. Playback goes on only if the handler both opened
        // a file and armed the end again.
        opened_in_request_ = armed_in_request_ = false;
        emit OnRequestNextPlayFileName();
        in_request_ = false;
        if (opened_in_request_ && armed_in_request_ && engine_.is_open()) {
            // PlayFileName has halted playback, so it is started here unless the handler did so
            // itself.
            if (!playing_)
                Playback();
            return;
        }
    }
    StopPlayback();
}

} // namespace vestra
