/*
 * Drives the door settings form as a user would, with keys, clicks, pastes and tab changes, then
 * checks the visible controls, the editor behind them and the bytes saved to disk. Controls are
 * looked up by object name, so the tests depend on those names and not on the layout. All tests
 * but the last hand the form a fake environment whose fields script the file choice, the drive
 * sizes and the yes/no answers, and record chooser titles, messages and beeps. A scripted field
 * has to be set before the step that uses it. The last test builds the form without that
 * environment and scripts the prompts instead.
 */
#include "media/live/live_video_ctrl.h"
#include "media/live/live_video_view.h"
#include "setup/ui/user_setting.h"
#include "sim/videoserver/video_server_simulator.h"
#include "tests/setup/fake_environment.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Each TEST_F gets a fresh form and environment, so text, ticks, recorded messages and the beep
// count don't carry over between tests.
class UserSettingTest : public ::testing::Test
{
protected:
    // Searches nested children too and matches both object name and type, so a control of another
    // class counts as missing. EXPECT is used because ASSERT can't leave a function that returns a
    // value; a miss is reported by name and null goes back to the caller.
    template <typename T = QWidget> T *find(const char16_t *name)
    {
        T *control = form.findChild<T *>(QString::fromUtf16(name));
        EXPECT_NE(control, nullptr) << QString::fromUtf16(name).toStdString();
        return control;
    }
    QLineEdit *box(const char16_t *name) { return find<QLineEdit>(name); }

    // Must stay above form: members are built in declaration order and destroyed in reverse, so
    // the environment exists before the form is given its address and outlives it.
    testing::FakeEnvironment env;
    User_Setting form{&env};
};

TEST_F(UserSettingTest, StartsWithTheVideoTabAndTheInitialValues)
{
    form.show();
    EXPECT_EQ(form.windowTitle(), u"參數設定");
    EXPECT_EQ(form.size(), QSize(553, 475));
    auto *tabs = find<QTabWidget>(u"tabs");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0), u"影像設定");
    EXPECT_EQ(tabs->tabText(1), u"卡機設定");
    EXPECT_EQ(tabs->tabText(2), u"警報設定");

    EXPECT_EQ(box(u"video_channel")->text(), u"1");
    EXPECT_EQ(box(u"reader_station")->text(), u"0");
    EXPECT_EQ(find<QLabel>(u"video_ip_label")->text(), u"影   像  IP：");
    EXPECT_EQ(find<QLabel>(u"reader_ip_label")->text(), u"卡  機  IP ：");
    EXPECT_EQ(find<QCheckBox>(u"door_password_enabled")->text(), u"  啟 用");
    EXPECT_TRUE(find<QRadioButton>(u"swipe_video")->isChecked());
    EXPECT_TRUE(find<QRadioButton>(u"output_unused")->isChecked());
    auto *seconds = find<QComboBox>(u"rec_seconds");
    EXPECT_EQ(seconds->currentText(), u"10");
    EXPECT_EQ(seconds->count(), 10);
    EXPECT_EQ(seconds->itemText(9), u"300");
    // The slider counts in percent, not megabytes; a saved capacity is converted through the
    // measured drive space.
    EXPECT_EQ(find<QSlider>(u"capacity_slider")->maximum(), 100);

    // Station number 0: the reader group is off but its number stays editable.
    EXPECT_TRUE(box(u"reader_station")->isEnabled());
    EXPECT_FALSE(box(u"reader_ip")->isEnabled());
    EXPECT_FALSE(find<QRadioButton>(u"output_special")->isEnabled());

    // The whole list is compared, so showing and starting the form together bring up the file
    // chooser exactly once.
    form.start();
    EXPECT_EQ(env.chooser_titles, QStringList{u"使用者參數檔載入"_s});
}

