/*
 * Drives the replay window through its child widgets and checks the clip list, the labels, the
 * player and the clip files left on disk. A fixture fills a temporary event folder for each test,
 * writes a parameter file that names it, and answers the file chooser and the calendar from its
 * own fields. Tests that need the day's list call load() first, then select rows or press buttons
 * found by object name. Selecting a row starts playback, which play_to_end() carries on by
 * advancing a fake clock and ticking the player.
 */
#include "common/clock.h"
#include "common/twips.h"
#include "media/present/silent_audio_output.h"
#include "replay/replay.h"
#include "tests/media/playback/test_clips.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// A playable clip, made once and copied under each clip name.
const QByteArray &clip_bytes()
{
    // The lambda runs once, on the first call, so the clip is encoded a single time for the whole
    // test program. Its bytes are read before the lambda returns, because the temporary folder is
    // removed at that point.
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ramp.hgd"_s);
        const QString error = testing::ffmpeg_grey_ramp_clip(path, 5, 10, 1741168800);
        // A failed encoding gives an empty array, which SetUp() reports for each test.
        return error.isEmpty() ? testing::read_bytes(path) : QByteArray();
    }();
    return bytes;
}

// A loaded window's surroundings: event folder, parameter file, clock, prompts and the answers for
// chooser and calendar. Googletest builds a new object for each test, so deleted clips and changed
// answers do not reach the next one.
class ReplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running against unplayable clips.
        ASSERT_FALSE(clip_bytes().isEmpty());
        events = QDir::toNativeSeparators(dir.filePath(u"events"_s));
        QDir(dir.path()).mkdir(u"events"_s);
        // Four clips belong to 5 March, the fake clock's day, and two to 4 March. Four of the six
        // start in hour 10, so the day alone lists 4, the hour alone 4, and both together 3.
        for (const char16_t *name :
             {u"250305-100000-M.hgd", u"250305-100500-C.hgd", u"250305-101000-Q.hgd",
              u"250305-110000-R.hgd", u"250304-100000-D.hgd", u"250304-093000-E.hgd"})
            add_clip(QString::fromUtf16(name));
        // 35 values; slot 21 is the event folder.
        QByteArray text;
        // Slots count from 0, so the folder stands on the 22nd line. The other 34 lines hold a
        // filler.
        for (int slot = 0; slot < 35; ++slot)
            text += '"' + (slot == 21 ? events.toUtf8() : QByteArray("x")) + "\"\r\n";
        parameter_file = dir.filePath(u"door1.zel"_s);
        testing::write_bytes(parameter_file, text);

        replay = std::make_unique<Replay>(std::make_unique<SilentAudioOutput>());
        replay->player().set_zone_offset_s(0);
        // The title is recorded with the mode the window asked for, before the answer overwrites
        // that mode. An empty chooser_answer becomes mode 3 with no path, which the window takes
        // as cancelled; otherwise mode 1 returns the path.
        replay->set_chooser([this](ChooserRequest &request) {
            chooser_titles.append(request.title + u' ' + request.mode);
            request.mode = chooser_answer.isEmpty() ? u"3"_s : u"1"_s;
            request.path = chooser_answer;
        });
        // The folder handed to the calendar is kept for checking. A test that leaves picked_date
        // unset would return an invalid date.
        replay->set_calendar([this](QDate &sel_date, const QString &folder) {
            calendar_folder = folder;
            sel_date = picked_date;
        });
    }
    // Writes the same playable bytes under each name, so clips differ in name alone.
    void add_clip(const QString &name)
    {
        testing::write_bytes(QDir(dir.filePath(u"events"_s)).filePath(name), clip_bytes());
    }
    // The answer stays set afterwards, so a later chooser call gets the same file until a test
    // changes it.
    void load()
    {
        chooser_answer = parameter_file;
        replay->load_parameter_file();
    }
    template <typename T> T *child(const QString &name)
    {
        // EXPECT is used because googletest allows ASSERT only in functions that return void. The
        // failure message carries the widget name that was not found.
        auto *found = replay->findChild<T *>(name);
        EXPECT_TRUE(found) << qPrintable(name);
        return found;
    }
    QListWidget *list() { return child<QListWidget>(u"File1"_s); }
    // Reads the rows in display order, so comparisons check the sorting as well as the filter.
    QStringList listed()
    {
        QStringList names;
        for (int row = 0; row < list()->count(); ++row)
            names.append(list()->item(row)->text());
        return names;
    }
    QString text(const QString &label) { return child<QLabel>(label)->text(); }
    void play_to_end()
    {
        // At most 200 steps of 50 ms, or 10 seconds of fake time, so a player that never stops
        // ends in a failed expectation and not in an endless loop.
        for (int i = 0; i < 200 && replay->player().playing(); ++i) {
            clock.advance_ms(50);
            replay->player().tick();
        }
    }

    QTemporaryDir dir;
    QString events;
    QString parameter_file;
    // Noon on 5 March 2025 is "today" for the window, which makes its first pattern 250305-*.hgd.
    // Members are built in order and destroyed in reverse, so the clock is in use before SetUp()
    // creates the window and outlives it.
    FakeClock clock{QDateTime(QDate(2025, 3, 5), QTime(12, 0))};
    ScopedClock use_clock{clock};
    testing::ScriptedPrompts prompts;
    std::unique_ptr<Replay> replay;
    QStringList chooser_titles;
    // Empty means that the user cancels the chooser.
    QString chooser_answer;
    QDate picked_date;
    QString calendar_folder;
};

