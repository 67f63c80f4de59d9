/*
 * Runs the real main window against door files in a temporary folder and checks its menu, panel
 * tiling, closing sequence and traffic with controllers and remote clients. The fixture points
 * both the working folder and the site folder at that temporary folder, and a test writes its door
 * list there before calling start(), which reads it. Closing is driven by calling the sequencer's
 * on_timer() directly, so each step can be examined between ticks. Tests with network traffic use
 * a simulated card reader and wait with qWaitFor, which keeps the event loop running.
 */
#include "station/main_form.h"

#include "common/text_file.h"
#include "sim/msgclient/message_client.h"
#include "station/link/controller_link.h"
#include "station/message.h"

#include "common/site_folder.h"
#include "common/twips.h"
#include "doorparams/door_list.h"
#include "doorparams/para_file.h"
#include "sim/cardreader/card_reader_simulator.h"
#include "station/lamp.h"
#include "station/tiling.h"
#include "station/vestra.h"
#include "tests/station/parameter_files.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Message boxes are answered by the prompts member, which keeps their texts in shown. It is built
// before any window a test creates, so boxes raised during start() are recorded too.
class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Saved before the change so that TearDown can leave the temporary folder before the dir
        // member is destroyed and removes it.
        previous_folder = QDir::currentPath();
        QDir::setCurrent(dir.path());
        set_site_folder(dir.path());
    }
    void TearDown() override
    {
        QDir::setCurrent(previous_folder);
        set_site_folder({});
    }

    // A door list of count doors, their files written in the working folder.
    void write_doors(int count)
    {
        // Door i gets the file d<i>.zel and the location 門<i>, so a panel's caption tells which
        // list entry it came from. The list is written last, once the paths are known.
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths.append(testing::write_door_file(dir.path(), QStringLiteral("d%1.zel").arg(i),
                                                  QStringLiteral("門%1").arg(i)));
        ASSERT_TRUE(write_door_list(dir.filePath(u"Device_Data.ze0"_s), paths));
    }
    // The main window at 19 000 twips wide, started.
    std::unique_ptr<MainForm> start()
    {
        auto form = std::make_unique<MainForm>();
        // Port 0 lets the system pick a free port, so test runs do not collide; a test that needs
        // the number asks the message service for it. It has to be set before start().
        form->set_message_port(0);
        // The size is fixed before start() because the panels are tiled to the window's width; at
        // this width four fit in a row.
        form->resize(twips_to_pixels(19000), twips_to_pixels(15000));
        form->show();
        form->start();
        return form;
    }
    static QStringList panel_captions(const MainForm &form)
    {
        // Captions come in the order of panel_windows(), so comparing the list checks order as
        // well as content.
        QStringList captions;
        for (const QMdiSubWindow *window : form.panel_windows())
            captions.append(window->windowTitle());
        return captions;
    }

    // Without customised hints a child window shows every button.
    static bool has_close_box(const QWidget *window)
    {
        // Qt gives a window its default buttons until CustomizeWindowHint is set; from then on the
        // close button exists only if its own flag is set as well.
        const Qt::WindowFlags flags = window->windowFlags();
        return !flags.testFlag(Qt::CustomizeWindowHint)
               || flags.testFlag(Qt::WindowCloseButtonHint);
    }

    QTemporaryDir dir;
    QString previous_folder;
    testing::ScriptedPrompts prompts;
};

TEST_F(MainWindow, CaptionAndMenuInOrder)
{
    MainForm form;
    EXPECT_EQ(form.windowTitle(), u"Vestra-Server");
    QStringList captions;
    // A null menu() on each entry means the menu bar holds direct commands and no drop-down lists.
    for (const QAction *action : form.menuBar()->actions()) {
        captions.append(action->text());
        EXPECT_EQ(action->menu(), nullptr);
    }
    EXPECT_EQ(captions, QStringList({u"伺服器設定"_s, u"卡片管理"_s, u"記錄查詢"_s, u"事件查詢"_s,
                                     u"錄影查詢"_s, u"訊息伺服器"_s, u"關於"_s}));
    EXPECT_EQ(form.findChild<QAction *>(u"menu_video"_s)->text(), u"錄影查詢");
}