// Keys are judged one at a time: a refused key is dropped and the ones after it still count,
// unlike a paste, which is refused whole.
TEST_F(UserSettingTest, TypedKeysPassTheBoxFilters)
{
    form.show();
    // Letters refused, a sixth digit too.
    QTest::keyClicks(box(u"video_port"), u"1a234567"_s);
    EXPECT_EQ(box(u"video_port")->text(), u"12345");
    QTest::keyClicks(box(u"video_ip"), u"10.a0"_s);
    EXPECT_EQ(box(u"video_ip")->text(), u"10.0");
    // Ticking this lets letters into the address box, so x is taken where the a of 10.a0 was
    // dropped. The text already there stays.
    find<QCheckBox>(u"internet")->click();
    QTest::keyClicks(box(u"video_ip"), u"x"_s);
    EXPECT_EQ(box(u"video_ip")->text(), u"10.0x");
    QTest::keyClick(box(u"video_ip"), Qt::Key_Backspace);
    EXPECT_EQ(box(u"video_ip")->text(), u"10.0");
    QTest::keyClicks(box(u"location"), u"Gate,1."_s);
    EXPECT_EQ(box(u"location")->text(), u"Gate1");

    box(u"video_port")->clear();
    // After four keys 7000 is still in range; the fifth makes 70000, above 65535, and the box is
    // emptied instead of going back to 7000. The length limit can't catch this, since five digits
    // are allowed.
    QTest::keyClicks(box(u"video_port"), u"70000"_s);
    EXPECT_EQ(box(u"video_port")->text(), u"");
    EXPECT_EQ(find<QLabel>(u"message_line")->text(),
              u"Input card machine password, less than 65536 ");
    // The count covers the whole test, so the letters, punctuation and surplus digits refused
    // earlier made no sound.
    EXPECT_EQ(env.beeps, 1);

    QTest::keyClicks(box(u"reader_station"), u"5"_s);
    EXPECT_TRUE(box(u"reader_ip")->isEnabled());
}

TEST_F(UserSettingTest, PastedTextPassesTheBoxFiltersAsAWhole)
{
    form.show();
    const auto paste_keys = [](QLineEdit *box) {
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    };
    // The caller owns the menu from createStandardContextMenu(), hence the unique_ptr. Qt decides
    // whether Paste is enabled while building the menu, so the clipboard has to be filled before
    // this runs.
    const auto paste_menu = [](QLineEdit *box) {
        const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        const QList<QAction *> actions = menu->actions();
        // The action's text can carry its shortcut after the name, so only the start is compared.
        // This relies on Qt's untranslated menu texts.
        const auto paste = std::find_if(actions.begin(), actions.end(), [](QAction *action) {
            return action->text().startsWith(u"&Paste");
        });
        // A failure returns from this lambda only, not from the test, and keeps the end iterator
        // from being dereferenced.
        ASSERT_NE(paste, actions.end());
        (*paste)->trigger();
    };
    struct Case
    {
        const char16_t *box;
        // The same value in the form's editor, used to check that box and editor agree after a
        // refused paste as well as an accepted one.
        DoorSlot slot;
        QString clipboard;
        // Empty means the paste was refused as a whole: 12a45 doesn't become 1245, and 123456
        // isn't cut to 12345.
        const char16_t *shown;
    };
    const Case cases[] = {
        {u"video_port", DoorSlot::video_port, u"12a45"_s, u""},  // a letter among digits
        {u"video_port", DoorSlot::video_port, u"123456"_s, u""}, // one digit too many
        {u"video_port", DoorSlot::video_port, u"8080"_s, u"8080"},
        {u"location", DoorSlot::location, u"Gate,1"_s, u""},
        {u"location", DoorSlot::location, u"Gate\n2"_s, u""}, // a line break no key puts in
        {u"location", DoorSlot::location, u"大門"_s, u"大門"},
        {u"video_ip", DoorSlot::video_ip, u"10.0.0.x"_s, u""},
        {u"reader_station", DoorSlot::reader_station, u"12"_s, u"12"},
    };
    // The two lambdas have different types; wrapping both in std::function gives the list a single
    // element type.
    for (const auto &paste : {std::function<void(QLineEdit *)>(paste_keys),
                              std::function<void(QLineEdit *)>(paste_menu)}) {
        for (const Case &c : cases) {
            QLineEdit *target = box(c.box);
            // Without this a case would paste into leftovers, such as the 8080 of an earlier case
            // or the station box's initial 0, and an empty result would prove nothing.
            target->clear();
            QGuiApplication::clipboard()->setText(c.clipboard);
            paste(target);
            EXPECT_EQ(target->text(), QString::fromUtf16(c.shown)) << c.clipboard.toStdString();
            EXPECT_EQ(form.editor().text(c.slot), target->text());
        }
    }
}

