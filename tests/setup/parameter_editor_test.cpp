/*
 * Exercises the parameter editor without a window: tests set values by slot, call the actions
 * behind the buttons, then compare the editor's state, the saved bytes and the requests noted by
 * the fakes. Chooser and question replies have to be in place before the action that uses them. A
 * save needs a named file and valid required values; afterwards a question decides whether the
 * editor lets go of the file or quits. The last test leaves the fakes aside and checks the drive
 * arithmetic and a real drive.
 */
#include "doorparams/file_chooser.h"
#include "setup/parameter_editor.h"
#include "tests/setup/fake_environment.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// 大門 in Big5.
const QByteArray kGateBig5 = QByteArrayLiteral("\xa4\x6a\xaa\xf9");

// The line form of a quoted value. It writes UTF-8, which equals Big5 only for ASCII text, so the
// gate's name uses kGateBig5 instead.
QByteArray quoted(const QString &text)
{
    return '"' + text.toUtf8() + "\"\r\n";
}

// An editor joined to fresh fakes and a temporary folder tree. The helpers install chooser replies
// or fill in the values a save requires.
class ParameterEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // These folders must really exist, because a save refuses reader data, swipe and event
        // folders that do not.
        for (const char16_t *folder : {u"rec", u"rec/img", u"rec/ev", u"rec/video"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromUtf16(folder)));
    }

    QString native(const QString &name) const
    {
        return QDir::toNativeSeparators(dir.filePath(name));
    }

    // The chooser's answer to "新增" with name typed in the temporary folder.
    void chooser_names(const QString &name)
    {
        // The name is captured by value, since the callback runs after this function has returned.
        // FileChooser::add builds the path, so the tests get file names as the chooser's own code
        // makes them.
        env.chooser = [this, name](ChooserRequest &request) {
            request.mode = chooser_mode::new_file_named;
            request.path = FileChooser::add(native({}), name).path;
        };
    }
    // Replies as if an existing file had been picked; the file itself has to be written by the
    // test.
    void chooser_opens(const QString &path)
    {
        env.chooser = [path](ChooserRequest &request) {
            request.mode = chooser_mode::existing_file_chosen;
            request.path = path;
        };
    }
    void chooser_picks_folder(const QString &folder)
    {
        env.chooser = [folder](ChooserRequest &request) {
            // The editor must ask in folder mode. The reply clears the mode, and an empty folder
            // stands for a cancelled choice.
            EXPECT_EQ(request.mode, chooser_mode::folder);
            request.folder = folder;
            request.mode.clear();
        };
    }

    // Sets the location and the three folders that a save insists on. The full-time folder is left
    // out, as it may be empty or missing.
    void fill_required(const QString &location = u"大門"_s)
    {
        editor.set_text(DoorSlot::location, location);
        editor.set_text(DoorSlot::reader_data_folder, native(u"rec"_s));
        editor.set_text(DoorSlot::swipe_folder, native(u"rec/img"_s));
        editor.set_text(DoorSlot::event_folder, native(u"rec/ev"_s));
    }

    // A save of a new file with the required values set, then arrange's
    // change, must be refused with message alone and write nothing.
    void expect_save_refused(const std::function<void(ParameterEditor &)> &arrange,
                             const QString &message, const std::string &why)
    {
        // A new editor and environment for each case keep messages and values of earlier cases out
        // of the comparison.
        testing::FakeEnvironment fresh_env;
        ParameterEditor fresh(fresh_env, preview);
        fresh_env.chooser = [this](ChooserRequest &request) {
            request.mode = chooser_mode::new_file_named;
            request.path = native(u"refused.zel"_s);
        };
        fresh.file_select_process();
        fresh.set_text(DoorSlot::location, u"大門"_s);
        fresh.set_text(DoorSlot::reader_data_folder, native(u"rec"_s));
        fresh.set_text(DoorSlot::swipe_folder, native(u"rec/img"_s));
        fresh.set_text(DoorSlot::event_folder, native(u"rec/ev"_s));
        // Runs after the good values are set, so it can spoil one of them and leave the others
        // valid.
        arrange(fresh);
        fresh.save();
        EXPECT_EQ(fresh_env.shown, QStringList{message}) << why;
        EXPECT_EQ(fresh.message_line(), message) << why;
        // The question that follows a successful save must not come up.
        EXPECT_TRUE(fresh_env.asked.isEmpty()) << why;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"refused.zel"_s))) << why;
    }

    // A complete door file as another program might have left it.
    QByteArray full_file(int values = kDoorSlotCount) const
    {
        const QList<QByteArray> lines = {'"' + kGateBig5 + "\"\r\n",
                                         quoted(u"10.0.0.5"_s),
                                         quoted(u"8080"_s),
                                         quoted(u"2"_s),
                                         quoted(u"admin"_s),
                                         quoted(u"pw"_s),
                                         quoted(u"3"_s),
                                         quoted(u"10.0.0.9"_s),
                                         quoted(u"4001"_s),
                                         quoted(u"1234"_s),
                                         "2\r\n",
                                         quoted(u"Bell"_s),
                                         quoted(u"4321"_s),
                                         "1\r\n",
                                         quoted(u"5555"_s),
                                         quoted(u"6666"_s),
                                         "1\r\n",
                                         quoted(native(u"rec"_s)),
                                         "1\r\n",
                                         quoted(native(u"rec/img"_s)),
                                         "1\r\n",
                                         quoted(native(u"rec/ev"_s)),
                                         "30\r\n",
                                         "1\r\n",
                                         "1\r\n",
                                         "1\r\n",
                                         "#TRUE#\r\n",
                                         "1\r\n",
                                         quoted(u"7"_s),
                                         quoted(u"30"_s),
                                         "1\r\n",
                                         quoted(u"18"_s),
                                         quoted(u"5"_s),
                                         "1\r\n",
                                         quoted(native(u"rec/video"_s)),
                                         "2560\r\n"};
        QByteArray bytes;
        for (int n = 0; n < values; ++n)
            bytes += lines[n];
        return bytes;
    }

    QTemporaryDir dir;
    testing::FakeEnvironment env;
    testing::FakePreview preview;
    // Declared after the two fakes because it is built on them and must be destroyed before them.
    ParameterEditor editor{env, preview};
};

