/*
 * Builds the editor window in twips and passes what the user does in it to ParameterEditor, which
 * decides what follows. Data runs in a loop: a control's signal calls a method of editor_, then
 * show_state() copies the editor's state back into the controls. The editor sends no signals, so a
 * handler that leaves out show_state() leaves the window stale. The three tabs are built before
 * editor_ exists, so nothing may reach a handler until the constructor has created it. Two nested
 * classes give the editor its way to the desktop and to the live video.
 */
#include "setup/ui/user_setting.h"

#include "common/paths.h"
#include "common/program_starter.h"
#include "common/site_folder.h"
#include "common/twips.h"
#include "common/ui/controls.h"
#include "common/ui/input_filter.h"
#include "common/ui/user_prompts.h"
#include "doorparams/file_select.h"
#include "media/live/live_video_ctrl.h"
#include "media/live/live_video_view.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>

namespace vestra {
namespace {

// Client area of the window, and the place of the preview on it.
constexpr int kClientWidthTwips = 8295;
constexpr int kClientHeightTwips = 7125;
// In window coordinates, not those of a tab page. The area spans x 180 to 4320 and y 3300 to 6360,
// which keeps it above the lower edge of the tabs at 60 + 6420 = 6480. In the motion-window mode
// it grows to 180 + 8000 = 8180, still inside the client width of 8295, and then covers the right
// column.
constexpr QRect kPreviewTwips{180, 3300, ParameterEditor::kPreviewWidthTwips, 3060};

constexpr int kRowTwips = 300;

} // namespace

// The form's own ways of asking the user and reaching the desktop.
class User_Setting::DesktopEnvironment : public EditorEnvironment
{
public:
    explicit DesktopEnvironment(QWidget *window)
        : window_(window)
    {}

    void inform(const QString &title, const QString &text) override
    {
        prompts().inform(window_, title, text);
    }
    bool ask_yes_no(const QString &title, const QString &text) override
    {
        return prompts().ask_yes_no(window_, title, text);
    }
    // Modal: exec() returns when the chooser has closed, so the editor can carry on with the
    // request straight after this call.
    void show_chooser(ChooserRequest &request) override
    {
        file_select chooser(request, window_);
        chooser.exec();
    }
    std::optional<DriveSpace> measure_drive(const QString &folder) override
    {
        return measure_drive_space(folder);
    }
    bool start_program(const QString &name, QString *error) override
    {
        return start_sibling_program(name, error);
    }
    bool open_web_page(const QUrl &url) override { return QDesktopServices::openUrl(url); }
    void beep() override { QApplication::beep(); }
    // Closes the window and leaves it to Qt what that means for the application.
    void quit() override { window_->close(); }

private:
    // Not owned. It is the parent for the prompts and the chooser, and the widget that quit()
    // closes.
    QWidget *window_;
};

// The door's live video at the lower left, through the live-video control.
class User_Setting::PreviewArea : public PreviewControl
{
public:
    explicit PreviewArea(QWidget *window)
        : view_(place(new LiveVideoView(ctrl_, window), "preview",
                      twips_rect(kPreviewTwips.x(), kPreviewTwips.y(), kPreviewTwips.width(),
                                 kPreviewTwips.height())))
    {
        ctrl_.set_background(from_native(join_path(site_folder(), QStringLiteral("back.bmp"))));
        // The preview decodes and paints whatever it receives.
        ctrl_.set_live_view(true);
    }

    // All settings go into the control before connect(), so that the connection starts with the
    // new address and login and not with those of an earlier call.
    void connect_stream(const QString &address, int port, int channel, const QString &user,
                        const QString &password) override
    {
        ctrl_.set_remote_address(address);
        ctrl_.set_web_port(port);
        ctrl_.set_channel(channel);
        ctrl_.set_user_name(user);
        ctrl_.set_password(password);
        ctrl_.connect();
    }
    void disconnect_stream() override { ctrl_.disconnect(); }
    void set_settings_mode(bool on) override { ctrl_.set_show_settings(on); }
    // Changes the width alone; the height stays as it is in pixels, so switching between the two
    // preview widths never moves the lower edge.
    void set_width_twips(int width) override
    {
        view_->resize(twips_to_pixels(width), view_->height());
    }
    // The view is a child of the window and not of the video page, so changing tabs does not hide
    // it by itself; it has to be hidden and shown through this call.
    void set_visible(bool visible) override { view_->setVisible(visible); }

private:
    // Must stay declared before view_: members are constructed in this order, and the initializer
    // of view_ already hands ctrl_ to the new view.
    LiveVideoCtrl ctrl_;
    LiveVideoView *view_;
};

// The order of the steps matters: the tabs first, then the preview, then the editor that needs it,
// and only then the tab signal and the first show_state(), which both use editor_.
User_Setting::User_Setting(EditorEnvironment *environment, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("User_Setting"));
    setFixedSize(twips_to_pixels(kClientWidthTwips), twips_to_pixels(kClientHeightTwips));
    // A caller's environment is used as it is and stays the caller's; it must outlive this window,
    // because the editor keeps a reference to it. Only the window's own one is held in desktop_.
    if (!environment) {
        desktop_ = std::make_unique<DesktopEnvironment>(this);
        environment = desktop_.get();
    }

