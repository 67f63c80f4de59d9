/*
 * Opens a door's parameter file, works down from it to a list of recorded intervals and plays the
 * picked one through the control ctrl_. restart() closes what was open, and SetMode() opens the
 * database, its first location and that location's first segment, then fills the interval list and
 * selects its last row. Each step asks ctrl_ for data that depends on the step before, so their
 * order matters. A change of the current row reaches pick_interval() by signal. The play method,
 * the current segment and period_ok_ are state these steps share.
 */
#include "player/zel_event_player.h"

#include "common/clock.h"
#include "common/paths.h"
#include "common/twips.h"
#include "common/ui/controls.h"
#include "common/ui/user_prompts.h"
#include "doorparams/para_file.h"
#include "media/playback/playback_view.h"
#include "player/dialog.h"
#include "player/period_checks.h"
#include "player/record_texts.h"
#include "player/start_position.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Shared by the failures of the database, location, interval, event and range steps.
const QString kNoRecording = u"無錄影檔案"_s;

// Wide enough for the design layout, whose rightmost element ends at 4920 + 7605 = 12525.
constexpr int design_width = 12540; // twips, client area
constexpr int design_height = 9120;

} // namespace

ZelEventPlayer::ZelEventPlayer(std::unique_ptr<AudioOutput> audio, QWidget *parent)
    : QMainWindow(parent)
    , ctrl_(std::move(audio))
{
    setObjectName(u"ZelEventPlayer"_s);
    setWindowTitle(u"Zel 撥放器 錄影查詢模式"_s);
    // Widgets must exist before connect_widgets() runs, as it uses their pointers and looks some
    // up by name. Connecting last also keeps the speed list's first selection from calling
    // speed_changed().
    build_menu();
    build_widgets();
    connect_widgets();
    start_date_ = current_time().date();

    // An empty result means the user cancelled; set_period() then leaves the period as it was.
    show_dialog_ = [this](const PeriodParts &limited,
                          const PeriodParts &full) -> std::optional<PeriodParts> {
        Dialog dialog(limited, full, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.chosen();
    };
    browse_for_folder_ = [](QWidget *owner, const QString &title) {
        return QFileDialog::getExistingDirectory(
            owner, title, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    };

    settle_timer_.setInterval(settle_interval_ms);
    stall_timer_.setInterval(stall_interval_ms);
    connect(&settle_timer_, &QTimer::timeout, this, &ZelEventPlayer::settle_tick);
    connect(&stall_timer_, &QTimer::timeout, this, &ZelEventPlayer::stall_tick);
    // This timer gets its interval here but is not started with the other two.
    progress_timer_.setInterval(progress_interval_ms);
    connect(&progress_timer_, &QTimer::timeout, this, &ZelEventPlayer::progress_tick);
    // Both run from the start; the stall check waits for a parameter file.
    settle_timer_.start();
    stall_timer_.start();

    // The window's height includes the menu bar, so its height is added to that of the client
    // area.
    resize(twips_to_pixels(design_width),
           twips_to_pixels(design_height) + menuBar()->sizeHint().height());
}

void ZelEventPlayer::build_menu()
{
    QMenu *file = menuBar()->addMenu(u"檔案(F)"_s);
    file->setObjectName(u"mnuFile"_s);
    QAction *open = file->addAction(u"開啟參數檔(&O)pen Config File"_s);
    open->setObjectName(u"mnuOpen"_s);
    connect(open, &QAction::triggered, this, &ZelEventPlayer::load_parameter_file);
    QAction *exit = file->addAction(u"離開(&E)xit"_s);
    exit->setObjectName(u"mnuExit"_s);
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void ZelEventPlayer::build_widgets()
{
    auto *client = new QWidget(this);
    client->setObjectName(u"client"_s);
    setCentralWidget(client);

    title_ = make_label(client, u"影　像　資　料"_s, "lbVideo", twips_rect(120, 120, 4750, 255));
    title_->setAlignment(Qt::AlignCenter);
    title_->setAutoFillBackground(true);
    QPalette yellow = title_->palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    yellow.setColor(QPalette::WindowText, Qt::black);
    title_->setPalette(yellow);
    // The title and the interval list stay hidden until SetMode() shows them.
    title_->hide();

    intervals_ = place(new QListWidget(client), "listTimeInvervals", twips_rect(layout_.list));
    QFont times(u"Times New Roman"_s);
    times.setPointSize(9);
    intervals_->setFont(times);
    intervals_->hide();

    panel_ = build_panel(client);

    view_ = place(new PlaybackView(ctrl_, client), "PlaybackCtrl1", twips_rect(layout_.player));

    shape_ = place(new QFrame(client), "Shape2", twips_rect(layout_.shape));
    shape_->setFrameStyle(QFrame::Box | QFrame::Plain);
    slider_ = place(new QFrame(client), "frmSlider", twips_rect(layout_.slider));
    // A plain frame does not paint its background by itself; without this the palette colour set
    // below would not show.
    slider_->setAutoFillBackground(true);
    QPalette desktop = slider_->palette();
    desktop.setColor(QPalette::Window, desktop.color(QPalette::Dark));
    slider_->setPalette(desktop);
    map_ = place(new QFrame(client), "frmMap", twips_rect(layout_.map));
}

// Positions in here are relative to the panel, not to the window. Buttons that are not kept in a
// member are found again by object name in connect_widgets(), so those names are part of the
// wiring.
QWidget *ZelEventPlayer::build_panel(QWidget *parent)
{
    auto *panel = place(new QFrame(parent), "framePanel", twips_rect(layout_.panel));
    play_ = make_button(panel, u"Play"_s, "cmdPlay", twips_rect(120, 240, 1095, 495));
    pause_ = make_button(panel, u"Pause"_s, "cmdPause", twips_rect(1680, 240, 1095, 495));
    next_frame_ =
        make_button(panel, u"Next Frame"_s, "cmdNextFrame", twips_rect(3240, 240, 1095, 495));

    make_label(panel, u"設定影像時間:"_s, "Label1", twips_rect(120, 870, 1200, 255));
    set_ = make_button(panel, u"Set"_s, "cmdSet", twips_rect(1320, 840, 780, 315));
    make_button(panel, u"Reset"_s, "ResetTime", twips_rect(2160, 840, 780, 315));
    speed_label_ = make_label(panel, u"撥放速度:"_s, "labSpeed", twips_rect(3240, 840, 1095, 255));
    speed_ = place(new QComboBox(panel), "comboSpeed", twips_rect(3240, 1080, 1095, 315));
    speed_->addItems(speed_items());
    // Has to match the position that SetMode() returns to when a database is opened.
    speed_->setCurrentIndex(normal_speed_position);

    make_label(panel, u"影像時間範圍共有:"_s, "Label2", twips_rect(120, 1200, 2040, 255));
    limit_start_ = place(new QLineEdit(panel), "txtLimitStart", twips_rect(120, 1440, 2040, 285));
    limit_end_ = place(new QLineEdit(panel), "txtLimitEnd", twips_rect(2280, 1440, 2040, 285));

    make_label(panel, u"儲存目錄:"_s, "Label3", twips_rect(120, 1680, 1200, 210));
    folder_ = place(new QLineEdit(panel), "Text1", twips_rect(120, 1890, 3735, 255));
    folder_->setEnabled(false);
    make_button(panel, u"..."_s, "Command2", twips_rect(3840, 1920, 375, 255));

    make_button(panel, u"影像Codec"_s, "cmdVideoCompressor", twips_rect(120, 2160, 975, 255));
    make_button(panel, u"聲音Codec"_s, "cmdAudioCompressor", twips_rect(1200, 2160, 975, 255));
    export_ = make_button(panel, export_caption, "cmdExportAVI", twips_rect(2400, 2160, 975, 255));
    snapshot_ =
        make_button(panel, u"Snapshot"_s, "cmdSaveSnapshot", twips_rect(3360, 2160, 975, 255));

    // Nothing is open yet: only the menu and the folder choice do anything.
    for (QWidget *control :
         std::initializer_list<QWidget *>{play_, pause_, next_frame_, set_, speed_label_, speed_,
                                          limit_start_, limit_end_, export_, snapshot_})
        control->setEnabled(false);
    return panel;
}

void ZelEventPlayer::connect_widgets()
{
    // A name that matches no button gives a null pointer and the button would stay without effect,
    // so the strings must equal those used in build_panel().
    const auto button = [this](const char *name) {
        return findChild<QPushButton *>(QString::fromLatin1(name));
    };
    connect(play_, &QPushButton::clicked, this, [this] {
        const OwnCall own(*this);
        play_stop();
    });
    connect(pause_, &QPushButton::clicked, this, &ZelEventPlayer::pause_resume);
    connect(next_frame_, &QPushButton::clicked, this, &ZelEventPlayer::next_frame);
    connect(set_, &QPushButton::clicked, this, &ZelEventPlayer::set_period);
    connect(button("ResetTime"), &QPushButton::clicked, this, &ZelEventPlayer::restart);
    connect(speed_, &QComboBox::currentIndexChanged, this, &ZelEventPlayer::speed_changed);
    connect(button("Command2"), &QPushButton::clicked, this, &ZelEventPlayer::choose_folder);
    connect(button("cmdVideoCompressor"), &QPushButton::clicked, this,
            [this] { ctrl_.ChooseAVIVideoCompressor(u"Choose AVI Video Compressor"_s); });
    connect(button("cmdAudioCompressor"), &QPushButton::clicked, this,
            [this] { ctrl_.ChooseAVIAudioCompressor(u"Choose AVI Audio Compressor"_s); });
    connect(export_, &QPushButton::clicked, this, &ZelEventPlayer::export_avi);
    connect(snapshot_, &QPushButton::clicked, this, &ZelEventPlayer::save_snapshot);
    // Also fires when code changes the row, which is how select_interval() starts an interval.
    connect(intervals_, &QListWidget::currentRowChanged, this, &ZelEventPlayer::pick_interval);

    connect(&ctrl_, &PlaybackCtrl::OnPlaybackStatus, this, &ZelEventPlayer::playback_status);
    connect(&ctrl_, &PlaybackCtrl::OnNotifyTime, this, &ZelEventPlayer::notify_time);
    connect(&ctrl_, &PlaybackCtrl::OnAVINotify, this, &ZelEventPlayer::avi_notify);
    connect(&ctrl_, &PlaybackCtrl::OnRequestAVIFileName, this,
            &ZelEventPlayer::request_avi_file_name);
}

void ZelEventPlayer::start_up(const QString &path, std::optional<std::uint32_t> moment_s)
{
    // The window may not become smaller than the screen it is maximized on.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Kept in twips like the layout, so that it can be compared with the window's size without
        // converting.
        minimum_ = QSize(pixels_to_twips(area.width()), pixels_to_twips(area.height()));
        move(area.topLeft());
    }
    slider_->show();
    place_slider();
    resize(twips_to_pixels(design_width),
           twips_to_pixels(design_height) + menuBar()->sizeHint().height());
    // The size may not have changed, and a smaller one must still spring back.
    lay_out();
    // The moment matters only together with a path; without one the user is asked for a file and
    // playback starts at the default interval.
    if (path.isEmpty())
        load_parameter_file();
    else if (moment_s)
        open_at(path, *moment_s);
    else
        open_parameter_file(path);
}

// Opening the file fills the interval list and selects its last row. The search then runs over the
// item texts, and the row found replaces that selection.
void ZelEventPlayer::open_at(const QString &path, std::uint32_t moment_s)
{
    open_parameter_file(path);
    QStringList items;
    for (int row = 0; row < intervals_->count(); ++row)
        items.append(intervals_->item(row)->text());
    const std::optional<StartPosition> start = start_position(items, moment_s);
    if (!start) {
        // Six numbers make no_recording_text() name a single time rather than a period.
        const TimeParts parts = time_parts(moment_s);
        message(no_recording_text(QList<int>(parts.begin(), parts.end())));
        return;
    }
    const OwnCall own(*this);
    // The interval must be selected before the seek, because picking it hands its period to the
    // control.
    select_interval(start->row);
    // The control takes milliseconds. Widening before the multiplication matters, since
    // present-day seconds times 1000 do not fit in 32 bits.
    ctrl_.seek_on_map(qint64(start->local_s) * 1000);
}

void ZelEventPlayer::load_parameter_file()
{
    // When nothing was opened before, a cancel passes on an empty path and open_parameter_file()
    // returns at once.
    const std::optional<QString> chosen =
        prompts().ask_open_file(this, QString(), u"zel Files (*.zel);;All Files (*.zel)"_s);
    // A cancel opens the file chosen before again.
    open_parameter_file(chosen && !chosen->isEmpty() ? *chosen : para_fname_);
}

void ZelEventPlayer::open_parameter_file(const QString &path)
{
    // Remembered before reading, because load_parameter_file() falls back on it after a cancel.
    para_fname_ = path;
    if (para_fname_.isEmpty())
        return;
    para_read(para_fname_);
    restart();
}

bool ZelEventPlayer::para_read(const QString &path)
{
    // The qualification picks the free function; the bare name would find this member and not
    // match its arguments.
    if (!vestra::para_read(path, params_, kPlayerSlotCount)) {
        message(u"參數檔案內容不正確"_s);
        return false;
    }
    params_loaded_ = true;
    return true;
}

// Closes from the inside out, playback first, then the location and the database, before SetMode()
// opens them again from params_. The Reset button and a newly opened parameter file both come
// through here.
void ZelEventPlayer::restart()
{
    const OwnCall own(*this);
    playing_ = true;
    play_stop();
    ctrl_.StopPlayback();
    ctrl_.CloseLocation();
    ctrl_.CloseDatabase();
    SetMode(2);
    settle_timer_.start();
}

void ZelEventPlayer::SetMode(int id)
{
    if (id != 2)
        return;
    const OwnCall own(*this);
    ctrl_.SliderVisible(true);
    ctrl_.MediaMapVisible(true);
    slider_->hide();
    map_->hide();
    // Must be set before OpenDatabase(), since play_method_changed() returns without doing
    // anything while it is false.
    range_ready_ = true;
    title_->show();
    view_->show();
    panel_->show();
    intervals_->show();
    {
        // Clearing can change the current row, and pick_interval() must not run while the old list
        // is being taken down.
        const QSignalBlocker block(intervals_);
        intervals_->clear();
    }
    database_path_ = params_.fulltime_folder();
    OpenDatabase();
    slider_->show();
    play_stop();
    // The combo box signals only a real change of index, so when it already stands at normal speed
    // the handler is called directly to hand the speed to the control.
    if (speed_->currentIndex() == normal_speed_position)
        speed_changed(normal_speed_position);
    else
        speed_->setCurrentIndex(normal_speed_position);
    // OpenDatabase() ends in play method 0, which disables this button, so it is enabled
    // afterwards.
    set_->setEnabled(true);
    // With an empty list this passes -1, which select_interval() ignores.
    select_interval(intervals_->count() - 1);
}

// On failure period keeps what the caller put in it, and no message appears. GetFullRangeValue()
// works the same way.
void ZelEventPlayer::GetRangeValue(PeriodParts &period)
{
    PeriodParts limited;
    if (ctrl_.GetLimitedPeriod(limited) == playback_result::ok)
        period = limited;
}

void ZelEventPlayer::GetFullRangeValue(PeriodParts &period)
{
    PeriodParts full;
    if (ctrl_.GetCurrentSegmentPeriod(full) == playback_result::ok)
        period = full;
}

// Goes from the database to its locations, opens the first one and then sets play method 0, the
// full range. The path comes from SetMode(). Each way out switches the busy pointer off again.
void ZelEventPlayer::OpenDatabase()
{
    SetBusyCursor(true);
    int result = ctrl_.SetDatabasePath(from_native(database_path_));
    snapshot_->setEnabled(false);
    if (result != playback_result::ok) {
        // No data can be reached without a database, so playing and exporting are disabled before
        // the message.
        EnableRangeControls(false);
        EnableLocationControls(false);
        SetBusyCursor(false);
        message(kNoRecording);
        return;
    }
    QStringList names;
    result = ctrl_.GetLocationList(names);
    if (result != playback_result::ok) {
        message(kNoRecording);
        SetBusyCursor(false);
        return;
    }
    locations_ = names;
    EnableLocationControls(true);
    // A database without locations is no error here: nothing is opened and the play method is
    // still set.
    if (!locations_.isEmpty())
        select_location(0);
    select_play_method(0);
    SetBusyCursor(false);
}

void ZelEventPlayer::select_location(int position)
{
    location_ = position;
    OpenLocation();
}

// Opens the location at location_ and lists its segments; choosing the first one fills the
// intervals and the range. The second call is made only when the first succeeds, so result holds
// the code of the step that failed.
void ZelEventPlayer::OpenLocation()
{
    SetBusyCursor(true);
    int result = ctrl_.SetLocation(locations_.value(location_));
    QList<PeriodParts> list;
    if (result == playback_result::ok)
        result = ctrl_.GetSegmentList(list);
    if (result == playback_result::ok) {
        segments_.clear();
        for (const PeriodParts &segment : std::as_const(list))
            segments_.append(format_time_parts(segment.start) + u" ~ "_s
                             + format_time_parts(segment.end));
        if (!segments_.isEmpty())
            select_segment(0);
        snapshot_->setEnabled(false);
        SetBusyCursor(false);
        return;
    }
    // Codes of 3000 and above leave the location broken: close it.
    if (result >= 3000)
        ctrl_.CloseLocation();
    SetBusyCursor(false);
    message(kNoRecording);
}

void ZelEventPlayer::select_segment(int position)
{
    segment_ = position;
    segment_changed();
}

// The control must be told the segment first, because the intervals and the range read next are
// those of its current segment.
void ZelEventPlayer::segment_changed()
{
    ctrl_.CurrentSegment(segment_);
    FillTimeIntervals();
    ShowRange();
    EnableRangeControls(true);
}

void ZelEventPlayer::select_play_method(int position)
{
    play_method_ = position;
    play_method_changed();
}

// Methods 1 and 2 are the selected period and the matched events; any other value plays the full
// range. Only the first two can be turned down by the control.
void ZelEventPlayer::play_method_changed()
{
    if (!range_ready_)
        return;
    SetBusyCursor(true);
    if (play_method_ == 1 || play_method_ == 2) {
        // Kept apart because the fallback below sets play_method_ to 0 by calling
        // select_play_method() again, while the check further down still needs the method first
        // asked for.
        const int chosen = play_method_;
        const int method = chosen == 1 ? eSelectedPeriod : eMatchedEvents;
        // This call's result decides what follows; the method is set by the second call, made only
        // when this one succeeds.
        const int result = ctrl_.SetPlaybackMethod(method, true);
        if (result == playback_result::ok) {
            ctrl_.SetPlaybackMethod(method);
        } else if (result == playback_result::nothing_matched) {
            message(u"搜尋的時間內無錄影影像，自動切換回所有時間模式"_s);
            select_play_method(0);
        } else {
            message(u"撥放程式發生錯誤"_s + QString::number(result));
        }
        if (chosen == 1)
            FillTimeIntervals();
    } else {
        ctrl_.SetPlaybackMethod(eFullRange);
        FillTimeIntervals();
    }
    // Reads play_method_ and not chosen, so after a fallback to the full range the button is
    // disabled.
    set_->setEnabled(play_method_ > 0);
    EnableRangeControls(true);
    SetBusyCursor(false);
}

void ZelEventPlayer::select_event(int position)
{
    event_ = position;
    ctrl_.CurrentEvent(position);
}

void ZelEventPlayer::FillTimeIntervals()
{
    QList<IntervalRow> rows;
    const int result = ctrl_.GetTimeIntervalList(rows);
    if (result == playback_result::ok) {
        // Refilling must not start playback. clear() leaves no current row, so selecting any row
        // afterwards counts as a change and is picked.
        const QSignalBlocker block(intervals_);
        intervals_->clear();
        // The item text is the only place here that keeps the row's period; pick_interval() parses
        // it back.
        for (const IntervalRow &row : std::as_const(rows))
            intervals_->addItem(interval_item_text(row));
    } else if (result != browse_result::nothing_recorded
               && result != browse_result::nothing_chosen) {
        message(kNoRecording);
    }
}

// Selects the first event when there is one, which also makes it the control's current event. An
// empty list leaves the control's choice alone.
void ZelEventPlayer::FillMatchedEvents()
{
    QList<EventRow> rows;
    if (ctrl_.GetMatchedEventList(rows) != playback_result::ok) {
        message(kNoRecording);
        return;
    }
    event_items_.clear();
    for (const EventRow &row : std::as_const(rows))
        event_items_.append(event_item_text(row));
    if (!event_items_.isEmpty())
        select_event(0);
}

void ZelEventPlayer::ShowRange()
{
    PeriodParts period;
    // Methods above 0 show the limited period. With method 0 the fields show the whole segment,
    // even after an interval was picked.
    const int result =
        play_method_ > 0 ? ctrl_.GetLimitedPeriod(period) : ctrl_.GetCurrentSegmentPeriod(period);
    if (result != playback_result::ok) {
        message(kNoRecording);
        return;
    }
    limit_start_->setText(format_time_parts(period.start));
    limit_end_->setText(format_time_parts(period.end));
}

void ZelEventPlayer::EnableLocationControls(bool on)
{
    export_->setEnabled(on);
}

// Under method 2 the event list follows the switch: refilled when on, emptied when off.
void ZelEventPlayer::EnableRangeControls(bool on)
{
    if (play_method_ == 2 && on) {
        event_items_.clear();
        FillMatchedEvents();
    } else if (play_method_ == 2) {
        event_items_.clear();
    }
    intervals_->setEnabled(on);
    limit_start_->setEnabled(on);
    limit_end_->setEnabled(on);
    // A later pick from the list enables this button whatever the play method is.
    set_->setEnabled(on && play_method_ > 0);
    EnablePlayControls(on);
}

void ZelEventPlayer::EnablePlayControls(bool on)
{
    play_->setEnabled(on);
    speed_label_->setEnabled(on);
    speed_->setEnabled(on);
}

// Qt stacks override cursors, so each one set needs exactly one restore; busy_ keeps that balance.
// The first switch-off ends the wait pointer, even one from a nested call such as OpenLocation()
// within OpenDatabase().
void ZelEventPlayer::SetBusyCursor(bool on)
{
    // One switch, as the screen's pointer: nested calls do not stack.
    if (on && !busy_)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!on && busy_)
        QGuiApplication::restoreOverrideCursor();
    busy_ = on;
}

// Setting a row that is already current gives no signal, so that case calls pick_interval()
// directly.
void ZelEventPlayer::select_interval(int row)
{
    if (row < 0)
        return;
    // Choosing the selected item again plays it again.
    if (row == intervals_->currentRow())
        pick_interval();
    else
        intervals_->setCurrentRow(row);
}

// Plays the current row: reads its period from the text, puts the control in selected-period mode
// and applies the period. play_method_ is left as it is, so the rest of the window still follows
// the method chosen before.
void ZelEventPlayer::pick_interval()
{
    const QListWidgetItem *item = intervals_->currentItem();
    if (!item)
        return;
    const OwnCall own(*this);
    enable_stall_check(true);
    set_->setEnabled(true);
    const std::optional<PeriodParts> period = interval_item_period(item->text());
    if (!period)
        return;
    start_date_ = date_of(period->start);
    start_time_ = time_of(period->start);
    end_date_ = date_of(period->end);
    end_time_ = time_of(period->end);
    ctrl_.SetPlaybackMethod(eSelectedPeriod);
    // Lowered first so that a period refused in ApplyIntervalPeriod(), which returns before
    // SetDlgOK(), is not mistaken for an accepted one. The range and the events are then left as
    // they were.
    period_ok_ = false;
    ApplyIntervalPeriod();
    if (period_ok_) {
        ShowRange();
        if (play_method_ == 2)
            FillMatchedEvents();
    }
}

// Both ends must lie within the current segment, its first and last second included. The control
// is not touched until the check has passed.
void ZelEventPlayer::ApplyIntervalPeriod()
{
    PeriodParts full;
    GetFullRangeValue(full);
    const PeriodParts chosen{time_parts_of(start_date_, start_time_),
                             time_parts_of(end_date_, end_time_)};
    if (const auto refused = period_check_message(chosen, full, PeriodCheckBy::interval_pick)) {
        message(*refused);
        return;
    }
    ctrl_.SetLimitedPeriod(chosen);
    SetDlgOK();
}

// Opens the dialog with the limited and the full period and hands the choice to the control. After
// a cancel period_ok_ stays false and neither the lists nor the range are renewed.
void ZelEventPlayer::set_period()
{
    const OwnCall own(*this);
    period_ok_ = false;
    PeriodParts limited;
    PeriodParts full;
    GetRangeValue(limited);
    GetFullRangeValue(full);
    if (const std::optional<PeriodParts> chosen = show_dialog_(limited, full)) {
        ctrl_.SetLimitedPeriod(*chosen);
        SetDlgOK();
    }
    if (period_ok_) {
        // Unlike a pick from the list, this also refills the interval list, which drops the
        // current row without starting another interval.
        ShowRange();
        FillTimeIntervals();
        if (play_method_ == 2)
            FillMatchedEvents();
    }
}

void ZelEventPlayer::message(const QString &text)
{
    prompts().inform(this, QString(), text);
}

} // namespace vestra