TEST_F(ParameterEditorTest, NewFileIsSavedFromTheValuesShown)
{
    chooser_names(u"door1"_s);
    editor.file_select_process();
    const QString path = native(u"door1.zel"_s);
    EXPECT_EQ(env.chooser_titles, QStringList{u"使用者參數檔載入"_s});
    EXPECT_EQ(editor.caption(), u"新增參數檔，檔案名稱："_s + path);

    fill_required();
    // Yes to the question asked after the save.
    env.answers = {true};
    editor.save();

    // Slots nobody set are written with their defaults: channel "1", 10 on the line after the
    // event folder, and an empty line without quotes for the capacity that was never measured.
    // Whether a value has quotes depends on its slot, not on its content, since both 0 and "0"
    // occur.
    const QByteArray expected =
        '"' + kGateBig5 + "\"\r\n" + "\"\"\r\n\"\"\r\n\"1\"\r\n\"\"\r\n\"\"\r\n\"0\"\r\n"
        + "\"\"\r\n\"\"\r\n\"\"\r\n0\r\n\"\"\r\n\"\"\r\n0\r\n\"\"\r\n\"\"\r\n0\r\n"
        + quoted(native(u"rec"_s)) + "0\r\n" + quoted(native(u"rec/img"_s)) + "0\r\n"
        + quoted(native(u"rec/ev"_s))
        + "10\r\n0\r\n0\r\n0\r\n#FALSE#\r\n0\r\n\"0\"\r\n\"0\"\r\n0\r\n\"0\"\r\n\"0\"\r\n0\r\n"
        + "\"\"\r\n\r\n";
    EXPECT_EQ(testing::read_bytes(path), expected);
    EXPECT_EQ(env.asked, QStringList{ParameterEditor::kSavedQuestion});
    // Yes: no file is open any more, the values stay as the next template.
    EXPECT_EQ(editor.caption(), u"參數設定");
    EXPECT_TRUE(editor.request().path.isEmpty());
    EXPECT_EQ(editor.text(DoorSlot::location), u"大門");
    EXPECT_EQ(env.quits, 0);
}

TEST_F(ParameterEditorTest, NewFileNameGetsTheExtensionUnlessItEndsInExactCase)
{
    // One editor saves three files in a row, each yes freeing it for the next name. Endings .zel
    // and .ZEL are kept, while the mixed .Zel counts as part of the name and gets .zel added.
    for (const auto &[typed, saved] :
         {std::pair{u"door1"_s, u"door1.zel"_s}, std::pair{u"door2.ZEL"_s, u"door2.ZEL"_s},
          std::pair{u"door3.Zel"_s, u"door3.Zel.zel"_s}}) {
        chooser_names(typed);
        editor.file_select_process();
        fill_required();
        env.answers = {true};
        editor.save();
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(saved))) << saved.toStdString();
    }
}