    tabs_ = place(new QTabWidget(this), "tabs", twips_rect(60, 60, 8175, 6420));
    // The order of the entries must match ParameterEditor::Tab, because the tab index is cast to
    // that enum below: video is 0, reader 1, alarm 2.
    for (const auto &[title, name, build] :
         {std::tuple{QStringLiteral("影像設定"), "video_tab", &User_Setting::build_video_tab},
          std::tuple{QStringLiteral("卡機設定"), "reader_tab", &User_Setting::build_reader_tab},
          std::tuple{QStringLiteral("警報設定"), "alarm_tab", &User_Setting::build_alarm_tab}}) {
        // Created without a parent; addTab() makes the tab widget its owner.
        auto *page = place(new QWidget, name);
        (this->*build)(page);
        tabs_->addTab(page, title);
    }
    tabs_->setCurrentIndex(0);

    // Created after the tabs because the two are siblings that overlap, and Qt stacks the later
    // sibling on top. Created earlier, the preview would lie hidden behind the tab widget.
    preview_ = std::make_unique<PreviewArea>(this);
    // The editor keeps references to both arguments. The header declares desktop_ and preview_
    // before editor_, so they are destroyed after it; keep that order.
    editor_ = std::make_unique<ParameterEditor>(*environment, *preview_);

    add_button(this, QStringLiteral("確定"), "save_button", twips_rect(4260, 6600, 1200, 375),
               &ParameterEditor::save);
    add_button(this, QStringLiteral("取消"), "quit_button", twips_rect(5520, 6600, 1200, 375),
               &ParameterEditor::quit);
    add_button(this, QStringLiteral("開啟 / 新增檔案"), "open_button",
               twips_rect(6780, 6600, 1455, 375), &ParameterEditor::open_or_new);

    // Connected only now because adding the first page already emits currentChanged, at a time
    // when editor_ is still null. The editor is therefore not told about the initial tab, only
    // about later changes.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        editor_->change_tab(static_cast<ParameterEditor::Tab>(index));
        show_state();
    });
    show_state();
}

// Defined here and not in the header, because the unique_ptr members need the complete
// DesktopEnvironment and PreviewArea to delete them, and those are defined in this file.
User_Setting::~User_Setting() = default;

void User_Setting::start()
{
    editor_->file_select_process();
    show_state();
}

void User_Setting::open(const QString &path)
{
    editor_->open(path);
    show_state();
}

