/*
 * Lists the clips of a folder and plays the one that becomes current. The list is always the
 * product of folder_ and pattern_: the drive box, tree and parameter file change the first through
 * open_folder, the date, hour and show-all controls the second through set_pattern, and both end
 * in refresh_list. Playing hangs on the list's current row, so a click, open_clip and play_next
 * all reach play_selected by the same signal. Signal blockers and deleting_ keep the window's own
 * changes to the list and tree from setting that off.
 */
#include "replay/replay.h"

#include "common/clock.h"
#include "common/paths.h"
#include "common/twips.h"
#include "common/ui/controls.h"
#include "common/ui/user_prompts.h"
#include "common/window_size_rule.h"
#include "doorparams/file_select.h"
#include "doorparams/para_file.h"
#include "media/playback/playback_view.h"
#include "replay/calendar1.h"
#include "replay/clip_list.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStorageInfo>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

const QString kCaption = QStringLiteral("事件錄影查詢");
const QString kLoadedCaption = QStringLiteral("事件錄影資料查詢：");
const QString kBadFile = QStringLiteral("不正確參數檔");
const QString kDeleteAllQuestion = QStringLiteral("確定刪除所有檔案??");

constexpr int design_width = 8040; // twips
constexpr int design_height = 5910;
// Used to place the view and again in resizeEvent, so the two have to stay the same for the view
// to grow from where it was put.
constexpr int player_left = 2865;
constexpr int player_top = 1440;
constexpr int player_width_margin = 350;
constexpr int player_height_margin = 700;

QLabel *boxed_label(QWidget *parent, QAnyStringView name, const QRect &geometry)
{
    QLabel *label = make_label(parent, QString(), name, geometry);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

} // namespace