TEST_F(ParameterEditorTest, OpenedFileIsShownAndSavesByteForByte)
{
    const QString path = native(u"gate.zel"_s);
    testing::write_bytes(path, full_file());
    // Set before the file is opened, because opening measures the drive. The figures use megabytes
    // of 1024 * 1000 bytes: 20971520000 / 1024000 = 20480.
    env.drive = DriveSpace{20971520000, 10485760000};
    chooser_opens(path);
    editor.file_select_process();

    EXPECT_EQ(editor.caption(), u"參數載入："_s + path);
    EXPECT_TRUE(env.shown.isEmpty());
    EXPECT_EQ(editor.text(DoorSlot::location), u"大門");
    EXPECT_EQ(editor.text(DoorSlot::arm_end_hour), u"18");
    EXPECT_EQ(editor.output_mode(), 2);
    EXPECT_TRUE(editor.special_function_enabled());
    EXPECT_TRUE(editor.reader_group_enabled());
    EXPECT_TRUE(editor.photo_chosen());
    EXPECT_TRUE(editor.checked(DoorSlot::alarm_output));
    EXPECT_TRUE(editor.settings_enabled());
    // The drive of the full-time folder: half of 10485760000 free bytes is
    // 5120 MB, of which the stored 2560 MB is half.
    EXPECT_EQ(env.measured, QStringList{native(u"rec/video"_s)});
    EXPECT_EQ(editor.space_text(), u"可用 / 總空間容量：5120/20480MB");
    EXPECT_EQ(editor.capacity_text(), u"錄影容量：2560MB");
    EXPECT_EQ(editor.slider(), 50);

    env.answers = {true};
    editor.save();
    // Nothing was edited, so quotes, bare numbers and the #TRUE# form must all come back
    // unchanged.
    EXPECT_EQ(testing::read_bytes(path), full_file());
}

TEST_F(ParameterEditorTest, ShortFileIsReportedShownAndSavedComplete)
{
    const QString path = native(u"short.zel"_s);
    // 26 values are slots 0 to 25. The alarm flag at index 25 is the last one read, and the arm
    // start hour lies beyond the end and keeps its default of 0.
    testing::write_bytes(path, full_file(26));
    chooser_opens(path);
    editor.file_select_process();

    EXPECT_EQ(env.shown, QStringList{u"不正確參數檔"_s});
    EXPECT_EQ(editor.caption(), u"參數載入："_s + path + u" 不正確參數檔");
    EXPECT_EQ(editor.text(DoorSlot::special_name), u"Bell");
    EXPECT_TRUE(editor.checked(DoorSlot::alarm_output));
    EXPECT_EQ(editor.text(DoorSlot::arm_start_hour), u"0");

    env.answers = {true};
    editor.save();
    // The save fills in the slots that were absent, one line for each.
    EXPECT_EQ(testing::read_bytes(path).count("\r\n"), kDoorSlotCount);
}

TEST_F(ParameterEditorTest, SaveChecksStopAtTheFirstFailureAndWriteNothing)
{
    // One spoiled value, the message it must give and a label for the failure output.
    struct Case
    {
        const char *why;
        std::function<void(ParameterEditor &)> arrange;
        QString message;
    };
    // A path inside the temporary folder that is never created.
    const QString missing = native(u"nowhere"_s);
    const std::vector<Case> cases = {
        {"no location", [](ParameterEditor &e) { e.set_text(DoorSlot::location, {}); },
         u"尚未輸入安裝位置說明"_s},
        {"location that cannot name a folder",
         [](ParameterEditor &e) { e.set_text(DoorSlot::location, u"A:B"_s); },
         u"安裝位置含有不可用於資料夾名稱的字元"_s},
        {"missing swipe folder",
         [&](ParameterEditor &e) { e.set_text(DoorSlot::swipe_folder, missing); },
         u"資料存檔路徑不存在，無法更新資料"_s},
        {"missing reader data folder",
         [&](ParameterEditor &e) { e.set_text(DoorSlot::reader_data_folder, {}); },
         u"資料存檔路徑不存在，無法更新資料"_s},
    };
    // An emptied folder box gets the same message as a folder that does not exist.
    for (const Case &c : cases)
        expect_save_refused(c.arrange, c.message, c.why);

    // No file named yet.
    fill_required();
    // All required values are valid here, so the file name is the one thing left to complain
    // about.
    editor.save();
    EXPECT_EQ(env.shown, QStringList{u"尚未選擇或輸入參數檔案名稱"_s});
}

TEST_F(ParameterEditorTest, MissingFullTimeFolderDoesNotStopTheSave)
{
    chooser_names(u"door1"_s);
    editor.file_select_process();
    fill_required();
    // Unlike the three required folders, this one is not checked for existence when saving.
    editor.set_text(DoorSlot::fulltime_folder, native(u"nowhere"_s));
    // No to the question after the save, which makes the editor quit.
    env.answers = {false};
    editor.save();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"door1.zel"_s)));
    // No: the program ends, with the file still named.
    EXPECT_EQ(env.quits, 1);
    EXPECT_EQ(editor.request().path, native(u"door1.zel"_s));
}

TEST_F(ParameterEditorTest, FileThatCannotBeWrittenKeepsTheWindowAsItWas)
{
    // The parent folder does not exist, so the file cannot be created although its name is
    // accepted.
    const QString path = native(u"gone/door1.zel"_s);
    env.chooser = [path](ChooserRequest &request) {
        request.mode = chooser_mode::new_file_named;
        request.path = path;
    };
    editor.file_select_process();
    const QString caption = editor.caption();
    fill_required();
    editor.save();
    ASSERT_EQ(env.shown.size(), 1);
    EXPECT_TRUE(env.shown[0].startsWith(u"參數檔存檔失敗："_s)) << env.shown[0].toStdString();
    // Longer than the fixed beginning, so a reason must follow it.
    EXPECT_GT(env.shown[0].size(), ParameterEditor::kSaveFailed.size());
    EXPECT_TRUE(env.asked.isEmpty());
    EXPECT_EQ(env.quits, 0);
    EXPECT_EQ(editor.caption(), caption);
    EXPECT_EQ(editor.request().path, path);
    // The save must not create the parent folder to get its way.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"gone"_s)));
}