void User_Setting::build_video_tab(QWidget *page)
{
    const int label_x = 90, box_x = 1320;
    int y = 90;
    // Six rows, 345 twips apart, at y = 90, 435, 780, 1125, 1470 and 1815. The controls beside and
    // below them use fixed positions: the check box at 90 + 345 = 435 belongs to the second row,
    // and the buttons at 2220 start under the last box, which ends at 2115. A further row needs
    // those moved.
    for (const auto &[label, slot, name, width] :
         {std::tuple{QStringLiteral("安裝位置："), DoorSlot::location, "location", 2700},
          std::tuple{QStringLiteral("影   像  IP："), DoorSlot::video_ip, "video_ip", 1500},
          std::tuple{QStringLiteral("影 像 Port："), DoorSlot::video_port, "video_port", 1500},
          std::tuple{QStringLiteral("影像Channel："), DoorSlot::video_channel, "video_channel",
                     600},
          std::tuple{QStringLiteral("登入帳號："), DoorSlot::video_user, "video_user", 1500},
          std::tuple{QStringLiteral("登入密碼："), DoorSlot::video_password, "video_password",
                     1500}}) {
        make_label(page, label, QString(QString::fromLatin1(name) + u"_label"),
                   twips_rect(label_x, y, 1200, kRowTwips));
        add_box(page, slot, name, twips_rect(box_x, y, width, kRowTwips));
        y += 345;
    }
    internet_ = place(new QCheckBox(QStringLiteral("網際網路"), page), "internet",
                      twips_rect(2880, 90 + 345, 1200, kRowTwips));
    // clicked, unlike toggled, is emitted for the user's clicks and not for setChecked(). That is
    // why show_state() can set the check boxes without blocking their signals.
    connect(internet_, &QCheckBox::clicked, this, [this](bool on) {
        editor_->set_internet(on);
        show_state();
    });
    add_button(page, QStringLiteral("影像連線"), "connect_button",
               twips_rect(2880, 1125, 1200, 360), &ParameterEditor::connect_preview);
    add_button(page, QStringLiteral("影音伺服器搜尋"), "video_search_button",
               twips_rect(90, 2220, 1950, 360), &ParameterEditor::search_video_servers);
    add_button(page, QStringLiteral("影音伺服器設定"), "video_setup_button",
               twips_rect(2130, 2220, 1950, 360), &ParameterEditor::open_video_server_page);

    // Right column: folders, captures and the recording capacity.
    const int x = 4260, folder_box_width = 2520, dots_x = 7740;
    add_button(page, QStringLiteral("資料夾自動設定"), "auto_folder_button",
               twips_rect(x, 60, 1950, 360), &ParameterEditor::auto_setup_folders);
    make_label(page, QStringLiteral("卡機資料存檔位置："), "reader_data_folder_label",
               twips_rect(x, 480, 3000, kRowTwips));
    add_box(page, DoorSlot::reader_data_folder, "reader_data_folder",
            twips_rect(x, 780, 3420, kRowTwips));
    add_folder_button(page, DoorSlot::reader_data_folder, "reader_data_folder_button",
                      twips_rect(dots_x, 780, 330, kRowTwips));

    add_check(page, DoorSlot::swipe_capture_enabled, QStringLiteral("啟動刷卡錄影 / 照相功能"),
              "swipe_capture_enabled", twips_rect(x, 1140, 3000, kRowTwips));
    capture_options_ = new QButtonGroup(page);
    auto *video = place(new QRadioButton(QStringLiteral("錄影"), page), "swipe_video",
                        twips_rect(x + 300, 1440, 1050, kRowTwips));
    auto *photo = place(new QRadioButton(QStringLiteral("照相"), page), "swipe_photo",
                        twips_rect(x + 1500, 1440, 1050, kRowTwips));
    // The ids carry the meaning: the handler below takes id 1 as photo, and show_state() picks the
    // button with the same numbers.
    capture_options_->addButton(video, 0);
    capture_options_->addButton(photo, 1);
    connect(capture_options_, &QButtonGroup::idClicked, this, [this](int id) {
        editor_->choose_photo(id == 1);
        show_state();
    });

    // A check box with the folder it governs. The path line sits 330 below the check box, so y =
    // 2100 puts it at 2430 and y = 4020 puts it at 4350. The swipe folder is built separately
    // after the loop, since two radio buttons stand between its check box and its path.
    struct FolderRow
    {
        DoorSlot check;
        QString check_text;
        const char *check_name;
        DoorSlot folder;
        const char *folder_name;
        int y;
    };
    for (const FolderRow &row :
         {FolderRow{DoorSlot::fulltime_rec_enabled, QStringLiteral("啟動全時錄影"),
                    "fulltime_rec_enabled", DoorSlot::fulltime_folder, "fulltime_folder", 2100},
          FolderRow{DoorSlot::event_rec_enabled, QStringLiteral("啟動事件錄影功能"),
                    "event_rec_enabled", DoorSlot::event_folder, "event_folder", 4020}}) {
        add_check(page, row.check, row.check_text, row.check_name,
                  twips_rect(x, row.y, 3000, kRowTwips));
        make_label(page, QStringLiteral("存檔路徑："),
                   QString(QString::fromLatin1(row.folder_name) + u"_label"),
                   twips_rect(x, row.y + 330, 900, kRowTwips));
        add_box(page, row.folder, row.folder_name,
                twips_rect(x + 900, row.y + 330, folder_box_width, kRowTwips));
        add_folder_button(page, row.folder,
                          QString(QString::fromLatin1(row.folder_name) + u"_button"),
                          twips_rect(dots_x, row.y + 330, 330, kRowTwips));
    }
    make_label(page, QStringLiteral("存檔路徑："), "swipe_folder_label",
               twips_rect(x, 1770, 900, kRowTwips));
    add_box(page, DoorSlot::swipe_folder, "swipe_folder",
            twips_rect(x + 900, 1770, folder_box_width, kRowTwips));
    add_folder_button(page, DoorSlot::swipe_folder, "swipe_folder_button",
                      twips_rect(dots_x, 1770, 330, kRowTwips));

    capacity_ = make_label(page, ParameterEditor::kCapacityLabel, "capacity_label",
                           twips_rect(x, 2820, 3750, kRowTwips));
    slider_ =
        place(new QSlider(Qt::Horizontal, page), "capacity_slider", twips_rect(x, 3120, 3750, 330));
    slider_->setRange(0, 100);
    // valueChanged also fires when the program sets the value, so show_state() has to block the
    // slider's signals while it does so.
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        editor_->move_slider(position);
        show_state();
    });
    space_ = make_label(page, ParameterEditor::kSpaceLabel, "space_label",
                        twips_rect(x, 3480, 3750, kRowTwips));

    make_label(page, QStringLiteral("錄影時間："), "rec_seconds_label",
               twips_rect(x, 4740, 1050, kRowTwips));
    rec_seconds_ = place(new QComboBox(page), "rec_seconds", twips_rect(x + 1050, 4710, 1050, 360));
    // Editable, so the user can type a time that the list lacks. The slot holds the text, not an
    // index into the list.
    rec_seconds_->setEditable(true);
    // Ten entries, from 30 to 300 in steps of 30.
    for (int seconds = 30; seconds <= 300; seconds += 30)
        rec_seconds_->addItem(QString::number(seconds));
    // Connected after the list is filled. The first item added to an empty combo box becomes the
    // current one and changes the edit text, which would call the handler while editor_ is still
    // null. The signal covers both typing and picking from the list.
    connect(rec_seconds_, &QComboBox::editTextChanged, this, [this](const QString &text) {
        editor_->set_text(DoorSlot::rec_seconds, text);
        show_state();
    });
    make_label(page, QStringLiteral("秒"), "rec_seconds_unit",
               twips_rect(x + 2160, 4740, 300, kRowTwips));

    message_line_ =
        make_label(page, QString(), "message_line", twips_rect(x, 5280, 3750, kRowTwips));
    message_line_->setStyleSheet(QStringLiteral("color: #C00000"));
}