TEST_F(UserSettingTest, ControlsFollowTheirOptionsAndTabs)
{
    form.show();
    // click() does nothing on a disabled button, and station number 0 keeps the reader group off,
    // so a number has to be typed before a reader output can be chosen.
    QTest::keyClicks(box(u"reader_station"), u"2"_s);
    auto *alarm = find<QCheckBox>(u"alarm_output");
    alarm->click();
    // Choosing this output both unticks and locks the separate alarm box, so the tick made just
    // above is lost.
    find<QRadioButton>(u"output_reader_alarm")->click();
    EXPECT_FALSE(alarm->isChecked());
    EXPECT_FALSE(alarm->isEnabled());

    auto *settings = find<QCheckBox>(u"motion_settings");
    EXPECT_FALSE(settings->isEnabled());
    find<QCheckBox>(u"motion_detect")->click();
    EXPECT_TRUE(settings->isEnabled());

    auto *preview = find(u"preview");
    auto *tabs = find<QTabWidget>(u"tabs");
    // The preview is 533 wide on this tab once the settings are ticked. Moving to tab 1 hides it
    // and clears that tick, so tab 0 shows it again at 276.
    tabs->setCurrentIndex(2);
    settings->click();
    EXPECT_EQ(preview->width(), 533);
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(settings->isChecked());
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->width(), 276);
}

TEST_F(UserSettingTest, OpenedFileFillsTheControlsAndSaveWritesThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QDir::toNativeSeparators(dir.path());
    const QString path = QDir::toNativeSeparators(dir.filePath(u"door.zel"_s));
    const QByteArray quoted_folder = '"' + folder.toUtf8() + "\"\r\n";
    // One value per line, each ended by CRLF. Quoting belongs to the format: the station "7" has
    // quotes, the option 2 has none, and saving must reproduce both. The door name is given as
    // Big5 bytes, so it is converted on the way in and out.
    const QByteArray file = "\"\xa4\x6a\xaa\xf9\"\r\n\"10.0.0.5\"\r\n\"8080\"\r\n\"1\"\r\n\"\"\r\n"
                            "\"\"\r\n\"7\"\r\n\"10.0.0.9\"\r\n\"4001\"\r\n\"\"\r\n2\r\n\"Bell\"\r\n"
                            "\"4321\"\r\n0\r\n\"\"\r\n\"\"\r\n0\r\n"
                            + quoted_folder + "1\r\n" + quoted_folder + "0\r\n" + quoted_folder
                            + "60\r\n0\r\n0\r\n0\r\n#TRUE#\r\n0\r\n\"0\"\r\n\"0\"\r\n0\r\n\"0\"\r\n"
                              "\"0\"\r\n1\r\n"
                            + quoted_folder + "2560\r\n";
    testing::write_bytes(path, file);
    // The expected label fits a megabyte of 1,024,000 bytes: 20480000000 gives 20000 in total, and
    // 10485760000 gives 10240, half of which is the 5120 shown as available.
    env.drive = DriveSpace{20480000000, 10485760000};
    // Plays the user picking a file: the callback answers by filling in the request it is handed.
    env.chooser = [path](ChooserRequest &request) {
        request.mode = chooser_mode::existing_file_chosen;
        request.path = path;
    };
    form.show();
    form.start();

    EXPECT_EQ(form.windowTitle(), u"參數載入："_s + path);
    EXPECT_EQ(box(u"location")->text(), u"大門");
    EXPECT_EQ(box(u"video_port")->text(), u"8080");
    EXPECT_EQ(box(u"special_name")->text(), u"Bell");
    EXPECT_TRUE(box(u"special_name")->isEnabled());
    EXPECT_TRUE(box(u"reader_ip")->isEnabled());
    EXPECT_TRUE(find<QRadioButton>(u"output_special")->isChecked());
    EXPECT_TRUE(find<QRadioButton>(u"swipe_photo")->isChecked());
    EXPECT_TRUE(find<QRadioButton>(u"swipe_photo")->isEnabled());
    EXPECT_TRUE(find<QCheckBox>(u"fulltime_rec_enabled")->isChecked());
    EXPECT_EQ(find<QComboBox>(u"rec_seconds")->currentText(), u"60");
    // 2560 MB from the file out of the 5120 MB available is 50 percent.
    EXPECT_EQ(find<QSlider>(u"capacity_slider")->value(), 50);
    EXPECT_EQ(find<QLabel>(u"capacity_label")->text(), u"錄影容量：2560MB");
    EXPECT_EQ(find<QLabel>(u"space_label")->text(), u"可用 / 總空間容量：5120/20000MB");

    env.answers = {true};
    find<QPushButton>(u"save_button")->click();
    // Comparing bytes covers what the controls can't show, such as quoting, line ends and the
    // encoding of the door name.
    EXPECT_EQ(testing::read_bytes(path), file);
    EXPECT_EQ(form.windowTitle(), u"參數設定");

    // The slider moved by hand sets the capacity from the measured drive.
    find<QSlider>(u"capacity_slider")->setValue(25);
    // 25 percent of 5120 MB.
    EXPECT_EQ(find<QLabel>(u"capacity_label")->text(), u"錄影容量：1280MB");
}