TEST_F(ParameterEditorTest, NumbersOf65536OrMoreEmptyTheirBoxWithABeep)
{
    // The boxes with the limit: two ports and three passwords. 65535 is kept, while 70000 empties
    // the box.
    for (DoorSlot slot : {DoorSlot::video_port, DoorSlot::reader_port, DoorSlot::special_password,
                          DoorSlot::door_password, DoorSlot::arm_password}) {
        // The counter runs on through all five boxes, so each is compared with its own starting
        // count.
        const int beeps = env.beeps;
        editor.set_text(slot, u"65535"_s);
        EXPECT_EQ(editor.text(slot), u"65535");
        editor.set_text(slot, u"70000"_s);
        EXPECT_EQ(editor.text(slot), u"");
        EXPECT_EQ(env.beeps, beeps + 1);
        EXPECT_EQ(editor.message_line(), u"Input card machine password, less than 65536 ");
    }
    // Other boxes take any number.
    editor.set_text(DoorSlot::video_channel, u"70000"_s);
    EXPECT_EQ(editor.text(DoorSlot::video_channel), u"70000");
}

TEST_F(ParameterEditorTest, ReaderGroupFollowsTheStationNumber)
{
    EXPECT_FALSE(editor.reader_group_enabled());
    editor.set_text(DoorSlot::reader_station, u"12"_s);
    EXPECT_TRUE(editor.reader_group_enabled());
    // A station of 0 counts as none, just like an empty box.
    editor.set_text(DoorSlot::reader_station, u"0"_s);
    EXPECT_FALSE(editor.reader_group_enabled());
}

TEST_F(ParameterEditorTest, KeysAreFilteredPerBox)
{
    // A key pressed in one box, with the internet option on or off, and whether the box takes it.
    struct Case
    {
        DoorSlot slot;
        char16_t key;
        bool internet;
        bool accepted;
    };
    // The internet option lets letters and hyphens into the two address boxes, as host names need,
    // but changes nothing for ports and station numbers. Backspace passes in a number box. A colon
    // may be typed into the location, though a save refuses it there.
    const Case cases[] = {
        {DoorSlot::location, u'大', false, true},
        {DoorSlot::location, u':', false, true},
        {DoorSlot::video_ip, u'7', false, true},
        {DoorSlot::video_ip, u'.', false, true},
        {DoorSlot::video_ip, u'a', false, false},
        {DoorSlot::video_ip, u'a', true, true},
        {DoorSlot::reader_ip, u'-', false, false},
        {DoorSlot::reader_ip, u'-', true, true},
        {DoorSlot::video_port, u'9', false, true},
        {DoorSlot::video_port, u'x', true, false},
        {DoorSlot::door_password, u'.', false, false},
        {DoorSlot::video_channel, u'.', false, false},
        {DoorSlot::reader_station, u'a', true, false},
        {DoorSlot::video_user, u',', false, true},
        {DoorSlot::event_folder, u'\\', false, true},
        {DoorSlot::arm_password, u'\b', false, true},
    };
    for (const Case &c : cases) {
        // Set for each case, since the option stays as the previous case left it.
        editor.set_internet(c.internet);
        EXPECT_EQ(editor.accepts_key(c.slot, QChar(c.key)), c.accepted)
            << static_cast<int>(c.slot) << " " << QString(QChar(c.key)).toStdString();
    }
    for (const QChar key : QStringView(u",./;?\\`"))
        EXPECT_FALSE(editor.accepts_key(DoorSlot::location, key));
    EXPECT_EQ(ParameterEditor::max_length(DoorSlot::reader_port), 5);
    EXPECT_EQ(ParameterEditor::max_length(DoorSlot::reader_ip), 0);
}