void User_Setting::build_reader_tab(QWidget *page)
{
    add_button(page, QStringLiteral("卡機伺服器搜尋"), "reader_search_button",
               twips_rect(90, 90, 1950, 360), &ParameterEditor::search_reader_servers);
    add_button(page, QStringLiteral("卡機伺服器設定"), "reader_setup_button",
               twips_rect(2130, 90, 1950, 360), &ParameterEditor::open_reader_server_page);

    // The controls of this tab that depend on the station number are children of this frame, since
    // show_state() enables and disables the frame's direct children. A control that must stay
    // usable without a reader belongs on the page instead, as the two buttons above do.
    reader_group_ = place(new QFrame(page), "reader_group", twips_rect(90, 570, 7950, 5250));
    reader_group_->setFrameShape(QFrame::StyledPanel);
    QWidget *group = reader_group_;
    int y = 180;
    for (const auto &[label, slot, name, width] :
         {std::tuple{QStringLiteral("卡機站號："), DoorSlot::reader_station, "reader_station", 600},
          std::tuple{QStringLiteral("卡  機  IP ："), DoorSlot::reader_ip, "reader_ip", 2250},
          std::tuple{QStringLiteral("卡  機Port："), DoorSlot::reader_port, "reader_port", 1200},
          std::tuple{QStringLiteral("登入密碼："), DoorSlot::reader_password, "reader_password",
                     1800}}) {
        make_label(group, label, QString(QString::fromLatin1(name) + u"_label"),
                   twips_rect(150, y, 1350, kRowTwips));
        add_box(group, slot, name, twips_rect(1500, y, width, kRowTwips));
        y += 390;
    }
    make_label(group, QStringLiteral("設定0表示卡機停用"), "reader_station_note",
               twips_rect(2250, 180, 2100, kRowTwips));

    make_label(group, QStringLiteral("密碼開門功能："), "door_password_enabled_label",
               twips_rect(150, 1860, 1350, kRowTwips));
    add_check(group, DoorSlot::door_password_enabled, QStringLiteral("  啟 用"),
              "door_password_enabled", twips_rect(1500, 1860, 1200, kRowTwips));
    y = 2250;
    for (const auto &[label, slot, name] :
         {std::tuple{QStringLiteral("開門密碼："), DoorSlot::door_password, "door_password"},
          std::tuple{QStringLiteral("警戒啟動密碼："), DoorSlot::arm_password, "arm_password"}}) {
        make_label(group, label, QString(QString::fromLatin1(name) + u"_label"),
                   twips_rect(150, y, 1350, kRowTwips));
        add_box(group, slot, name, twips_rect(1500, y, 1200, kRowTwips));
        y += 390;
    }
    add_check(group, DoorSlot::one_in_one_out, QStringLiteral("一進一出管制"), "one_in_one_out",
              twips_rect(150, 3120, 2400, kRowTwips));

    make_label(group, QStringLiteral("電晶體輸出接點定義"), "output_mode_label",
               twips_rect(4500, 180, 3000, kRowTwips));
    output_options_ = new QButtonGroup(group);
    y = 540;
    // Ids count up from 0 in the order of the list and are the very numbers passed to
    // choose_output() and compared with output_mode(). Reordering the list would change which
    // option a stored number stands for.
    int id = 0;
    for (const auto &[text, name] : {std::pair{QStringLiteral("不使用"), "output_unused"},
                                     std::pair{QStringLiteral("卡機警報"), "output_reader_alarm"},
                                     std::pair{QStringLiteral("特殊功能"), "output_special"}}) {
        auto *option =
            place(new QRadioButton(text, group), name, twips_rect(4650, y, 1800, kRowTwips));
        output_options_->addButton(option, id++);
        y += 360;
    }
    connect(output_options_, &QButtonGroup::idClicked, this, [this](int mode) {
        editor_->choose_output(mode);
        show_state();
    });

    // The two boxes inside are children of this group box and so not direct children of
    // reader_group_. The loop in show_state() reaches the group box, and disabling that disables
    // what is in it.
    auto *special = place(new QGroupBox(QStringLiteral("特殊功能設定"), group), "special_frame",
                          twips_rect(4500, 1740, 3300, 1800));
    special_frame_ = special;
    make_label(special, QStringLiteral("特殊功能名稱"), "special_name_label",
               twips_rect(150, 330, 3000, kRowTwips));
    add_box(special, DoorSlot::special_name, "special_name", twips_rect(150, 660, 3000, kRowTwips));
    make_label(special, QStringLiteral("特殊功能觸發密碼"), "special_password_label",
               twips_rect(150, 1050, 3000, kRowTwips));
    add_box(special, DoorSlot::special_password, "special_password",
            twips_rect(150, 1380, 1500, kRowTwips));
}

