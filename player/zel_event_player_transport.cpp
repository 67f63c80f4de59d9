/*
 * Drives the playback control from the window's buttons and timers, and turns the control's
 * reports back into button states. play_stop and pause_resume keep playing_, paused_ and the
 * captions in step, and playback_status does so when the control reports a stop. Handlers holding
 * an OwnCall raise own_calls_; a stop reported while it is zero and the stall timer runs counts as
 * the end of what was playing, and the next stall_tick moves on to the following interval.
 * Geometry is held in twips in layout_ and converted to pixels on its way to the widgets.
 */
#include "player/zel_event_player.h"

#include "common/clock.h"
#include "common/paths.h"
#include "common/twips.h"
#include "common/ui/user_prompts.h"
#include "media/playback/playback_view.h"
#include "player/period_checks.h"
#include "player/record_texts.h"
#include "player/snapshot_names.h"

#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

// The transport buttons, the timers, export and snapshots, the control's
// events and the layout of the record player's window.
namespace vestra {
namespace {

const QString kNoFolder = u"請先選擇好您的儲存目錄"_s;
const QString kStopExport = u"停止"_s;
const QString kFolderTitle = u"選擇AVI輸出位置"_s;
constexpr quint32 desktop_colour = 0x80000001u; // the system desktop colour

// Takes the first six values as date and time; a shorter list leaves the remaining parts zero, and
// extra values are dropped.
TimeParts first_six(const QList<int> &time)
{
    TimeParts parts{};
    for (int i = 0; i < 6 && i < time.size(); ++i)
        parts[i] = time[i];
    return parts;
}

} // namespace

// A toggle on playing_, so a caller has to know that flag to get the action it wants: next_frame
// and stall_tick both rely on this. Both branches end with the stall check off, which also clears
// period_ended_, so a stop reported from inside StopPlayback is not taken later for the end of an
// interval.
void ZelEventPlayer::play_stop()
{
    if (playing_) {
        ctrl_.StopPlayback();
        playing_ = false;
        play_->setText(u"Play"_s);
        pause_->setText(u"Pause"_s);
        paused_ = false;
        pause_->setEnabled(false);
        next_frame_->setEnabled(false);
        snapshot_->setEnabled(false);
    } else {
        ctrl_.AutoRepeat(false);
        ctrl_.Playback();
        playing_ = true;
        pause_->setEnabled(true);
        next_frame_->setEnabled(false);
        play_->setText(u"Stop"_s);
        snapshot_->setEnabled(true);
    }
    enable_stall_check(false);
}

// The stall check runs after Resume and is off while paused, when a playback time that stands
// still is expected. With nothing playing, the call just puts the paused state and buttons back to
// rest.
void ZelEventPlayer::pause_resume()
{
    const OwnCall own(*this);
    if (!playing_) {
        paused_ = false;
        pause_->setEnabled(false);
        next_frame_->setEnabled(false);
        enable_stall_check(false);
    } else if (paused_) {
        ctrl_.Resume();
        paused_ = false;
        pause_->setText(u"Pause"_s);
        next_frame_->setEnabled(false);
        enable_stall_check(true);
    } else {
        ctrl_.Pause();
        paused_ = true;
        pause_->setText(u"Resume"_s);
        next_frame_->setEnabled(true);
        enable_stall_check(false);
    }
}

void ZelEventPlayer::next_frame()
{
    const OwnCall own(*this);
    enable_stall_check(false);
    // A failed step ends playback: playing_ is still true after Pause, so the toggle takes its
    // stop branch.
    if (ctrl_.NextFrame() != playback_result::ok)
        play_stop();
}

void ZelEventPlayer::speed_changed(int position)
{
    const OwnCall own(*this);
    ctrl_.PlaybackSpeed(speed_value(position));
}

// Both directions drop a pending period_ended_. Switching on also resets stall_, so the first tick
// does not compare against readings taken before the pause or the previous start.
void ZelEventPlayer::enable_stall_check(bool on)
{
    period_ended_ = false;
    if (on) {
        stall_.reset();
        stall_timer_.start();
    } else {
        stall_timer_.stop();
    }
}

// Ticks one to six put the playing state back, so a stop reported between two of them is
// overridden by the next; the seventh clears the counter and stops the timer. At 100 ms a tick
// that makes about 700 ms.
void ZelEventPlayer::settle_tick()
{
    if (reset_ticks_ < settle_ticks) {
        ++reset_ticks_;
        ctrl_.AutoRepeat(false);
        playing_ = true;
        pause_->setEnabled(true);
        next_frame_->setEnabled(false);
        play_->setText(u"Stop"_s);
    } else {
        reset_ticks_ = 0;
        settle_timer_.stop();
    }
}

// Moves to the next interval when stall_ says so, wrapping from the last row to the first: with 4
// rows, row 3 gives 4 and becomes 0. After an end reported by the control playing_ is already
// false, so play_stop starts playback again before the new interval is selected.
void ZelEventPlayer::stall_tick()
{
    if (!params_loaded_)
        return;
    const OwnCall own(*this);
    // Read and cleared in one step, so one end is acted on once; the local copy is needed because
    // play_stop resets the member.
    const bool ended = std::exchange(period_ended_, false);
    if (!stall_.tick(ctrl_.CurrentTimeSec(), ctrl_.playback_speed(),
                     current_time().toMSecsSinceEpoch(), ended))
        return;
    const int count = intervals_->count();
    if (count == 0)
        return;
    int next = intervals_->currentRow() + 1;
    if (next >= count)
        next = 0;
    // The control stopped at the end of the interval: play on with the next.
    if (ended && !playing_)
        play_stop();
    select_interval(next);
    ctrl_.CurrentEvent(next);
}

void ZelEventPlayer::choose_folder()
{
    const QString folder = browse_for_folder_(this, kFolderTitle);
    // An empty answer keeps the folder chosen before. Callers test folder_ again afterwards to
    // find out whether there is one now.
    if (!folder.isEmpty())
        folder_->setText(to_native(folder));
}

void ZelEventPlayer::export_avi()
{
    const OwnCall own(*this);
    if (folder_->text().isEmpty())
        choose_folder();
    // The caption is the state of this button: anything other than export_caption means a
    // conversion was started, and the click stops it. Code that changes the caption elsewhere
    // changes what the next click does.
    if (export_->text() != export_caption) {
        progress_timer_.stop();
        ctrl_.StopAVIConversion();
        export_->setText(export_caption);
        return;
    }
    // Without a folder the file would land in the root folder.
    if (folder_->text().isEmpty()) {
        message(kNoFolder);
        return;
    }
    const int result = ctrl_.StartAVIConversion();
    if (result != playback_result::ok) {
        message(avi_notify_text(eConversionFailed, result, 0));
        return;
    }
    export_->setText(kStopExport);
    progress_timer_.start();
}

// Per mille is cut down to whole percent: 437 / 10 shows as 43%. Once the conversion is over this
// just stops the timer, leaving the caption to avi_notify.
void ZelEventPlayer::progress_tick()
{
    if (!ctrl_.converting()) {
        progress_timer_.stop();
        return;
    }
    export_->setText(kStopExport + u' ' + QString::number(ctrl_.avi_progress_per_mille() / 10)
                     + u'%');
}

void ZelEventPlayer::save_snapshot()
{
    const OwnCall own(*this);
    if (folder_->text().isEmpty())
        choose_folder();
    if (folder_->text().isEmpty()) {
        message(kNoFolder);
        return;
    }
    // Numbers already used in the folder are passed over, so earlier
    // snapshots are kept.
    const QString path = next_snapshot_path(from_native(folder_->text()), snapshot_counter_);
    const int result = ctrl_.SaveSnapshot(ePicFmtJpeg, path);
    if (result != playback_result::ok)
        message(u"失敗: "_s + QString::number(result));
}

void ZelEventPlayer::playback_status(int code, qint64, qint64 second)
{
    // A drag on the media map changed the play method, or the period.
    if (code == ePlaybackMethodChanged) {
        // The control counts methods from 1 and the window from 0, so a reported 2 selects 1, the
        // period.
        select_play_method(int(second) - 1);
        ShowRange();
        return;
    }
    if (code == eLimitedPeriodChanged) {
        FillTimeIntervals();
        ShowRange();
        return;
    }
    if (code != eStopPlay)
        return;
    // Has to be tested before playing_ is cleared below. The stall timer is left running, so its
    // next tick finds the flag and goes on to the next interval.
    if (own_calls_ == 0 && playing_ && stall_timer_.isActive())
        period_ended_ = true;
    playing_ = false;
    play_->setText(u"Play"_s);
    pause_->setEnabled(false);
    pause_->setText(u"Pause"_s);
    paused_ = false;
}

void ZelEventPlayer::notify_time(int code, const QList<int> &time)
{
    if (code == eNoMatchAtTime || code == eNoMatchAtTimePeriod)
        message(no_recording_text(time));
}

void ZelEventPlayer::avi_notify(int code, qint64 first, qint64 second)
{
    progress_timer_.stop();
    export_->setText(export_caption);
    message(avi_notify_text(code, first, second));
}

// Answers the control's request by handing the path back through AVIFileName. The name comes from
// the start time alone, and the folder is read now, not when the export began.
void ZelEventPlayer::request_avi_file_name(const QList<int> &start, const QList<int> &)
{
    const QString name = file_stamp(first_six(start)) + u".avi"_s;
    ctrl_.AVIFileName(from_native(join_path(folder_->text(), name)));
}

// A minimised window keeps its last layout, so restoring it does not start from a tiny size.
void ZelEventPlayer::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (!isMinimized())
        lay_out();
    place_slider();
}