TEST_F(MainWindow, AboutBoxNamesTheProgramAndItsVersion)
{
    // Set before the box is opened, since the version label is expected to show this value.
    QCoreApplication::setApplicationVersion(u"1.2.3"_s);
    MainForm form;
    // trigger() returns while the box is still open, so the box does not block its caller and the
    // test can go on to click its buttons.
    form.findChild<QAction *>(u"menu_about"_s)->trigger();
    auto *about = form.findChild<QDialog *>(u"frmAbout"_s);
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), u"關於 "_s + QCoreApplication::applicationName());
    EXPECT_EQ(about->findChild<QLabel *>(u"lblVersion"_s)->text(), u"版本 1.2.3");
    about->findChild<QPushButton *>(u"cmdSysInfo"_s)->click();
    // The click raises a message box, which the scripted prompts record instead of waiting for a
    // user.
    EXPECT_EQ(prompts.shown, QStringList({u"目前無法提供系統資訊"_s}));
    about->findChild<QPushButton *>(u"cmdOK"_s)->click();
    EXPECT_FALSE(about->isVisible());
}

TEST_F(MainWindow, MissingProgramIsReportedAndTheStationRunsOn)
{
    MainForm form;
    form.findChild<QAction *>(u"menu_video"_s)->trigger();
    // An ASSERT, because the next line indexes the list and must not run when nothing was shown.
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].contains(u"zeleventplayer"));
}

TEST_F(MainWindow, MissingDoorListWelcomesAndOpensNoPanel)
{
    auto form = start();
    // With no door list the station only shows the welcome text asking for setup; the message
    // window opens all the same, as checked below.
    EXPECT_EQ(prompts.shown,
              QStringList({u"歡迎使用Vestra網路即時影音門禁管理系統\n請先進行伺服器設定"_s}));
    EXPECT_TRUE(form->panel_windows().isEmpty());
    ASSERT_NE(form->message_window(), nullptr);
    EXPECT_EQ(form->message_window()->windowTitle(), u"訊息伺服器=遠端連線控制");
}

TEST_F(MainWindow, DoorListComesFromTheSiteFolderNotTheWorkingFolder)
{
    write_doors(2);
    QTemporaryDir elsewhere;
    // Only the working folder moves; the site folder stays on dir. A list looked up in the working
    // folder would be missing and would bring up the welcome text, so an empty shown proves where
    // it was read from.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    auto form = start();
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join(u'|').toStdString();
    EXPECT_EQ(form->panel_windows().size(), 2);
}

TEST_F(MainWindow, EmptyDoorListOpensNothingSilently)
{
    // A list that exists but is empty differs from a missing one: no welcome text appears.
    // last_door is an index, so -1 stands for no doors at all.
    testing::write_bytes(dir.filePath(u"Device_Data.ze0"_s), {});
    auto form = start();
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_TRUE(form->panel_windows().isEmpty());
    EXPECT_EQ(form->state().last_door, -1);
}

TEST_F(MainWindow, TwentyDoorsOpenSixteenTiledPanels)
{
    write_doors(20);
    auto form = start();
    const QList<QMdiSubWindow *> windows = form->panel_windows();
    // The list names 20 doors but only the first 16 are opened; last_door is then 15, the highest
    // index, and door_count() is one more.
    ASSERT_EQ(windows.size(), 16);
    EXPECT_EQ(form->state().last_door, 15);
    EXPECT_EQ(form->state().door_count(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(windows[i]->windowTitle(), QStringLiteral("門%1  IP:127.0.0.1").arg(i));
        // Panels fill rows of four from the top left: panel 6 is in column 2 of row 1, at (2 *
        // kPanelWidth, kPanelHeight). The window geometry is in pixels, hence twips_rect, while
        // home_position() below is compared in plain twips.
        EXPECT_EQ(windows[i]->geometry(), twips_rect((i % 4) * kPanelWidth, (i / 4) * kPanelHeight,
                                                     kPanelWidth, kPanelHeight))
            << "panel " << i;
        auto *panel = qobject_cast<Vestra *>(windows[i]->widget());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->panel().door_index(), i);
        EXPECT_EQ(panel->panel().home_position(),
                  QPoint((i % 4) * kPanelWidth, (i / 4) * kPanelHeight));
    }
    // Messages of the panels reach the message window's event list.
    // The box scrolls to keep the newest line in view instead of spilling over.
    auto *events = form->message_window()->findChild<QPlainTextEdit *>(u"event_list"_s);
    EXPECT_TRUE(events->toPlainText().contains(u"15:門15/"));
    const QScrollBar *scroll = events->verticalScrollBar();
    // Without this the next check could pass for a short text, where value and maximum are both 0.
    EXPECT_GT(scroll->maximum(), 0);
    EXPECT_EQ(scroll->value(), scroll->maximum());
}