TEST_F(ParameterEditorTest, EditsTypedOrPastedPassTheKeyFiltersAndTheLimit)
{
    // The box's text before and after an edit, which covers pasting and deleting as well as single
    // keys.
    struct Case
    {
        DoorSlot slot;
        const char16_t *before;
        const char16_t *after;
        bool internet;
        bool accepted;
    };
    // A text over the limit may shrink but not grow. "0004001" has 7 characters against a limit of
    // 5: cutting it to the 6 of "004001" passes, stretching it to the 8 of "00040012" fails.
    const Case cases[] = {
        {DoorSlot::video_port, u"", u"8080", false, true},
        {DoorSlot::video_port, u"", u"80a0", false, false},
        {DoorSlot::video_port, u"", u"123456", false, false},        // pasted past the limit
        {DoorSlot::reader_port, u"0004001", u"004001", false, true}, // a longer value read in
        {DoorSlot::reader_port, u"0004001", u"00040012", false, false},
        {DoorSlot::reader_port, u"0004001", u"0004x01", false, false},
        {DoorSlot::location, u"", u"大門", false, true},
        {DoorSlot::location, u"Gate", u"Ga,te", false, false},
        {DoorSlot::location, u"Gate", u"Gate\n1", false, false}, // no key puts in a line break
        {DoorSlot::location, u"a.b", u"a.bc", false, true},      // held characters stay
        {DoorSlot::video_ip, u"10.0", u"10.0.0.1", false, true},
        {DoorSlot::video_ip, u"10.0", u"10.0x", false, false},
        {DoorSlot::video_ip, u"10.0", u"10.0x", true, true},
        {DoorSlot::video_user, u"", u"a\tb", false, false},
        {DoorSlot::video_user, u"", u"a,b/c", false, true},
        {DoorSlot::arm_password, u"123", u"13", false, true}, // deleting is always taken
    };
    // The refused edits must be turned down whole; accepts_edit() answers yes or no and gives back
    // no shortened text.
    for (const Case &c : cases) {
        editor.set_internet(c.internet);
        EXPECT_EQ(
            editor.accepts_edit(c.slot, QString::fromUtf16(c.before), QString::fromUtf16(c.after)),
            c.accepted)
            << static_cast<int>(c.slot) << " " << QString::fromUtf16(c.after).toStdString();
    }
}

// Characters that python3's cp950 codec cannot encode: '门', 'é', '😀'; '€'
// it writes as A3 E1.
TEST_F(ParameterEditorTest, SaveRefusesCharactersBig5CannotHoldAndWritesNothing)
{
    // The folder is really made, so the check for existing folders passes and the character in its
    // name is the reason for the refusal.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Rec门"_s));
    struct Case
    {
        DoorSlot slot;
        QString text;
        QString message;
    };
    // The message names each unusable character once, in the order of first appearance: "josé😀é"
    // reports é😀.
    const Case cases[] = {
        {DoorSlot::reader_data_folder, native(u"Rec门"_s), u"含有無法以 Big5 儲存的字元：门"_s},
        {DoorSlot::video_user, u"josé😀é"_s, u"含有無法以 Big5 儲存的字元：é😀"_s},
        {DoorSlot::special_name, u"門门"_s, u"含有無法以 Big5 儲存的字元：门"_s},
        {DoorSlot::location, u"大门"_s, u"含有無法以 Big5 儲存的字元：门"_s},
    };
    for (const Case &c : cases) {
        expect_save_refused([&c](ParameterEditor &e) { e.set_text(c.slot, c.text); }, c.message,
                            c.text.toStdString());
    }

    chooser_names(u"euro"_s);
    editor.file_select_process();
    fill_required();
    // A character outside ASCII that Big5 output can hold, to show that the check does not simply
    // refuse everything foreign.
    editor.set_text(DoorSlot::special_name, u"€"_s);
    env.answers = {true};
    editor.save();
    EXPECT_TRUE(env.shown.isEmpty());
    // Splitting at the line feed leaves a carriage return on each piece and an empty piece after
    // the last line, hence one more than the number of slots.
    const QList<QByteArray> lines = testing::read_bytes(dir.filePath(u"euro.zel"_s)).split('\n');
    ASSERT_EQ(lines.size(), kDoorSlotCount + 1);
    // Index 11 is the special name.
    EXPECT_EQ(lines[11], "\"\xa3\xe1\"\r");
}

TEST_F(ParameterEditorTest, OutputOptionsSetTheirDependentControls)
{
    editor.set_checked(DoorSlot::alarm_output, true);
    // Output 1 both clears the alarm tick set just before and disables its box.
    editor.choose_output(1);
    EXPECT_FALSE(editor.checked(DoorSlot::alarm_output));
    EXPECT_FALSE(editor.alarm_output_enabled());
    EXPECT_FALSE(editor.special_function_enabled());

    chooser_names(u"door1"_s);
    editor.file_select_process();
    fill_required();
    env.answers = {true};
    editor.save();
    const QList<QByteArray> lines = testing::read_bytes(dir.filePath(u"door1.zel"_s)).split('\n');
    // Index 10 holds the output mode and index 25 the alarm flag, so the cleared tick reaches the
    // file too.
    EXPECT_EQ(lines[10], "1\r");
    EXPECT_EQ(lines[25], "0\r");

    // Of the three outputs only 2 enables the special function. Both 2 and 0 make the alarm box
    // available again.
    editor.choose_output(2);
    EXPECT_TRUE(editor.special_function_enabled());
    EXPECT_TRUE(editor.alarm_output_enabled());
    editor.choose_output(0);
    EXPECT_FALSE(editor.special_function_enabled());
    EXPECT_TRUE(editor.alarm_output_enabled());
}