void User_Setting::build_alarm_tab(QWidget *page)
{
    auto *frame = place(new QGroupBox(QStringLiteral("警報設定"), page), "alarm_frame",
                        twips_rect(90, 60, 7950, 2550));
    add_check(frame, DoorSlot::sensor_detect, QStringLiteral("感應器偵測"), "sensor_detect",
              twips_rect(300, 450, 2400, kRowTwips));
    add_check(frame, DoorSlot::alarm_output, QStringLiteral("警報輸出"), "alarm_output",
              twips_rect(300, 1050, 2400, kRowTwips));
    add_check(frame, DoorSlot::motion_detect, QStringLiteral("影像位移偵測"), "motion_detect",
              twips_rect(300, 1650, 2400, kRowTwips));
    // Not made with add_check(), because this tick has no slot among the door parameters. It is
    // state of the editor alone, and it can be used only while motion detection is checked.
    settings_ = place(new QCheckBox(QStringLiteral("設定"), frame), "motion_settings",
                      twips_rect(3000, 1650, 1200, kRowTwips));
    connect(settings_, &QCheckBox::clicked, this, [this](bool on) {
        editor_->tick_settings(on);
        show_state();
    });
}

// Ties a text box to its slot and records it in both boxes_ and filters_. show_state() looks up
// the filter of each box with at(), which throws if there is none, so the two maps must hold the
// same slots.
QLineEdit *User_Setting::add_box(QWidget *page, DoorSlot slot, const char *name,
                                 const QRect &geometry)
{
    auto *box = place(new QLineEdit(page), name, geometry);
    filters_[slot] =
        new InputFilter(box, [this, slot](const QString &before, const QString &after) {
            return editor_->accepts_edit(slot, before, after);
        });
    // textChanged and not textEdited, so it also fires when the program fills the box.
    // show_state() blocks it for that reason.
    connect(box, &QLineEdit::textChanged, this, [this, slot](const QString &text) {
        editor_->set_text(slot, text);
        show_state();
    });
    boxes_[slot] = box;
    return box;
}