void ZelEventPlayer::lay_out()
{
    const QSize outer = frameGeometry().size();
    const PlayerResize step = resize_layout(
        layout_, QSize(pixels_to_twips(outer.width()), pixels_to_twips(outer.height())), minimum_);
    layout_ = step.layout;
    apply_layout(layout_);
    // With an outer size of 816 x 639 and an inner one of 800 x 600 the frame is 16 x 39, so a
    // wanted outer width of 1000 pixels becomes resize(984). A dimension without a value keeps its
    // current size. The resize brings another resizeEvent, which lays out again at the corrected
    // size.
    if (step.height || step.width) {
        // The sizes are the outer ones; resize() sets the inner size.
        const QSize frame = outer - size();
        resize(step.width ? twips_to_pixels(*step.width) - frame.width() : width(),
               step.height ? twips_to_pixels(*step.height) - frame.height() : height());
    }
}

void ZelEventPlayer::place_slider()
{
    ctrl_.SliderVisible(true);
    ctrl_.SetSliderParam(centralWidget(), twips_to_pixels(layout_.slider.left()),
                         twips_to_pixels(layout_.slider.top()),
                         twips_to_pixels(layout_.slider.width()));
    ctrl_.SliderBackColor(desktop_colour);
}

void ZelEventPlayer::apply_layout(const PlayerLayout &layout)
{
    intervals_->setGeometry(twips_rect(layout.list));
    panel_->setGeometry(twips_rect(layout.panel));
    view_->setGeometry(twips_rect(layout.player));
    shape_->setGeometry(twips_rect(layout.shape));
    slider_->setGeometry(twips_rect(layout.slider));
    map_->setGeometry(twips_rect(layout.map));
}

} // namespace vestra