TEST_F(ReplayTest, StartsOnTodayWithItsControls)
{
    EXPECT_EQ(replay->windowTitle(), u"事件錄影查詢");
    EXPECT_EQ(replay->size(), QSize(twips_to_pixels(8040), twips_to_pixels(5910)));
    EXPECT_EQ(text(u"Label11"_s),
              QLocale::system().toString(QDate(2025, 3, 5), QLocale::ShortFormat));
    EXPECT_EQ(replay->pattern(), u"250305-*.hgd");
    EXPECT_FALSE(child<QPushButton>(u"Command1_0"_s)->isEnabled());
    EXPECT_FALSE(child<QPushButton>(u"Command1_1"_s)->isEnabled());
    EXPECT_EQ(child<QPushButton>(u"Command3"_s)->text(), u"開啟舊檔");
    EXPECT_EQ(child<QPushButton>(u"Command2"_s)->text(), u"顯示全部檔案");
    EXPECT_EQ(child<QCheckBox>(u"Check1"_s)->text(), u"連續播放");
    auto *hours = child<QComboBox>(u"Combo1"_s);
    // Fatal, since the entry at index 23 is read below.
    ASSERT_EQ(hours->count(), 24);
    EXPECT_EQ(hours->currentText(), u"00");
    EXPECT_EQ(hours->itemText(23), u"23");
    const QStringList speeds = {u"x1"_s, u"x2"_s, u"x4"_s, u"x8"_s, u"16"_s};
    // The bit width turns a speed into its place in the list: 1 has width 1 and gives index 0, 8
    // has width 4 and gives index 3. Speed 16 lands on index 4, whose label has no "x".
    for (const int speed : {1, 2, 4, 8, 16})
        EXPECT_EQ(child<QPushButton>(u"Option1_"_s + QString::number(speed))->text(),
                  speeds[qsizetype(std::bit_width(unsigned(speed))) - 1]);
    EXPECT_EQ(child<QWidget>(u"PlaybackCtrl1"_s)->pos(),
              QPoint(twips_to_pixels(2865), twips_to_pixels(1440)));
}

TEST_F(ReplayTest, AClipGivenOnTheCommandLinePlaysAmongItsFoldersClipsWithoutAFile)
{
    const QString clip = QDir(events).filePath(u"250305-100500-C.hgd"_s);
    ASSERT_TRUE(replay->open_clip(clip));
    EXPECT_TRUE(chooser_titles.isEmpty());
    // All six clips are listed, those of 4 March too, so opening a clip directly does not apply
    // the day filter.
    EXPECT_EQ(listed().size(), 6);
    // Fatal, because the next line reads through the pointer.
    ASSERT_TRUE(list()->currentItem());
    EXPECT_EQ(list()->currentItem()->text(), u"250305-100500-C.hgd"_s);
    EXPECT_EQ(child<QLineEdit>(u"txtRecFile"_s)->text(), clip);
    EXPECT_EQ(replay->player().play_file_name(), clip);
    EXPECT_TRUE(replay->player().playing());

    // A path that is no clip of a folder plays nothing.
    for (const QString &wrong : {QDir(events).filePath(u"250305-100501-C.hgd"_s), events})
        EXPECT_FALSE(replay->open_clip(wrong)) << wrong.toStdString();
    // Both refusals leave the earlier clip in the player.
    EXPECT_EQ(replay->player().play_file_name(), clip);
}