TEST_F(MainWindow, ResizeTilesAgainAndPlacesTheMessageWindow)
{
    write_doors(5);
    auto form = start();
    form->resize(twips_to_pixels(30000), twips_to_pixels(15000));
    const QList<QMdiSubWindow *> windows = form->panel_windows();
    // At the starting width the fifth panel began the second row; the wider window has room for it
    // as column 4 of the first. The rectangle has no size because only its converted corner is
    // used.
    EXPECT_EQ(windows[4]->pos(), twips_rect(4 * kPanelWidth, 0, 0, 0).topLeft());
    // Compared with the actual width converted back, not with 30000, because going through whole
    // pixels can round the figure.
    EXPECT_EQ(form->state().main_width, pixels_to_twips(form->width()));
    EXPECT_EQ(form->state().main_height, pixels_to_twips(form->height()));
    EXPECT_EQ(form->message_window()->y(), 0);
    // The message window sits at the top, with a gap of 450 twips between its right edge and that
    // of the main window.
    EXPECT_EQ(form->message_window()->x(),
              form->width() - form->message_window()->width() - twips_to_pixels(450));
}

TEST_F(MainWindow, ShutdownClosesChildrenOneAtATime)
{
    write_doors(3);
    auto form = start();
    ASSERT_EQ(form->mdi_area()->subWindowList().size(), 4);
    // Panel 1 is made the active child so that the first one to close is known: it is the one
    // named in the caption below.
    form->mdi_area()->setActiveSubWindow(form->panel_windows()[1]);

    // Closing only begins here. The request is refused for now, the active child goes at once, and
    // the others follow one per timer tick.
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), u"Vestra-Server   門1  IP:127.0.0.1.關閉中.");
    EXPECT_TRUE(form->state().closing());
    EXPECT_EQ(panel_captions(*form), QStringList({u"門0  IP:127.0.0.1"_s, u"門2  IP:127.0.0.1"_s}));
    EXPECT_EQ(form->mdi_area()->subWindowList().size(), 3);

    QStringList captions{form->windowTitle()};
    // Three children are left, so the counts after the ticks are 2, 1 and 0. No event loop runs in
    // this test, so the sequencer's timer cannot fire in between and upset them.
    for (int tick = 0; tick < 3; ++tick) {
        ASSERT_TRUE(form->sequencer().timer_running());
        form->sequencer().on_timer();
        captions.append(form->windowTitle());
        EXPECT_EQ(form->mdi_area()->subWindowList().size(), 2 - tick);
    }
    EXPECT_TRUE(form->isVisible());
    // The main window outlives its last child by one tick: it disappears only when a tick finds
    // nothing left to close.
    form->sequencer().on_timer();
    EXPECT_FALSE(form->isVisible());
    // Every child was named once as it closed.
    captions.sort();
    EXPECT_EQ(captions, QStringList({u"Vestra-Server   訊息伺服器=遠端連線控制.關閉中."_s,
                                     u"Vestra-Server   門0  IP:127.0.0.1.關閉中."_s,
                                     u"Vestra-Server   門1  IP:127.0.0.1.關閉中."_s,
                                     u"Vestra-Server   門2  IP:127.0.0.1.關閉中."_s}));
}