TEST_F(ParameterEditorTest, CheckBoxesEnableTheCaptureOptionsAndTheMotionSettings)
{
    EXPECT_FALSE(editor.capture_options_enabled());
    editor.set_checked(DoorSlot::swipe_capture_enabled, true);
    EXPECT_TRUE(editor.capture_options_enabled());

    EXPECT_FALSE(editor.settings_enabled());
    editor.set_checked(DoorSlot::motion_detect, true);
    EXPECT_TRUE(editor.settings_enabled());
    editor.set_text(DoorSlot::video_ip, u"10.0.0.5"_s);
    editor.set_text(DoorSlot::video_port, u"8080"_s);
    editor.set_text(DoorSlot::video_user, u"admin"_s);
    editor.set_text(DoorSlot::video_password, u"pw"_s);
    // Ticking switches the preview to its settings mode and wider size first, then drops the
    // stream before connecting anew. Channel 1 was never typed; it is the default.
    editor.tick_settings(true);
    EXPECT_EQ(preview.calls, (QStringList{u"settings 1"_s, u"width 8000"_s, u"disconnect"_s,
                                          u"connect 10.0.0.5 8080 1 admin pw"_s}));

    preview.calls.clear();
    // Turning detection off unticks the settings as well, or the preview would stay in a mode
    // whose control is disabled. The stream is not touched.
    editor.set_checked(DoorSlot::motion_detect, false);
    EXPECT_FALSE(editor.settings_ticked());
    EXPECT_FALSE(editor.settings_enabled());
    EXPECT_EQ(preview.calls, (QStringList{u"settings 0"_s, u"width 4140"_s}));
}

TEST_F(ParameterEditorTest, TabsShowOrHideThePreviewAndLeaveTheSettingsMode)
{
    editor.set_checked(DoorSlot::motion_detect, true);
    editor.tick_settings(true);
    // Clears the calls made by ticking, so that only those of the tab change are compared.
    preview.calls.clear();
    // The reader tab hides the preview before ending the settings mode.
    editor.change_tab(ParameterEditor::Tab::reader);
    EXPECT_EQ(preview.calls, (QStringList{u"visible 0"_s, u"settings 0"_s, u"width 4140"_s}));
    EXPECT_FALSE(editor.settings_ticked());

    preview.calls.clear();
    // The settings mode was already off, so showing the preview is the only call.
    editor.change_tab(ParameterEditor::Tab::alarm);
    EXPECT_EQ(preview.calls, QStringList{u"visible 1"_s});
    editor.tick_settings(true);
    preview.calls.clear();
    editor.change_tab(ParameterEditor::Tab::video);
    // Only the first three calls are compared; whatever follows them is left open.
    EXPECT_EQ(preview.calls.mid(0, 3),
              (QStringList{u"visible 1"_s, u"settings 0"_s, u"width 4140"_s}));
    EXPECT_FALSE(editor.settings_ticked());
}

TEST_F(ParameterEditorTest, FolderButtonsFillTheirBoxAndReopenAtTheReaderDataFolder)
{
    const std::pair<DoorSlot, QString> buttons[] = {
        {DoorSlot::reader_data_folder, u"卡機資料存檔路徑選擇"_s},
        {DoorSlot::swipe_folder, u"刷卡照相存檔路徑選擇"_s},
        {DoorSlot::event_folder, u"事件錄影存檔路徑選擇"_s},
        {DoorSlot::fulltime_folder, u"全時錄影存檔路徑選擇"_s},
    };
    for (const auto &[slot, caption] : buttons) {
        env.chooser_titles.clear();
        chooser_picks_folder(native(u"rec/video"_s));
        editor.choose_folder(slot);
        EXPECT_EQ(env.chooser_titles, QStringList{caption});
        EXPECT_EQ(editor.text(slot), native(u"rec/video"_s));
        // The request is set back to the reader data folder after the choice, whichever box was
        // filled, so the next chooser starts there.
        EXPECT_EQ(editor.request().folder, editor.text(DoorSlot::reader_data_folder));

        // Cancelled: the box keeps its text.
        chooser_picks_folder({});
        editor.choose_folder(slot);
        EXPECT_EQ(editor.text(slot), native(u"rec/video"_s));
    }
}

TEST_F(ParameterEditorTest, FolderChooserClosedWithItsCloseBoxChangesNoBox)
{
    chooser_picks_folder(native(u"rec"_s));
    editor.choose_folder(DoorSlot::reader_data_folder);
    ASSERT_EQ(editor.request().folder, native(u"rec"_s));

    // The close box leaves the request as it was asked.
    env.chooser = [](ChooserRequest &) {};
    // The request comes back still in folder mode, with the folder it was sent with. The editor
    // must read that as no choice, or the box would receive the starting folder.
    editor.choose_folder(DoorSlot::swipe_folder);
    EXPECT_EQ(editor.text(DoorSlot::swipe_folder), u"");
    // A folder mode left behind would make the next file chooser ask for a folder.
    EXPECT_NE(editor.request().mode, chooser_mode::folder);

    chooser_names(u"door1"_s);
    // The capture copies the current callback before the assignment replaces it, so the new one
    // can check the mode and then pass the request on.
    env.chooser = [this, named = env.chooser](ChooserRequest &request) {
        EXPECT_NE(request.mode, chooser_mode::folder);
        named(request);
    };
    editor.open_or_new();
    EXPECT_EQ(editor.caption(), u"新增參數檔，檔案名稱："_s + native(u"door1.zel"_s));
}