TEST_F(ReplayTest, LoadingAParameterFileListsTheDaysClips)
{
    replay->load_parameter_file(); // cancelled: nothing changes
    // The trailing 5 is the mode the window sent with the request.
    EXPECT_EQ(chooser_titles, QStringList{u"伺服器參數檔載入 5"_s});
    EXPECT_EQ(replay->windowTitle(), u"事件錄影查詢");

    load();
    EXPECT_EQ(replay->windowTitle(), u"事件錄影資料查詢：" + parameter_file);
    EXPECT_EQ(replay->folder(), events);
    EXPECT_EQ(listed(), QStringList({u"250305-100000-M.hgd"_s, u"250305-100500-C.hgd"_s,
                                     u"250305-101000-Q.hgd"_s, u"250305-110000-R.hgd"_s}));
    EXPECT_TRUE(prompts.shown.isEmpty());

    // A file that ends early: the message, the caption's suffix, the lists unchanged.
    const QString bad = dir.filePath(u"bad.zel"_s);
    // Two values where the good file has 35.
    testing::write_bytes(bad, "\"a\"\r\n\"b\"\r\n");
    chooser_answer = bad;
    replay->load_parameter_file();
    EXPECT_EQ(prompts.shown, QStringList{u"不正確參數檔"_s});
    EXPECT_EQ(replay->windowTitle(), u"事件錄影資料查詢：" + bad + u" 不正確參數檔");
    // The folder of the last good file stays in use.
    EXPECT_EQ(replay->folder(), events);
}

TEST_F(ReplayTest, DayAndHourFiltersChooseTheListedClips)
{
    load();
    picked_date = QDate(2025, 3, 6); // a day without clips
    replay->choose_date();
    EXPECT_EQ(calendar_folder, events);
    EXPECT_EQ(replay->pattern(), u"250306-*.hgd");
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(text(u"Label11"_s), QLocale::system().toString(picked_date, QLocale::ShortFormat));

    auto *hours = child<QComboBox>(u"Combo1"_s);
    // This button drops the day filter altogether, which brings back the clips of both days.
    child<QPushButton>(u"Command2"_s)->click();
    EXPECT_EQ(replay->pattern(), u"*.hgd");
    EXPECT_EQ(listed().size(), 6);
    hours->setCurrentIndex(10);
    // Qt emits activated only when a user picks an entry, not for setCurrentIndex(), so the test
    // emits it by hand.
    emit hours->activated(10);
    // With no day chosen the hour is matched right after the dash of any date.
    EXPECT_EQ(replay->pattern(), u"*-10*.hgd");
    EXPECT_EQ(listed(), QStringList({u"250304-100000-D.hgd"_s, u"250305-100000-M.hgd"_s,
                                     u"250305-100500-C.hgd"_s, u"250305-101000-Q.hgd"_s}));

    picked_date = QDate(2025, 3, 4);
    replay->choose_date();
    // Choosing a date drops the hour from the pattern, although hour 10 was picked just before.
    EXPECT_EQ(replay->pattern(), u"250304-*.hgd");
    hours->setCurrentIndex(9);
    emit hours->activated(9);
    // The hour is written with two digits, 09 for index 9. The clip of 10:00 on the same day falls
    // out.
    EXPECT_EQ(replay->pattern(), u"250304-09*.hgd");
    EXPECT_EQ(listed(), QStringList{u"250304-093000-E.hgd"_s});
}