TEST_F(MainWindow, ReconfigurationClosesChildrenThenEditsAndRestartsTheDoors)
{
    write_doors(2);
    auto form = start();
    form->findChild<QAction *>(u"menu_setup"_s)->trigger();
    // Two panels and the message window make three children; the menu command closes the first
    // itself, and two ticks close the rest.
    EXPECT_EQ(form->mdi_area()->subWindowList().size(), 2);
    form->sequencer().on_timer();
    form->sequencer().on_timer();
    EXPECT_TRUE(form->mdi_area()->subWindowList().isEmpty());

    // The next tick opens the door list editor modally; drop the second door there.
    QString editor_name;
    // Queued before the tick below, because that call blocks inside the modal editor. The editor's
    // own event loop then runs this function, which works the dialog and ends it with OK.
    QTimer::singleShot(0, [&] {
        QWidget *editor = QApplication::activeModalWidget();
        ASSERT_NE(editor, nullptr);
        // Copied out now, since the editor may be gone by the time the name is checked.
        editor_name = editor->objectName();
        auto *doors = editor->findChild<QListWidget *>(u"door_list"_s);
        doors->setCurrentRow(1);
        editor->findChild<QPushButton *>(u"remove_button"_s)->click();
        editor->findChild<QPushButton *>(u"ok_button"_s)->click();
    });
    // Returns only after the editor is closed and the doors are started again from the shortened
    // list, so the results can be read straight away.
    form->sequencer().on_timer();
    EXPECT_EQ(editor_name, u"para_file_select");
    EXPECT_EQ(panel_captions(*form), QStringList({u"門0  IP:127.0.0.1"_s}));
    EXPECT_EQ(form->state().door_count(), 1);
    ASSERT_NE(form->message_window(), nullptr);
    EXPECT_TRUE(form->message_window()->isVisible());
    // The closing state must be over, or the restarted station would still count as shutting down.
    EXPECT_FALSE(form->state().closing());
}

TEST_F(MainWindow, ChildRunningADialogIsClosedOnlyAfterItAndNeverAtOnce)
{
    write_doors(1);
    auto form = start();
    form->findChild<QAction *>(u"menu_cards"_s)->trigger();
    // QPointer turns null when the window is deleted, which lets the test tell a closed window
    // from a destroyed one.
    QPointer<QMdiSubWindow> cards = form->mdi_area()->activeSubWindow();
    ASSERT_EQ(form->mdi_area()->subWindowList().size(), 3);

    // The shutdown starts while the card window runs a dialog of its own.
    QPointer<QDialog> dialog = new QDialog(cards->widget());
    QStringList left_during_dialog;
    // Runs inside the event loop of dialog->exec() below, so the shutdown begins while the card
    // window's code is still on the call stack. Deleting that window now would destroy the dialog
    // that is executing.
    QTimer::singleShot(0, [&] {
        form->close();
        // close() and four ticks give five chances to close a child, yet only the panel and the
        // message window may go. The spare ticks show that the card window is passed over each
        // time.
        for (int tick = 0; tick < 4; ++tick) {
            form->sequencer().on_timer();
            // deleteLater() only posts an event. Sending those events here carries out any
            // deletion already requested, so a wrongly closed card window would really be gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        for (const QMdiSubWindow *child : form->mdi_area()->subWindowList())
            left_during_dialog.append(child->widget()->objectName());
        EXPECT_TRUE(form->isVisible());
        // Ends exec() below; up to this point the card window was held back by its dialog.
        dialog->reject();
    });
    dialog->exec();
    EXPECT_EQ(left_during_dialog, QStringList{u"Setting"_s});
    ASSERT_FALSE(cards.isNull());

    // The next tick closes it; the window goes from the event loop, not at once.
    form->sequencer().on_timer();
    // The closed window leaves the child list at once, but the object lives on until the deferred
    // delete is delivered, which the next lines do by hand.
    EXPECT_TRUE(form->mdi_area()->subWindowList().isEmpty());
    EXPECT_FALSE(cards.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(cards.isNull());
    // No children are left, so this further tick lets the main window go.
    form->sequencer().on_timer();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindow, PanelsAndMessageWindowIgnoreCloseRequestsOfTheirOwn)
{
    write_doors(1);
    auto form = start();
    // A marker in the door's shared state: if a refused close still ran the panel's cleanup, this
    // text could be lost.
    form->state().door_info[0] = u"kept"_s;
    QList<QMdiSubWindow *> children{form->panel_windows()[0], form->message_window()};
    for (QMdiSubWindow *child : children) {
        EXPECT_FALSE(has_close_box(child)) << child->widget()->objectName().toStdString();
        // close() returns false when the window refuses. These windows belong to the station and
        // go only through the sequencer.
        EXPECT_FALSE(child->close());
        EXPECT_TRUE(child->isVisible());
    }
    // The same refusal must hold when the whole MDI area asks. Pending deletes are delivered
    // before counting, so a window merely marked for deletion would show up as missing.
    form->mdi_area()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->mdi_area()->subWindowList().size(), 2);
    EXPECT_EQ(form->state().door_info[0], u"kept");

    // The card window keeps its close box.
    form->findChild<QAction *>(u"menu_cards"_s)->trigger();
    QMdiSubWindow *cards = form->mdi_area()->activeSubWindow();
    EXPECT_TRUE(has_close_box(cards));
    // The card window accepts the request, which brings the count back to the panel and the
    // message window.
    EXPECT_TRUE(cards->close());
    EXPECT_EQ(form->mdi_area()->subWindowList().size(), 2);
}

TEST_F(MainWindow, CardMenuShowsTheCardWindowAsAChild)
{
    auto form = start();
    form->findChild<QAction *>(u"menu_cards"_s)->trigger();
    QMdiSubWindow *active = form->mdi_area()->activeSubWindow();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->widget()->objectName(), u"Setting");
    form->findChild<QAction *>(u"menu_cards"_s)->trigger();
    // The second trigger brings back the existing card window; a new one would make three. With no
    // door list there are no panels, so the other child is the message window.
    EXPECT_EQ(form->mdi_area()->subWindowList().size(), 2);
}