TEST_F(ParameterEditorTest, CapacityComesFromTheMeasuredDriveAndTheSlider)
{
    // Nothing measured yet: the slider has nothing to divide.
    editor.move_slider(50);
    // The slot stays empty; a 0 would count as a value.
    EXPECT_TRUE(editor.shown().value(DoorSlot::rec_capacity_mb).is_empty());
    EXPECT_EQ(editor.capacity_text(), u"錄影容量：");

    // Without a full-time folder the reader data folder's drive is measured.
    env.drive = DriveSpace{20480000000, 10485760000};
    chooser_picks_folder(native(u"rec"_s));
    editor.choose_folder(DoorSlot::reader_data_folder);
    EXPECT_EQ(env.measured.last(), native(u"rec"_s));
    EXPECT_EQ(editor.space_text(), u"可用 / 總空間容量：5120/20000MB");
    EXPECT_EQ(editor.capacity_text(), u"錄影容量：2560MB");
    EXPECT_EQ(editor.shown().value(DoorSlot::rec_capacity_mb).to_token(), u"2560");

    // The far end of the slider is the whole 5120 MB on offer, not all the free space.
    editor.move_slider(100);
    EXPECT_EQ(editor.capacity_text(), u"錄影容量：5120MB");

    // A drive that cannot be measured leaves the figures as they were.
    env.drive.reset();
    chooser_picks_folder(native(u"rec/video"_s));
    editor.choose_folder(DoorSlot::fulltime_folder);
    // The full-time folder now takes precedence, and the attempt to measure it is recorded
    // although it gives nothing.
    EXPECT_EQ(env.measured.last(), native(u"rec/video"_s));
    EXPECT_EQ(editor.space_text(), u"可用 / 總空間容量：5120/20000MB");
}

TEST_F(ParameterEditorTest, AutoSetupMakesTheFourFoldersUnderTheChosenOne)
{
    // Without a location there is no name for the folder, so neither question nor chooser may
    // appear.
    editor.auto_setup_folders();
    EXPECT_EQ(env.shown, QStringList{u"安裝位置尚未輸入資料"_s});
    EXPECT_TRUE(env.chooser_titles.isEmpty());

    editor.set_text(DoorSlot::location, u"Gate"_s);
    // No to the request to confirm the location's spelling, which stops before the chooser.
    env.answers = {false};
    editor.auto_setup_folders();
    EXPECT_EQ(env.asked.size(), 1);
    EXPECT_TRUE(env.asked[0].contains(u"\r\n請確定 <安裝位置> 內容合乎檔案夾命名原則！"));
    EXPECT_TRUE(env.chooser_titles.isEmpty());

    env.answers = {true};
    env.drive = DriveSpace{20480000000, 10485760000};
    // The trailing separator, as for a drive's root, must not turn up doubled in the paths below.
    chooser_picks_folder(native(u"rec"_s) + QDir::separator());
    editor.auto_setup_folders();
    EXPECT_EQ(env.chooser_titles, QStringList{u"資料夾自動設定"_s});
    // The location names the main folder, which serves the reader data; the other three lie inside
    // it.
    const std::pair<DoorSlot, QString> made[] = {
        {DoorSlot::reader_data_folder, u"rec/Gate"_s},
        {DoorSlot::swipe_folder, u"rec/Gate/CardImage"_s},
        {DoorSlot::fulltime_folder, u"rec/Gate/Video"_s},
        {DoorSlot::event_folder, u"rec/Gate/EventRec"_s},
    };
    for (const auto &[slot, folder] : made) {
        EXPECT_EQ(editor.text(slot), native(folder));
        EXPECT_TRUE(QFileInfo(dir.filePath(folder)).isDir()) << folder.toStdString();
    }
    // The drive measured is that of the new full-time folder.
    EXPECT_EQ(env.measured.last(), native(u"rec/Gate/Video"_s));
}

TEST_F(ParameterEditorTest, AutoSetupCreatesOneLevelOnlyAndSaysWhenItCannot)
{
    editor.set_text(DoorSlot::location, u"Gate"_s);
    editor.set_text(DoorSlot::swipe_folder, u"kept"_s);
    env.answers = {true};
    // "missing" does not exist, so missing/Gate would need two levels and must fail.
    chooser_picks_folder(native(u"missing"_s));
    editor.auto_setup_folders();
    EXPECT_EQ(env.shown, QStringList{u"資料夾建立失敗："_s + native(u"missing/Gate"_s)});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"missing"_s)));
    // A failed setup leaves the boxes as they were.
    EXPECT_EQ(editor.text(DoorSlot::swipe_folder), u"kept");

    // A location that is not a folder name never reaches the chooser.
    env.shown.clear();
    env.chooser_titles.clear();
    // As a folder name this would point to the parent of the chosen folder.
    editor.set_text(DoorSlot::location, u".."_s);
    editor.auto_setup_folders();
    EXPECT_EQ(env.shown, QStringList{u"安裝位置含有不可用於資料夾名稱的字元"_s});
    EXPECT_TRUE(env.chooser_titles.isEmpty());
}