// Ties a check box to its slot; entering it in checks_ is what makes show_state() keep it up to
// date.
QCheckBox *User_Setting::add_check(QWidget *page, DoorSlot slot, const QString &text,
                                   const char *name, const QRect &geometry)
{
    auto *check = place(new QCheckBox(text, page), name, geometry);
    connect(check, &QCheckBox::clicked, this, [this, slot](bool on) {
        editor_->set_checked(slot, on);
        show_state();
    });
    checks_[slot] = check;
    return check;
}

// Has its own connection because choose_folder() needs the slot, while add_button() takes only
// methods without arguments. The name is a string view since some callers pass a literal and
// others a string put together in a loop.
void User_Setting::add_folder_button(QWidget *page, DoorSlot slot, QAnyStringView name,
                                     const QRect &geometry)
{
    auto *button = make_button(page, QStringLiteral("..."), name, geometry);
    connect(button, &QPushButton::clicked, this, [this, slot] {
        editor_->choose_folder(slot);
        show_state();
    });
}

// The pointer to the editor's method is kept in the handler and editor_ is looked up at the click,
// so buttons can be made before the editor exists.
void User_Setting::add_button(QWidget *page, const QString &text, const char *name,
                              const QRect &geometry, void (ParameterEditor::*action)())
{
    auto *button = make_button(page, text, name, geometry);
    connect(button, &QPushButton::clicked, this, [this, action] {
        ((*editor_).*action)();
        show_state();
    });
}

// Copies the editor's whole state into the controls, whatever has changed, so a rule in the editor
// that alters several values needs no code here. It must not set off the handlers it serves:
// controls whose signals also fire for changes by the program are blocked, the others are
// connected to click signals only.
void User_Setting::show_state()
{
    const ParameterEditor &e = *editor_;
    setWindowTitle(e.caption());
    for (const auto &[slot, box] : boxes_) {
        // Without this, filling a box would report the text back through set_text() and enter
        // show_state() again in the middle of the loop.
        const QSignalBlocker quiet(box);
        // Compared first because the box being typed in already holds this text, and writing it
        // again would move the cursor. A differing value goes in through the filter, as a value
        // read from the file may be longer than an edit is allowed to make it.
        if (box->text() != e.text(slot))
            filters_.at(slot)->show_text(e.text(slot));
    }
    for (const auto &[slot, check] : checks_)
        check->setChecked(e.checked(slot));
    {
        const QSignalBlocker quiet(rec_seconds_);
        // The same comparison as for the boxes: setting equal text while the user types would
        // disturb the cursor. This slot is not in boxes_, so the loop above does not cover it.
        if (rec_seconds_->currentText() != e.text(DoorSlot::rec_seconds))
            rec_seconds_->setEditText(e.text(DoorSlot::rec_seconds));
    }
    // Checking one button unchecks the other, as the group is exclusive, and emits no idClicked.
    capture_options_->button(e.photo_chosen() ? 1 : 0)->setChecked(true);
    for (QAbstractButton *option : capture_options_->buttons())
        option->setEnabled(e.capture_options_enabled());
    // button() gives null for a number that has no option. With an output mode of 5, for example,
    // nothing is changed and the option checked before stays checked.
    if (QAbstractButton *option = output_options_->button(e.output_mode()))
        option->setChecked(true);
    internet_->setChecked(e.internet());

    // The station number stays editable, so a door can get its reader back.
    for (QWidget *control : reader_group_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // The loop takes in labels as well as input controls, so the whole group greys out
        // together.
        if (control != boxes_.at(DoorSlot::reader_station))
            control->setEnabled(e.reader_group_enabled());
    }
    // Qt keeps a child disabled while its parent is, whatever is set here. The two boxes are thus
    // usable only if the reader group is enabled and the special function is too.
    boxes_.at(DoorSlot::special_name)->setEnabled(e.special_function_enabled());
    boxes_.at(DoorSlot::special_password)->setEnabled(e.special_function_enabled());
    checks_.at(DoorSlot::alarm_output)->setEnabled(e.alarm_output_enabled());
    settings_->setEnabled(e.settings_enabled());
    settings_->setChecked(e.settings_ticked());

    capacity_->setText(e.capacity_text());
    space_->setText(e.space_text());
    {
        // Blocked so that a position worked out by the editor does not come back to it as a move
        // by the user.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(e.slider());
    }
    message_line_->setText(e.message_line());
}

} // namespace vestra