TEST_F(MainWindow, PanelsShowTheirControllersState)
{
    CardReaderSimulator sim;
    sim.set_trace(false);
    QStringList paths;
    QList<quint16> ports;
    for (int n = 1; n <= 2; ++n) {
        // Port 0 asks for a free port and the result is the one in use; zero back means the
        // controller was not set up. The station number and password must match those written to
        // the door file below.
        const quint16 port = sim.add_controller(0, static_cast<std::uint8_t>(n), "pw");
        ASSERT_NE(port, 0);
        ports.append(port);
        DoorParameters params = DoorParameters::new_file_defaults();
        params.set_text(DoorSlot::location, QStringLiteral("門%1").arg(n));
        params.set_text(DoorSlot::reader_station, QString::number(n));
        params.set_text(DoorSlot::reader_ip, u"127.0.0.1"_s);
        params.set_text(DoorSlot::reader_port, QString::number(port));
        params.set_text(DoorSlot::reader_password, u"pw"_s);
        paths.append(dir.filePath(QStringLiteral("d%1.zel").arg(n)));
        ASSERT_TRUE(para_write(paths.last(), params));
    }
    ASSERT_TRUE(write_door_list(dir.filePath(u"Device_Data.ze0"_s), paths));
    auto form = start();
    const QList<QMdiSubWindow *> windows = form->panel_windows();
    ASSERT_EQ(windows.size(), 2);
    // The checks look at the second door, so a panel wired to the first door's controller or state
    // would be noticed.
    const auto *second = windows[1]->widget();
    const auto *release = second->findChild<QPushButton *>(u"Command2"_s);
    // The release button is enabled once the controller is connected. qWaitFor keeps the event
    // loop running, which the sockets on both sides need.
    ASSERT_TRUE(QTest::qWaitFor([&] { return release->isEnabled(); }));
    EXPECT_TRUE(second->findChild<QLineEdit *>(u"Text1"_s)->text().endsWith(u" 卡機伺服器已連線"));

    // Bit 0x01 reports a door that is not closed. Only the caption is waited for; the yellow lamp
    // and door_state value 1 are read right after it, so all three must change together.
    ASSERT_TRUE(sim.set_door(ports[1], 0x01));
    const auto *contact = second->findChild<QLabel *>(u"Label1_1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return contact->text() == u"Not-CLOSE"; }));
    EXPECT_EQ(second->findChild<Lamp *>(u"Shape1_1"_s)->colour(), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(form->state().door_state[1], 1);

    // Cutting the connection from the controller's side must disable the button again and put the
    // panel back to Off-Line.
    ASSERT_TRUE(sim.drop(ports[1]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !release->isEnabled(); }));
    EXPECT_EQ(second->findChild<QLabel *>(u"Label1_0"_s)->text(), u"Off-Line");
}

TEST_F(MainWindow, RemoteClientOpensADoorThroughTheMessageService)
{
    CardReaderSimulator sim;
    sim.set_trace(false);
    const quint16 controller = sim.add_controller(0, 1, "pw");
    ASSERT_NE(controller, 0);
    // The folder is created before the station starts, as the door file names it as the place for
    // the door's log.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"logs"_s)));
    DoorParameters params = DoorParameters::new_file_defaults();
    params.set_text(DoorSlot::location, u"大門"_s);
    params.set_text(DoorSlot::reader_station, u"1"_s);
    params.set_text(DoorSlot::reader_ip, u"127.0.0.1"_s);
    params.set_text(DoorSlot::reader_port, QString::number(controller));
    params.set_text(DoorSlot::reader_password, u"pw"_s);
    params.set_text(DoorSlot::reader_data_folder, dir.filePath(u"logs"_s));
    ASSERT_TRUE(para_write(dir.filePath(u"d.zel"_s), params));
    ASSERT_TRUE(write_door_list(dir.filePath(u"Device_Data.ze0"_s), {dir.filePath(u"d.zel"_s)}));
    auto form = start();
    auto *panel = qobject_cast<Vestra *>(form->panel_windows()[0]->widget());
    // An enabled release button only shows that the connection is up. The door counts as online
    // after a poll has been answered, so both steps are waited for in turn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->panel().release_enabled(); }));
    panel->panel().link()->poll_tick(); // the door goes On-Line; an Off-Line door is not opened
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->panel().link()->online(); }));
    // Level 4 with station 1 in its mask, and a level-2 onlooker.
    ASSERT_TRUE(form->cards().append({u"0000012345"_s, u"王小明"_s, u"41"_s, {}, u"pw4"_s}));
    ASSERT_TRUE(form->cards().append({u"0000012346"_s, u"林"_s, u"2"_s, {}, u"pw2"_s}));
    // start() asked for port 0, so the clients have to learn the real number from the running
    // service.
    const quint16 port =
        qobject_cast<Message *>(form->message_window()->widget())->service().port();

    // A third connection that never logs in gets no door events.
    MessageClient guard(u"guard"_s), onlooker(u"onlooker"_s), stranger(u"stranger"_s);
    guard.connect_to(u"127.0.0.1"_s, port);
    onlooker.connect_to(u"127.0.0.1"_s, port);
    stranger.connect_to(u"127.0.0.1"_s, port);
    guard.login(u"0000012345"_s, u"pw4"_s, u"guard"_s);
    onlooker.login(u"0000012346"_s, u"pw2"_s, u"onlooker"_s);
    // Both ask for door events; the onlooker's mask holds no door.
    guard.subscribe();
    onlooker.subscribe();
    // Login and subscription are each answered with one message, and both are awaited together.
    // The first repeats the level and mask from the card, 4 and 1; the second carries the mask in
    // force.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return guard.messages().size() == 2 && onlooker.messages().size() == 2; }));
    EXPECT_EQ(guard.messages()[0], (RemoteMessage{1, {u"4"_s, u"1"_s}}));
    EXPECT_EQ(guard.messages()[1], (RemoteMessage{7, {u"1"_s}}));
    EXPECT_EQ(onlooker.messages()[1], (RemoteMessage{7, {u"0"_s}}));

    // Sent before the guard's command: if the level were not checked, the onlooker's card number
    // could take the door's slot and the comparison below would fail.
    onlooker.command(0, 0); // level 2: not allowed
    guard.command(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->state().remote_card[0].isEmpty(); }));
    EXPECT_EQ(form->state().remote_card[0], u"0000012345");
    EXPECT_EQ(sim.stats(controller)->relay_ons, 0) << "the command waits for the door's tick";
    // The accepted command is held in remote_card until this tick turns it into a relay frame for
    // the controller. The slot is then empty again, so the door opens once and not at every poll.
    panel->panel().link()->poll_tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.stats(controller)->relay_ons == 1; }));
    EXPECT_TRUE(form->state().remote_card[0].isEmpty());

    QString logs;
    // The log's file name is not assumed: all files in the folder are read and joined, and one
    // that cannot be read counts as empty.
    for (const QString &name : QDir(dir.filePath(u"logs"_s)).entryList(QDir::Files))
        logs += read_text_file(dir.filePath(u"logs/"_s + name)).value_or(QString());
    EXPECT_TRUE(logs.contains(u"0000012345"_s)) << logs.toStdString();
    EXPECT_TRUE(logs.contains(u"遙控開門"_s)) << logs.toStdString();
    // The panel's message reaches the message window's event list and the
    // event feed of the subscribed client whose mask covers the door.
    EXPECT_TRUE(form->state().event_list().contains(u"遙控開門:0000012345"_s))
        << form->state().event_list().toStdString();
    // Looks for door 0's event by its beginning, the location, and its end, the action with the
    // card number; what stands between is left open. An empty string means not found, so the
    // function can be called again while waiting.
    const auto opened = [](const MessageClient &client) {
        const auto found = std::find_if(
            client.events().begin(), client.events().end(), [](const DoorEvent &event) {
                return event.door == 0 && event.message.startsWith(u"大門/")
                       && event.message.endsWith(u" 遙控開門:0000012345");
            });
        return found == client.events().end() ? QString() : found->message;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened(guard).isEmpty(); }));
    // The event list holds the same message with the door index in front, so the local list and
    // the remote feed must agree word for word.
    EXPECT_TRUE(form->state().event_list().contains(u"0:"_s + opened(guard)))
        << opened(guard).toStdString();
    // Checked only once the guard has its event; any earlier, an empty list would prove nothing.
    EXPECT_TRUE(onlooker.events().isEmpty());
    // Still connected, so its silence comes from not having logged in and not from a lost
    // connection.
    EXPECT_TRUE(stranger.connected());
    EXPECT_TRUE(stranger.events().isEmpty());
    EXPECT_TRUE(stranger.messages().isEmpty());
}