// The widgets come first, because the connections need them and open_folder writes to the drive
// box, tree and list. The window starts on the working folder, filtered to today's clips.
Replay::Replay(std::unique_ptr<AudioOutput> audio, QWidget *parent)
    : QWidget(parent)
    , ctrl_(std::move(audio))
{
    setObjectName(QStringLiteral("Replay"));
    setWindowTitle(kCaption);
    build_widgets();
    connect_widgets();
    fill_drives();
    open_folder(working_folder());

    // Both dialogs are modal and answer through the reference they are given, so their results can
    // be read as soon as the call returns.
    show_chooser_ = [this](ChooserRequest &request) {
        file_select chooser(request, this);
        chooser.exec();
    };
    show_calendar_ = [this](QDate &sel_date, const QString &event_folder) {
        calendar1 calendar(sel_date, event_folder, this);
        calendar.exec();
    };

    date_->setText(QLocale::system().toString(current_time().date(), QLocale::ShortFormat));
    set_pattern(day_pattern(current_time().date()));

    resize(twips_to_pixels(design_width), twips_to_pixels(design_height));
    min_height_ = design_height;
    min_width_ = design_width;
    // Comes after resize, as rect() has to give the final size for the centring to work. There may
    // be no primary screen, and then the position is left to the system.
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Replay::build_widgets()
{
    make_label(this, QStringLiteral("檔案選擇："), "Label1", twips_rect(120, 150, 1000, 255));
    auto *open =
        make_button(this, QStringLiteral("開啟舊檔"), "Command3", twips_rect(1200, 90, 1200, 375));
    connect(open, &QPushButton::clicked, this, &Replay::load_parameter_file);

    make_label(this, QStringLiteral("錄影磁碟："), "Label2", twips_rect(120, 540, 1200, 255));
    drives_ = place(new QComboBox(this), "Drive1", twips_rect(120, 780, 2640, 315));

    make_label(this, QStringLiteral("資料夾位置"), "Label3", twips_rect(120, 1140, 1200, 255));
    folders_ = new QFileSystemModel(this);
    // The model reads nothing until a root path is set; the empty one covers all drives.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setRootPath(QString());
    folders_view_ = place(new QTreeView(this), "Dir1", twips_rect(120, 1380, 2640, 1380));
    folders_view_->setModel(folders_);
    folders_view_->setHeaderHidden(true);
    // Leaves the name column alone visible.
    for (int column = 1; column < folders_->columnCount(); ++column)
        folders_view_->hideColumn(column);

    make_label(this, QStringLiteral("日期選擇："), "Label4", twips_rect(120, 2880, 1000, 255));
    date_ = boxed_label(this, "Label11", twips_rect(1140, 2850, 1620, 315));
    date_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release instead.
    date_->installEventFilter(this);

    make_label(this, QStringLiteral("時刻選擇："), "Label5", twips_rect(120, 3270, 1000, 255));
    hours_ = place(new QComboBox(this), "Combo1", twips_rect(1140, 3240, 900, 315));
    // Two digits, because hour_pattern puts this text straight into the file name pattern: 09
    // matches the name of a clip from nine o'clock, a plain 9 would not.
    for (int hour = 0; hour < 24; ++hour)
        hours_->addItem(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));

    make_label(this, QStringLiteral("影像清單："), "Label6", twips_rect(120, 3630, 1200, 255));
    files_ = place(new QListWidget(this), "File1", twips_rect(120, 3870, 2640, 1110));

    show_all_ = make_button(this, QStringLiteral("顯示全部檔案"), "Command2",
                            twips_rect(120, 5040, 2640, 345));
    delete_buttons_[0] = make_button(this, QStringLiteral("刪除本檔"), "Command1_0",
                                     twips_rect(120, 5430, 1290, 345));
    delete_buttons_[1] = make_button(this, QStringLiteral("全部刪除"), "Command1_1",
                                     twips_rect(1470, 5430, 1290, 345));
    // Nothing can be deleted until play_selected has run once and enabled these.
    for (QPushButton *button : delete_buttons_)
        button->setEnabled(false);

    rec_file_ = place(new QLineEdit(this), "txtRecFile", twips_rect(2865, 120, 4935, 285));
    rec_file_->setReadOnly(true);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    rec_file_->setFont(arial);
    const QStringList captions = {u"影像日期"_s, u"影像時間"_s, u"事件類別"_s};
    for (int i = 0; i < 3; ++i) {
        const int left = 2865 + i * 1665;
        make_label(this, captions[i], QString(u"Label10_"_s + QString::number(i)),
                   twips_rect(left, 450, 1600, 255));
        clip_labels_[i] = boxed_label(this, QString(u"Label9_"_s + QString::number(i)),
                                      twips_rect(left, 690, 1600, 300));
    }
    continuous_ = place(new QCheckBox(QStringLiteral("連續播放"), this), "Check1",
                        twips_rect(2865, 1065, 1200, 315));
    make_label(this, QStringLiteral("播放速度"), "Label12", twips_rect(4320, 1095, 900, 255));
    speeds_ = new QButtonGroup(this);
    // The number is the button's id as well as its caption, and idClicked passes it on to
    // PlaybackSpeed unchanged. The buttons stand 500 twips apart, from 5280 for x1 to 7280 for 16.
    const std::array speeds = {1, 2, 4, 8, 16};
    for (size_t i = 0; i < speeds.size(); ++i) {
        const int speed = speeds[i];
        auto *option = make_button(this, speed == 16 ? u"16"_s : u"x"_s + QString::number(speed),
                                   QString(u"Option1_"_s + QString::number(speed)),
                                   twips_rect(5280 + int(i) * 500, 1035, 480, 345));
        option->setCheckable(true);
        option->setChecked(speed == eNormal);
        speeds_->addButton(option, speed);
    }

    view_ = place(new PlaybackView(ctrl_, this), "PlaybackCtrl1",
                  twips_rect(player_left, player_top, 4935, 4320));
}