TEST_F(UserSettingTest, ValueLongerThanItsBoxLimitIsShownAndSavedWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir::toNativeSeparators(dir.filePath(u"door.zel"_s));
    const QByteArray folder = '"' + QDir::toNativeSeparators(dir.path()).toUtf8() + '"';
    // Slot 8, the reader port, holds seven characters; slot 4 is the video user.
    const auto door_file = [&](const QByteArray &user, const QByteArray &port) -> QByteArray {
        // Only user and port vary, so the expected file differs from the opened one in just the
        // two edited values. The 36 values give 35 separators, and the one added after the join
        // ends the last line.
        const QList<QByteArray> values = {"\"Gate\"",
                                          "\"10.0.0.5\"",
                                          "\"8080\"",
                                          "\"1\"",
                                          '"' + user + '"',
                                          "\"\"",
                                          "\"7\"",
                                          "\"10.0.0.9\"",
                                          '"' + port + '"',
                                          "\"\"",
                                          "0",
                                          "\"\"",
                                          "\"\"",
                                          "0",
                                          "\"\"",
                                          "\"\"",
                                          "0",
                                          folder,
                                          "0",
                                          folder,
                                          "0",
                                          folder,
                                          "10",
                                          "0",
                                          "0",
                                          "0",
                                          "#FALSE#",
                                          "0",
                                          "\"0\"",
                                          "\"0\"",
                                          "0",
                                          "\"0\"",
                                          "\"0\"",
                                          "0",
                                          "\"\"",
                                          "0"};
        return values.join("\r\n") + "\r\n";
    };
    testing::write_bytes(path, door_file("", "0004001"));
    form.show();
    form.open(path);
    // An empty list means that opening raised no message; if it did, the messages are printed with
    // the failure.
    ASSERT_TRUE(env.shown.isEmpty()) << env.shown.join(u'|').toStdString();
    QLineEdit *port = box(u"reader_port");
    EXPECT_EQ(port->text(), u"0004001");

    // Typing past the limit is still refused; an edit changes the whole value.
    port->end(false);
    // The cursor is at the end with nothing selected, so an accepted 9 would lengthen the text and
    // not replace it.
    QTest::keyClicks(port, u"9"_s);
    EXPECT_EQ(port->text(), u"0004001");
    QTest::keyClick(port, Qt::Key_Backspace);
    // Six characters are still more than typing allows, yet the edit isn't cut down to five.
    EXPECT_EQ(port->text(), u"000400");
    QTest::keyClicks(box(u"video_user"), u"admin"_s);

    env.answers = {true};
    find<QPushButton>(u"save_button")->click();
    ASSERT_TRUE(env.shown.isEmpty()) << env.shown.join(u'|').toStdString();
    EXPECT_EQ(testing::read_bytes(path), door_file("admin", "000400"));
}