TEST_F(MainWindow, PanelLayoutTextsAndColours)
{
    // These door files leave the card reader out of use, as the message at the end confirms, so
    // the panel shows its resting state with both buttons disabled.
    write_doors(1);
    auto form = start();
    auto *panel = qobject_cast<Vestra *>(form->panel_windows()[0]->widget());
    ASSERT_NE(panel, nullptr);
    struct Case
    {
        const char16_t *name;
        QRect twips;
        const char16_t *text;
    };
    // Positions are given in twips and turned into pixels by twips_rect. Texts are compared
    // exactly, so the runs of spaces inside the captions count.
    const Case labels[] = {
        {u"Label5", twips_rect(480, 2205, 735, 225), u"ALARM"},
        {u"Label6_1", twips_rect(1260, 2205, 645, 225), u"MOTION"},
        {u"Label6_0", twips_rect(1995, 2205, 420, 180), u"REC"},
        {u"Mic", twips_rect(2460, 2205, 690, 180), u"MIC OFF"},
        {u"Label3_0", twips_rect(120, 2520, 1000, 195), u"連      線"},
        {u"Label3_1", twips_rect(120, 2770, 1000, 195), u"門窗感應器"},
        {u"Label3_2", twips_rect(120, 3030, 1000, 195), u"門      鈴"},
        {u"Label1_0", twips_rect(1440, 2520, 780, 195), u"Off-Line"},
        {u"Label1_1", twips_rect(1440, 2770, 780, 195), u"OPEN"},
        {u"Label1_2", twips_rect(1440, 3030, 780, 195), u"OFF"},
        {u"Label2", twips_rect(120, 3360, 480, 195), u"訊  息"},
    };
    for (const Case &c : labels) {
        const auto *label = panel->findChild<QLabel *>(QString::fromUtf16(c.name));
        ASSERT_NE(label, nullptr) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(label->geometry(), c.twips) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(label->text(), QString::fromUtf16(c.text));
    }
    EXPECT_EQ(panel->findChild<QLabel *>(u"Label5"_s)->toolTip(), u"快點2下可解除警戒狀態");
    EXPECT_EQ(panel->findChild<QLabel *>(u"Label5"_s)->palette().color(QPalette::Window),
              QColor(0x80, 0x80, 0x80));

    const auto *release = panel->findChild<QPushButton *>(u"Command2"_s);
    EXPECT_EQ(release->text(), u"暫       開");
    EXPECT_EQ(release->geometry(), twips_rect(2220, 2500, 840, 350));
    EXPECT_FALSE(release->isEnabled());
    const auto *special = panel->findChild<QPushButton *>(u"Command5"_s);
    EXPECT_EQ(special->text(), u"特殊功能");
    EXPECT_FALSE(special->isEnabled());
    EXPECT_EQ(panel->findChild<QWidget *>(u"Shape1_2"_s)->geometry(),
              twips_rect(1160, 3030, 195, 195));
    const auto *message = panel->findChild<QLineEdit *>(u"Text1"_s);
    EXPECT_EQ(message->geometry(), twips_rect(615, 3330, 2460, 240));
    // Only the end of the message is pinned; whatever comes before it is left open.
    EXPECT_TRUE(message->text().endsWith(u"卡機停用"));
}

} // namespace
} // namespace vestra
