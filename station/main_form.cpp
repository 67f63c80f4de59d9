/*
 * Hosts the door panels, the message window and the card window as children of one MDI area, and
 * gives the close sequencer the operations it needs to unload them one after another. start()
 * opens a panel for each usable door list entry, then the message window, then loads the card
 * registry. The panels and the message window are handed the same state_ and cards_. Child windows
 * are held by QPointer, so one that has been deleted reads as null and is opened anew or passed
 * over. Layout constants are twips and become pixels at the Qt calls.
 */
#include "station/main_form.h"

#include "common/paths.h"
#include "common/program_starter.h"
#include "common/site_folder.h"
#include "common/twips.h"
#include "common/ui/user_prompts.h"
#include "doorparams/door_list.h"
#include "station/cards/ui/setting.h"
#include "station/child_window.h"
#include "station/frm_about.h"
#include "station/message.h"
#include "station/para_file_select.h"
#include "station/tiling.h"
#include "station/vestra.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include <algorithm>

namespace vestra {
namespace {

const QString kWelcome =
    QStringLiteral("歡迎使用Vestra網路即時影音門禁管理系統\n請先進行伺服器設定");

QBrush background_brush()
{
    const QString path = from_native(join_path(site_folder(), QStringLiteral("back.bmp")));
    const QPixmap picture(path);
    // A missing or unreadable back.bmp gives a null pixmap, and the area then gets a flat colour.
    return picture.isNull() ? QBrush(QColor(0x40, 0x40, 0x60)) : QBrush(picture);
}

int width_twips(const QWidget *widget)
{
    return pixels_to_twips(widget->width());
}

} // namespace

// state_ is declared before sequencer_, so it is already built when passed on. mdi_ is still null
// at that moment, so the host methods that use it must not be called until the body has created
// the area.
MainForm::MainForm(QWidget *parent)
    : QMainWindow(parent)
    , cards_(CardRegistry::default_path())
    , sequencer_(*this, state_)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(CloseSequencer::kMainCaption);
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdi_area"));
    mdi_->setBackground(background_brush());
    setCentralWidget(mdi_);
    build_menu();
}

MainForm::~MainForm() = default;

void MainForm::build_menu()
{
    struct Entry
    {
        const char16_t *caption;
        const char *name;
        std::function<void()> action;
    };
    const Entry entries[] = {
        {u"伺服器設定", "menu_setup", [this] { sequencer_.reconfigure(); }},
        {u"卡片管理", "menu_cards", [this] { show_card_window(); }},
        {u"記錄查詢", "menu_swipes", [this] { start_program(QStringLiteral("swipe-viewer")); }},
        {u"事件查詢", "menu_events", [this] { start_program(QStringLiteral("vestra-replay")); }},
        {u"錄影查詢", "menu_video", [this] { start_program(QStringLiteral("zeleventplayer")); }},
        {u"訊息伺服器", "menu_message", [this] { show_message_window(); }},
        {u"關於", "menu_about",
         [this] {
             auto *about = new frmAbout(this);
             about->show();
             about->activateWindow();
         }},
    };
    for (const Entry &entry : entries) {
        QAction *action = menuBar()->addAction(QString::fromUtf16(entry.caption));
        action->setObjectName(QLatin1String(entry.name));
        // The connection keeps its own copy of the action, so the handlers outlive the local
        // table.
        connect(action, &QAction::triggered, this, entry.action);
    }
}

void MainForm::start()
{
    // Doors come first, so last_door already bounds the door numbers when the message service
    // begins to listen.
    start_doors();
    show_message_window();
    cards_.card_load();
}

void MainForm::start_program(const QString &program)
{
    QString error;
    if (!start_sibling_program(program, &error))
        prompts().inform(this, windowTitle(), error);
}

void MainForm::start_doors()
{
    const QString list_path = join_path(site_folder(), QString::fromUtf16(kDoorListFileName));
    const std::optional<QStringList> paths = read_door_list(list_path);
    // Without a readable list nothing is changed: panels_ and last_door keep their values. A list
    // that is readable but empty goes on and leaves last_door at -1.
    if (!paths) {
        prompts().inform(this, windowTitle(), kWelcome);
        return;
    }
    // This forgets the pointers but closes no window, so old panels have to be unloaded before;
    // one still open would no longer be tiled.
    panels_.clear();
    state_.last_door = -1;
    const int count = static_cast<int>(std::min<qsizetype>(paths->size(), StationState::kMaxDoors));
    for (int i = 0; i < count; ++i) {
        // The panel's constructor gets no door number or path, so both are put into state_ before
        // it runs. With three paths last_door goes 0, 1, 2 while the door tables are resized to 1,
        // 2, 3.
        state_.last_door = i;
        state_.current_parameter_file = (*paths)[i];
        state_.resize_doors(i + 1);
        auto *window = new ChildWindow(new Vestra(state_, cards_), ChildWindow::CloseBox::none);
        mdi_->addSubWindow(window);
        window->resize(twips_to_pixels(kPanelWidth), twips_to_pixels(kPanelHeight));
        window->show();
        panels_.append(window);
    }
    tile_panels();
}