TEST_F(UserSettingTest, PreviewShowsTheVideoServersPictureAndItsMotionWindows)
{
    VideoServerSimulator simulator;
    QString error;
    // The test reads the port back from the server, so it needs no fixed number that might already
    // be in use.
    VideoServer *server = simulator.add_server(
        {u"Door"_s, 0, "mp4v", QSize(176, 144), 5, u"admin"_s, u"pw"_s, {}}, &error);
    ASSERT_TRUE(server) << error.toStdString();
    form.show();
    box(u"video_ip")->setText(u"127.0.0.1"_s);
    box(u"video_port")->setText(QString::number(server->port()));
    box(u"video_user")->setText(u"admin"_s);
    box(u"video_password")->setText(u"pw"_s);
    find<QPushButton>(u"connect_button")->click();

    auto *view = find<LiveVideoView>(u"preview");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->stream_count() == 1; }, 10000));
    // Server and form share this thread. qWaitFor runs the event loop between tries, and each try
    // ticks the server, until a picture has reached the view. A plain sleep would stall both ends.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            server->tick();
            return !view->ctrl().picture().isNull();
        },
        10000));
    EXPECT_EQ(view->ctrl().picture().size(), QSize(176, 144));

    find<QTabWidget>(u"tabs")->setCurrentIndex(2);
    // Has to come before the next click, because motion_settings is disabled until detection is
    // on.
    find<QCheckBox>(u"motion_detect")->click();
    find<QCheckBox>(u"motion_settings")->click();
    EXPECT_TRUE(view->ctrl().show_settings());
    EXPECT_EQ(view->width(), 533);
    find<QTabWidget>(u"tabs")->setCurrentIndex(0);
    EXPECT_FALSE(view->ctrl().show_settings());
    EXPECT_EQ(view->width(), 276);
}

TEST(UserSettingOwnEnvironment, TellsAndAsksThroughThePrompts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QDir::toNativeSeparators(dir.path());
    const QString path = QDir::toNativeSeparators(dir.filePath(u"short.zel"_s));
    testing::write_bytes(path, "\"Gate\"\r\n");
    // Declared before the form so that it outlives it. The form gets no environment here, yet its
    // messages and questions must arrive in this object.
    testing::ScriptedPrompts prompts;
    User_Setting form;
    form.show();
    form.open(path);
    EXPECT_EQ(prompts.shown, QStringList{u"不正確參數檔"_s});
    // A one-line file is rejected, but its path stays in the title and is still the one written by
    // the later save.
    EXPECT_EQ(form.windowTitle(), u"參數載入："_s + path + u" 不正確參數檔");

    for (const char16_t *name : {u"reader_data_folder", u"swipe_folder", u"event_folder"})
        form.findChild<QLineEdit *>(QString::fromUtf16(name))->setText(folder);
    prompts.yes_no_answers = {true};
    form.findChild<QPushButton *>(u"save_button"_s)->click();
    EXPECT_EQ(prompts.asked, QStringList{ParameterEditor::kSavedQuestion});
    EXPECT_EQ(form.windowTitle(), u"參數設定");
    // The file has grown from one line to a full set, with one CRLF per slot.
    EXPECT_EQ(testing::read_bytes(path).count("\r\n"), kDoorSlotCount);
}

} // namespace
} // namespace vestra