void Replay::connect_widgets()
{
    // activated fires on the user's choice and not on setCurrentIndex, so open_folder can update
    // the box without being called back. An unreadable drive leaves the list as it was.
    connect(drives_, &QComboBox::activated, this, [this](int index) {
        const QString root = drives_->itemData(index).toString();
        if (QFileInfo(root).isReadable())
            open_folder(to_native(root));
    });
    // The selection model exists once setModel has run in build_widgets; giving the view another
    // model later would leave this connection on the old one.
    connect(folders_view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    open_folder(to_native(folders_->filePath(current)));
            });
    // The folder model fills in the background; show the list's folder once
    // the branch leading to it has been read.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        const QString folder = from_native(folder_);
        if (!folder.startsWith(loaded))
            return;
        const QModelIndex index = folders_->index(folder);
        if (!index.isValid())
            return;
        // Blocked so that moving the tree to the folder already open does not call open_folder
        // again, which would refill the list and lose its selection.
        const QSignalBlocker block(folders_view_->selectionModel());
        folders_view_->setCurrentIndex(index);
        folders_view_->scrollTo(index);
    });
    // Starts from the current pattern, so a chosen day stays in force. Since activated also fires
    // when the same hour is picked again, the filter can be put back after show-all.
    connect(hours_, &QComboBox::activated, this,
            [this] { set_pattern(hour_pattern(pattern_, hours_->currentText())); });
    connect(show_all_, &QPushButton::clicked, this, [this] { set_pattern(all_clips_pattern); });
    connect(files_, &QListWidget::currentRowChanged, this, &Replay::play_selected);
    connect(&ctrl_, &PlaybackCtrl::OnRequestNextPlayFileName, this, &Replay::play_next);
    connect(speeds_, &QButtonGroup::idClicked, this,
            [this](int speed) { ctrl_.PlaybackSpeed(speed); });
    for (int index = 0; index < 2; ++index)
        connect(delete_buttons_[index], &QPushButton::clicked, this,
                [this, index] { delete_clips(index); });
}

// The text is the native form for display, while the item data keeps Qt's root path, which
// open_folder looks up with findData.
void Replay::fill_drives()
{
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            drives_->addItem(to_native(volume.rootPath()), volume.rootPath());
    }
}

// The chooser's answer is read from mode, which goes in as existing_file and comes back as
// existing_file_chosen. The path is not cleared beforehand, so on its own it would not show that a
// file was picked this time.
void Replay::load_parameter_file()
{
    request_.title = QStringLiteral("伺服器參數檔載入");
    request_.mode = chooser_mode::existing_file;
    show_chooser_(request_);
    if (request_.path.isEmpty() || request_.mode != chooser_mode::existing_file_chosen)
        return;
    setWindowTitle(kLoadedCaption + request_.path);
    // The title already carries the path, so the message box shows which file was refused. The
    // folder and list stay as they were.
    if (!para_read(request_.path, params_, kReplaySlotCount)) {
        prompts().inform(this, windowTitle(), kBadFile);
        setWindowTitle(windowTitle() + u' ' + kBadFile);
        return;
    }
    open_folder(params_.event_folder());
}

// Does nothing for a path that is not a directory, so a bad folder in a parameter file leaves the
// present list standing.
void Replay::open_folder(const QString &folder)
{
    const QString path = from_native(folder);
    if (!QFileInfo(path).isDir())
        return;
    // Kept absolute and native, so that delete_clips can compare it with played_folder_ as plain
    // text.
    folder_ = to_native(QDir(path).absolutePath());
    const int drive = drives_->findData(QStorageInfo(path).rootPath());
    if (drive >= 0)
        drives_->setCurrentIndex(drive);
    const QModelIndex index = folders_->index(path);
    // Without the block, currentChanged would call open_folder a second time from within this
    // call.
    if (index.isValid() && folders_view_->currentIndex() != index) {
        const QSignalBlocker block(folders_view_->selectionModel());
        folders_view_->setCurrentIndex(index);
        folders_view_->scrollTo(index);
    }
    refresh_list();
}