QList<QMdiSubWindow *> MainForm::panel_windows() const
{
    QList<QMdiSubWindow *> windows;
    for (const QPointer<ChildWindow> &window : panels_) {
        // An unloading window is deleted later from the event loop, so its pointer is still set
        // and has to be filtered out here.
        if (window && !window->unloading())
            windows.append(window);
    }
    return windows;
}

void MainForm::tile_panels()
{
    const QList<QMdiSubWindow *> windows = panel_windows();
    std::vector<int> widths;
    for (const QMdiSubWindow *window : windows)
        widths.push_back(width_twips(window));
    const std::vector<QPoint> places = tile_positions(width_twips(this), widths);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        // Places are matched to windows by index, so tile_positions() must return one point for
        // each width. Width is kept, height is set back to kPanelHeight.
        const QPoint place = places[static_cast<std::size_t>(i)];
        windows[i]->setGeometry(twips_to_pixels(place.x()), twips_to_pixels(place.y()),
                                windows[i]->width(), twips_to_pixels(kPanelHeight));
        if (auto *panel = qobject_cast<Vestra *>(windows[i]->widget()))
            panel->panel().pos_mark(place);
    }
}

void MainForm::show_message_window()
{
    // An existing window is only shown and moved. A new one, and with it a new service on the
    // current message_port_, is made when the old one has been deleted.
    if (!message_window_) {
        message_window_ = mdi_->addSubWindow(new ChildWindow(
            new Message(state_, cards_, message_port_), ChildWindow::CloseBox::none));
        message_window_->resize(twips_to_pixels(Message::kWidth),
                                twips_to_pixels(Message::kHeight));
    }
    message_window_->show();
    message_window_->move(width() - message_window_->width() - twips_to_pixels(200), 0);
    mdi_->setActiveSubWindow(message_window_);
}

void MainForm::show_card_window()
{
    // This window has a close box, so the user may have closed it since the last call.
    if (!card_window_)
        card_window_ =
            mdi_->addSubWindow(new ChildWindow(new Setting(cards_), ChildWindow::CloseBox::shown));
    card_window_->show();
    mdi_->setActiveSubWindow(card_window_);
}

void MainForm::place_message_window()
{
    // Resize events can arrive before the message window exists, and a minimized main window has
    // no useful width to align to.
    if (!message_window_ || isMinimized())
        return;
    const int margin = twips_to_pixels(isMaximized() ? 300 : 450);
    message_window_->move(width() - message_window_->width() - margin, 0);
    message_window_->raise();
}

void MainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    place_message_window();
    tile_panels();
    state_.main_height = pixels_to_twips(height());
    state_.main_width = pixels_to_twips(width());
}

void MainForm::closeEvent(QCloseEvent *event)
{
    // close_main_window() comes back through here by way of close(), so request_close() must
    // answer true by then or the window stays.
    if (sequencer_.request_close())
        event->accept();
    else
        event->ignore();
}

ChildWindow *MainForm::next_child() const
{
    const auto closable = [](QMdiSubWindow *window) {
        auto *child = qobject_cast<ChildWindow *>(window);
        return child && !child->unloading() && !child->busy() ? child : nullptr;
    };
    if (ChildWindow *active = closable(mdi_->activeSubWindow()))
        return active;
    // The list is in creation order, so walking it backwards tries the newest first. With A, B and
    // C opened in turn and B active but busy, C is chosen, then A.
    const QList<QMdiSubWindow *> children = mdi_->subWindowList();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (ChildWindow *child = closable(*it))
            return child;
    }
    return nullptr;
}

// Busy children count here although next_child() skips them, so this can be true while there is
// nothing to close yet.
bool MainForm::has_child() const
{
    const QList<QMdiSubWindow *> children = mdi_->subWindowList();
    return std::any_of(children.begin(), children.end(), [](QMdiSubWindow *window) {
        const auto *child = qobject_cast<ChildWindow *>(window);
        return !child || !child->unloading();
    });
}

std::optional<QString> MainForm::active_child_caption() const
{
    if (const ChildWindow *child = next_child())
        return child->windowTitle();
    return std::nullopt;
}

void MainForm::close_active_child()
{
    // Deleted later, from the event loop, so no handler of the child is
    // still running when it goes.
    if (ChildWindow *child = next_child())
        child->unload();
}

void MainForm::set_caption(const QString &caption)
{
    setWindowTitle(caption);
}

void MainForm::close_main_window()
{
    close();
}

void MainForm::edit_door_list()
{
    para_file_select editor(site_folder(), this);
    // The dialog's result is not looked at; the doors are started again from the list as it then
    // stands on disk.
    editor.exec();
    start_doors();
    show_message_window();
}

} // namespace vestra