TEST_F(ReplayTest, ClickingAClipPlaysItAndShowsItsLabels)
{
    load();
    // Row 2 of the day's sorted list is 250305-101000-Q.hgd. Its name supplies the three labels:
    // 250305 becomes 25/03/05, 101000 becomes 10:10:00, and the letter is shown as it is.
    list()->setCurrentRow(2);
    const QString path = QDir::toNativeSeparators(events + u"/250305-101000-Q.hgd"_s);
    EXPECT_EQ(child<QLineEdit>(u"txtRecFile"_s)->text(), path);
    EXPECT_EQ(text(u"Label9_0"_s), u"25/03/05");
    EXPECT_EQ(text(u"Label9_1"_s), u"10:10:00");
    EXPECT_EQ(text(u"Label9_2"_s), u"Q");
    EXPECT_TRUE(replay->player().playing());
    // The box shows native separators while the player holds forward slashes, so the path is
    // converted before comparing.
    EXPECT_EQ(replay->player().play_file_name(), QDir::fromNativeSeparators(path));
    EXPECT_TRUE(child<QPushButton>(u"Command1_0"_s)->isEnabled());
    EXPECT_TRUE(child<QPushButton>(u"Command1_1"_s)->isEnabled());

    child<QPushButton>(u"Option1_8"_s)->click();
    EXPECT_EQ(replay->player().playback_speed(), 8);
    child<QPushButton>(u"Option1_1"_s)->click();
    EXPECT_EQ(replay->player().playback_speed(), 1);

    // Without continuous play the clip ends alone.
    QSignalSpy requests(&replay->player(), &PlaybackCtrl::OnRequestNextPlayFileName);
    play_to_end();
    EXPECT_FALSE(replay->player().playing());
    // With Check1 unticked the player does not even ask for a next file.
    EXPECT_EQ(requests.size(), 0);
    EXPECT_EQ(list()->currentRow(), 2);
}

TEST_F(ReplayTest, ContinuousPlayGoesThroughTheListAndStopsAfterTheLast)
{
    load();
    const int hour = 10;
    auto *hours = child<QComboBox>(u"Combo1"_s);
    hours->setCurrentIndex(hour);
    emit hours->activated(hour);
    ASSERT_EQ(listed().size(), 3);
    child<QCheckBox>(u"Check1"_s)->setChecked(true);

    QStringList started;
    // Notes the file name at each start code, so the order of play can be compared with the list.
    QObject::connect(&replay->player(), &PlaybackCtrl::OnPlaybackStatus, [&](int code) {
        if (code == eStartPlay)
            started.append(QFileInfo(replay->player().play_file_name()).fileName());
    });
    QSignalSpy requests(&replay->player(), &PlaybackCtrl::OnRequestNextPlayFileName);
    list()->setCurrentRow(0);
    play_to_end();

    EXPECT_EQ(started, listed());
    // One request per clip ended. The third finds no row after the last, so playback stops with
    // row 2 still selected.
    EXPECT_EQ(requests.size(), 3);
    EXPECT_FALSE(replay->player().playing());
    EXPECT_EQ(list()->currentRow(), 2);
}

TEST_F(ReplayTest, DeletingTheClipBeingPlayed)
{
    load();
    list()->setCurrentRow(1);
    // One tick puts a picture on screen, so the deletion below happens in the middle of playback.
    clock.advance_ms(100);
    replay->player().tick();
    ASSERT_FALSE(replay->player().picture().isNull());

    child<QPushButton>(u"Command1_0"_s)->click();
    EXPECT_FALSE(QFile::exists(QDir(events).filePath(u"250305-100500-C.hgd"_s)));
    EXPECT_EQ(listed().size(), 3);
    EXPECT_FALSE(replay->player().playing());
    EXPECT_TRUE(child<QLineEdit>(u"txtRecFile"_s)->text().isEmpty());
    EXPECT_TRUE(text(u"Label9_0"_s).isEmpty());
    EXPECT_TRUE(text(u"Label9_1"_s).isEmpty());
    // This label goes back to a fixed text, while the other two are emptied.
    EXPECT_EQ(text(u"Label9_2"_s), u"刷卡錄影");

    // Nothing current any more: a second click deletes nothing.
    child<QPushButton>(u"Command1_0"_s)->click();
    EXPECT_EQ(listed().size(), 3);
}