TEST_F(ParameterEditorTest, OutsideProgramsAndWebPages)
{
    editor.set_text(DoorSlot::video_ip, u"10.0.0.5"_s);
    editor.set_text(DoorSlot::video_port, u"8080"_s);
    editor.set_text(DoorSlot::reader_ip, u"10.0.0.9"_s);

    editor.search_video_servers();
    editor.search_reader_servers();
    EXPECT_EQ(env.started, (QStringList{u"ipsetter"_s, u"readerfinder"_s}));
    EXPECT_TRUE(env.shown.isEmpty());
    editor.open_video_server_page();
    editor.open_reader_server_page();
    // The video server's address carries its port, the card reader's has none.
    EXPECT_EQ(env.pages, (QStringList{u"http://10.0.0.5:8080"_s, u"http://10.0.0.9"_s}));
    // The four actions above disconnect the preview twice between them.
    EXPECT_EQ(preview.calls, (QStringList{u"disconnect"_s, u"disconnect"_s}));

    // No port typed: the server's own page on the default port.
    editor.set_text(DoorSlot::video_port, {});
    editor.open_video_server_page();
    EXPECT_EQ(env.pages.size(), 3);
    EXPECT_TRUE(env.shown.isEmpty());

    env.program_error = u"找不到程式 /opt/readerfinder"_s;
    editor.search_reader_servers();
    // The environment's error text is shown as it is, with nothing added.
    EXPECT_EQ(env.shown, QStringList{env.program_error});

    // Whatever is typed only ever becomes a web address, or a refusal.
    env.shown.clear();
    editor.set_internet(true);
    // A space, a quote and an ampersand cannot be part of a host name. The page count stays at 3
    // and the refusal repeats the address.
    editor.set_text(DoorSlot::reader_ip, u"bad host\"&calc"_s);
    editor.open_reader_server_page();
    EXPECT_EQ(env.pages.size(), 3);
    EXPECT_EQ(env.shown, QStringList{u"無法開啟網頁：http://bad host\"&calc"_s});
}

TEST_F(ParameterEditorTest, OpenOrNewAsksOnlyAfterANewFileWasNamed)
{
    chooser_names(u"door1"_s);
    editor.file_select_process();
    // No to losing the unsaved new file, so the chooser is not opened a second time.
    env.answers = {false};
    editor.open_or_new();
    EXPECT_EQ(env.asked, QStringList{u"資料尚未存檔，要繼續?"_s});
    EXPECT_EQ(env.chooser_titles.size(), 1);

    // Cancelled in the chooser: nothing changes.
    const QString caption = editor.caption();
    env.chooser = [](ChooserRequest &request) {
        request.mode = chooser_mode::cancelled;
        request.path.clear();
    };
    // Yes this time: the chooser opens, and cancelling there keeps the caption.
    env.answers = {true};
    editor.open_or_new();
    EXPECT_EQ(env.chooser_titles.size(), 2);
    EXPECT_EQ(editor.caption(), caption);

    // After that yes the editor no longer asks, even though the chooser was cancelled, and goes
    // straight to the chooser.
    env.asked.clear();
    editor.open_or_new();
    EXPECT_TRUE(env.asked.isEmpty());
    EXPECT_EQ(env.chooser_titles.size(), 3);
}

TEST(DriveSpaceTest, FiguresAndTheDriveOfAFolderStillToBeMade)
{
    // The megabyte here is 1024 * 1000 bytes, so 20480000000 gives an even 20000.
    const SpaceFigures figures = space_figures({20480000000, 10485760000});
    EXPECT_EQ(figures.total_mb, 20000);
    EXPECT_EQ(figures.free_half_mb, 5120);
    EXPECT_EQ(capacity_for_slider(figures, 50), 2560);
    // 5120 * 33 / 100 = 1689.6, cut down to 1689.
    EXPECT_EQ(capacity_for_slider(figures, 33), 1689);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty path has no drive, so there is no result.
    EXPECT_FALSE(measure_drive_space({}));
    const std::optional<DriveSpace> here = measure_drive_space(dir.path());
    // Neither a nor a/b exists, yet the drive they would be made on can be measured.
    const std::optional<DriveSpace> later = measure_drive_space(dir.filePath(u"a/b"_s));
    ASSERT_TRUE(here && later);
    EXPECT_GT(here->total_bytes, 0);
    // Only the totals are compared, as the free space may change between the two calls.
    EXPECT_EQ(later->total_bytes, here->total_bytes);
}

} // namespace
} // namespace vestra