// The pattern is widened to all clips first, as the start-up filter for today would hide an older
// one. The refilled list has no current row, so making the item current is a change and starts
// playback. A file whose name does not match *.hgd is not listed and gives false.
bool Replay::open_clip(const QString &path)
{
    const QFileInfo clip(from_native(path));
    if (!clip.isFile())
        return false;
    open_folder(to_native(clip.absolutePath()));
    set_pattern(all_clips_pattern);
    const QList<QListWidgetItem *> found = files_->findItems(clip.fileName(), Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    files_->setCurrentItem(found.first());
    return true;
}

void Replay::set_pattern(const QString &pattern)
{
    pattern_ = pattern;
    refresh_list();
}

// The control is left alone, so a clip that is playing goes on after the folder or filter changes.
void Replay::refresh_list()
{
    // A refilled list has no selection; filling it plays nothing.
    const QSignalBlocker block(files_);
    files_->clear();
    files_->addItems(list_clips(folder_, pattern_));
    files_->setCurrentRow(-1);
}

// The calendar writes the picked day into sel_date_ through a reference. The filter is applied
// after it closes, whether or not a day was clicked.
void Replay::choose_date()
{
    show_calendar_(sel_date_, params_.event_folder());
    date_->setText(QLocale::system().toString(sel_date_, QLocale::ShortFormat));
    set_pattern(day_pattern(sel_date_));
}

void Replay::play_selected()
{
    // delete_clips moves the current row to show its progress, and those moves must not start the
    // clips about to be deleted.
    if (deleting_ || !files_->currentItem())
        return;
    const QString name = files_->currentItem()->text();
    const QString path = join_path(folder_, name);
    // Remembered apart from folder_, which may change while the clip plays.
    played_folder_ = folder_;
    played_name_ = name;
    rec_file_->setText(path);
    const ClipLabels labels = clip_labels(name);
    clip_labels_[0]->setText(labels.date);
    clip_labels_[1]->setText(labels.time);
    clip_labels_[2]->setText(labels.category);
    ctrl_.AutoRepeat(false);
    ctrl_.PlayFileName(from_native(path));
    ctrl_.Playback();
    // The box is read here and again in play_next, so unticking it during a clip ends the run
    // after that clip.
    if (continuous_->isChecked())
        ctrl_.SetEndOfInterval(true);
    for (QPushButton *button : delete_buttons_)
        button->setEnabled(true);
}

// Changing the row is enough to play, through currentRowChanged. On the last of 5 rows next is 5,
// which is not below the count, and playing ends there; with no current row it begins at row 0.
void Replay::play_next()
{
    const int next = files_->currentRow() + 1;
    if (continuous_->isChecked() && next < files_->count())
        files_->setCurrentRow(next);
}

// Index 0 deletes the clip last played, index 1 all that are listed. Playback is stopped and its
// file name cleared before that, as the clip in use may be among them; this holds even if the
// question is then answered with no.
void Replay::delete_clips(int index)
{
    deleting_ = true;
    ctrl_.StopPlayback();
    ctrl_.PlayFileName(QString());
    if (index == 0) {
        // A clip of the same name in another folder must not be deleted in place of the one
        // played. Clearing the name afterwards makes a second click do nothing, as delete_clip
        // refuses an empty one.
        if (played_folder_ == folder_ && delete_clip(folder_, played_name_)) {
            played_name_.clear();
            clip_labels_[0]->clear();
            clip_labels_[1]->clear();
            rec_file_->clear();
        }
    } else if (prompts().ask_yes_no(this, windowTitle(), kDeleteAllQuestion)) {
        // Copied before anything is deleted, because the callback below changes the current row
        // and lets events run.
        QStringList names;
        for (int row = 0; row < files_->count(); ++row)
            names.append(files_->item(row)->text());
        delete_listed_clips(folder_, names, [this](int row) {
            // Shows which clip is being deleted; processEvents lets the list repaint while the
            // loop holds the thread.
            files_->setCurrentRow(row);
            QCoreApplication::processEvents();
        });
    }
    deleting_ = false;
    refresh_list();
}

void Replay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isMinimized())
        return;
    const ResizeStep height = resize_step(pixels_to_twips(event->size().height()), min_height_,
                                          player_top, player_height_margin);
    const ResizeStep width = resize_step(pixels_to_twips(event->size().width()), min_width_,
                                         player_left, player_width_margin);
    // Below the minimum size the window is set back and the view left alone: this resize brings
    // another resizeEvent, and that one sizes the view.
    if (height.snap_back || width.snap_back) {
        resize(twips_to_pixels(width.window), twips_to_pixels(height.window));
        return;
    }
    view_->resize(twips_to_pixels(width.player), twips_to_pixels(height.player));
}

// Returning true keeps the release from the label itself; all other events go on as usual.
bool Replay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == date_ && event->type() == QEvent::MouseButtonRelease) {
        choose_date();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vestra