TEST_F(ReplayTest, DeletingOneTakesTheClipPlayedNeverTheTextOfTheBox)
{
    load();
    auto *rec_file = child<QLineEdit>(u"txtRecFile"_s);
    EXPECT_TRUE(rec_file->isReadOnly());
    const QString outside = dir.filePath(u"keep.hgd"_s);
    testing::write_bytes(outside, "x");

    list()->setCurrentRow(0);
    // Read-only stops the user but not setText(), so the box now names a file outside the event
    // folder. The button must still delete the clip of row 0.
    rec_file->setText(QDir::toNativeSeparators(outside));
    child<QPushButton>(u"Command1_0"_s)->click();
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_FALSE(QFile::exists(QDir(events).filePath(u"250305-100000-M.hgd"_s)));
    EXPECT_EQ(listed().size(), 3);
}

TEST_F(ReplayTest, DeletingOneStaysInsideTheChosenFolder)
{
    load();
    list()->setCurrentRow(0);
    // Another folder, holding a clip of the same name, is chosen afterwards.
    const QString other = dir.filePath(u"other"_s);
    QDir(dir.path()).mkdir(u"other"_s);
    testing::write_bytes(QDir(other).filePath(u"250305-100000-M.hgd"_s), "x");
    // The player's clip lies in the first folder while the list shows the second. The button then
    // deletes neither file, even though the names are equal.
    replay->open_folder(QDir::toNativeSeparators(other));

    child<QPushButton>(u"Command1_0"_s)->click();
    EXPECT_TRUE(QFile::exists(QDir(events).filePath(u"250305-100000-M.hgd"_s)));
    EXPECT_TRUE(QFile::exists(QDir(other).filePath(u"250305-100000-M.hgd"_s)));
    EXPECT_EQ(listed(), QStringList{u"250305-100000-M.hgd"_s});
}

TEST_F(ReplayTest, DeletingAllAsksAndDeletesOnlyTheListedClips)
{
    load();
    list()->setCurrentRow(0);
    // Answering no keeps all four files, yet playback has stopped. Selecting row 3 shows that the
    // player can start again.
    prompts.yes_no_answers = {false};
    child<QPushButton>(u"Command1_1"_s)->click();
    EXPECT_EQ(prompts.asked, QStringList{u"確定刪除所有檔案??"_s});
    EXPECT_EQ(listed().size(), 4);
    EXPECT_FALSE(replay->player().playing());
    list()->setCurrentRow(3);
    EXPECT_TRUE(replay->player().playing());

    auto *hours = child<QComboBox>(u"Combo1"_s);
    hours->setCurrentIndex(10);
    // Day and hour together leave 3 clips listed. After the yes, the two clips of 4 March and the
    // one of 11:00 must remain on disk.
    emit hours->activated(10);
    prompts.yes_no_answers = {true};
    child<QPushButton>(u"Command1_1"_s)->click();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(replay->player().playing());
    EXPECT_EQ(QDir(events).entryList(QDir::Files),
              QStringList(
                  {u"250304-093000-E.hgd"_s, u"250304-100000-D.hgd"_s, u"250305-110000-R.hgd"_s}));
}

TEST_F(ReplayTest, ShrinkingBelowTheStartSizeSnapsBack)
{
    replay->show();
    const QSize start = replay->size();
    // Only the height is too small here. The wait lets the event loop run, since the size is put
    // back after the resize has been handled.
    replay->resize(start.width(), start.height() - 50);
    QTest::qWait(20);
    EXPECT_EQ(replay->size(), start);
    // Each side is treated by itself: the width, 30 too small, returns to the start value, while
    // the extra 100 of height is kept.
    replay->resize(start.width() - 30, start.height() + 100);
    QTest::qWait(20);
    EXPECT_EQ(replay->size(), QSize(start.width(), start.height() + 100));

    // The player fills what its position and the margins leave, at 15 twips a pixel: 800 * 15 -
    // 2865 - 350 = 8785 twips wide and 600 * 15 - 1440 - 700 = 6860 twips high.
    replay->resize(800, 600);
    QTest::qWait(20);
    EXPECT_EQ(
        child<QWidget>(u"PlaybackCtrl1"_s)->size(),
        QSize(twips_to_pixels(800 * 15 - 2865 - 350), twips_to_pixels(600 * 15 - 1440 - 700)));
}

} // namespace
} // namespace vestra
