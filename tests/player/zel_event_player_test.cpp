/*
 * Drives the whole player window against databases in temporary folders, with a clock, prompts and
 * dialogs that the tests control, so nothing waits for real time or for a user. A test usually
 * loads a parameter file, which names the door and its database; the window then fills its list,
 * picks an interval and plays it. Time passes only where a test advances the clock and calls tick
 * functions itself. Recorded times are local wall-clock times, so expected values go through
 * local().
 */
#include "common/clock.h"
#include "common/twips.h"
#include "media/clip/clip_reader.h"
#include "media/present/silent_audio_output.h"
#include "media/recdb/location_writer.h"
#include "player/dialog.h"
#include "player/zel_event_player.h"
#include "tests/media/playback/test_clips.h"
#include "tests/support/file_open_watch.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::write_bytes;

// When the simulator recorded the door's four bursts (UTC); each is 2 s of
// pictures at 5 a second, so its interval runs from its start to one second on.
QDateTime burst(int n)
{
    // Bursts start ten seconds apart; n must stay below 6, since the seconds would otherwise not
    // be valid.
    return QDateTime(QDate(2024, 3, 7), QTime(10, 0, 10 * n), Qt::UTC);
}
QDateTime local(const QDateTime &utc)
{
    // The result is still marked as UTC but shows the local wall clock, so it must not be
    // converted to local time again.
    return utc.addSecs(local_standard_offset_s());
}
QString local_text(const QDateTime &utc)
{
    return local(utc).toString(u"yyyy/MM/dd HH:mm:ss"_s);
}
TimeParts local_parts(const QDateTime &utc)
{
    const QDateTime t = local(utc);
    return {t.date().year(), t.date().month(),  t.date().day(),
            t.time().hour(), t.time().minute(), t.time().second()};
}
QString door_item(int n)
{
    // The same text as the window's list shows, so tests can compare rows directly.
    return local_text(burst(n)) + u" ~ "_s + local_text(burst(n).addSecs(1)) + u" V MPeg4"_s;
}

// A parameter file of count values: slot 0 names the door, slot 34 the
// full-time folder.
void write_parameter_file(const QString &path, int count, const QString &door,
                          const QString &fulltime)
{
    QByteArray text;
    // A count of 34 or less ends before the folder's slot, so fulltime is then not written at all.
    for (int slot = 0; slot < count; ++slot) {
        const QString value = slot == 0 ? door : slot == 34 ? fulltime : u"x"_s;
        text += '"' + QDir::toNativeSeparators(value).toUtf8() + "\"\r\n";
    }
    write_bytes(path, text);
}

// Gate, one segment of one index file with three recordings that do not
// join: video in MJPEG, audio at 8 kHz, then MPEG-4 video with 16 kHz audio.
void write_hand_built_database(const QString &db)
{
    QDir().mkpath(db + u"/Gate"_s);
    write_bytes(db + u"/vndp.dbs"_s, QByteArray::fromHex("ffff00ff00000002000104") + "Gate");
    write_bytes(db + u"/Gate/Gate.dsk"_s,
                QByteArray::fromHex("ffff01ff000000020001"
                                    "000100000002000000014819869048198b7b481988e848198b7b"));
    const QByteArray tail(25, '\0');
    // Three entries, each closed by the same 25 zero bytes. None joins the one before it, so the
    // list must show three rows.
    write_bytes(db + u"/Gate/Gate00010002.dss"_s,
                QByteArray::fromHex("ffff03ff0000000200030000000000000000"
                                    "4400000048198690481986cb0000000000000000"
                                    "0f000107d805010009001a")
                    + tail
                    + QByteArray::fromHex("202000000000000000000000481988e848198923"
                                          "0f000107d805010009001b")
                    + tail
                    + QByteArray::fromHex("6200000048198b4048198b7b48198b4048198b7b"
                                          "0f000107d805010009001c")
                    + tail);
}

// The door database is written once for all tests, since recording it takes work; the window,
// clock and prompts are new for each test. A test must therefore not change the shared recordings.
class ZelEventPlayerTest : public ::testing::Test
{
protected:
    // The door's database: the video server simulator's stream written by
    // the recording-database writer, each burst a recording of its own.
    static void SetUpTestSuite()
    {
        shared = new QTemporaryDir;
        // Four bursts of 10 pictures at 5 a second. The simulator's packets come in one list, 10
        // for each burst, which the loop below cuts apart again.
        const auto stream = testing::record_simulator_stream(
            {{burst(0), 10}, {burst(1), 10}, {burst(2), 10}, {burst(3), 10}}, 5);
        ASSERT_EQ(stream.error, QString());
        QString error;
        auto writer = LocationWriter::open(door_database(), u"Door"_s, 0, &error);
        ASSERT_TRUE(writer) << qPrintable(error);
        for (int n = 0; n < 4; ++n) {
            // A start and stop around each burst makes it a recording of its own, and so a row of
            // its own in the list.
            ASSERT_TRUE(writer->start(stream.header, &error)) << qPrintable(error);
            for (const QByteArray &packet : stream.packets.mid(n * 10, 10))
                ASSERT_TRUE(writer->add_packet(packet, &error)) << qPrintable(error);
            ASSERT_TRUE(writer->stop(&error)) << qPrintable(error);
        }
    }
    static void TearDownTestSuite() { delete shared; }
    static QString door_database() { return shared->filePath(u"door"_s); }

    void SetUp() override
    {
        door_file = dir.filePath(u"door1.zel"_s);
        // 35 values reach up to slot 34, the one that holds the database folder.
        write_parameter_file(door_file, 35, u"Door 1"_s, door_database());
    }

    void load(const QString &file)
    {
        // The answer has to wait in the queue before the window asks; a question without an answer
        // counts as cancelled.
        prompts.file_answers.push_back(file);
        window.load_parameter_file();
    }
    template <typename T> T *find(const char *name)
    {
        T *widget = window.findChild<T *>(QString::fromLatin1(name));
        // A function that returns a value cannot use ASSERT, so a missing widget is reported here
        // by name.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Lookup is by exact object name, so the spelling here has to match the widget's.
    QListWidget *list() { return find<QListWidget>("listTimeInvervals"); }
    QPushButton *button(const char *name) { return find<QPushButton>(name); }
    QString text(const char *name) { return find<QLineEdit>(name)->text(); }
    PeriodParts limited()
    {
        PeriodParts period;
        // 0 is the control's result for success.
        EXPECT_EQ(window.player().GetLimitedPeriod(period), 0);
        return period;
    }
    PeriodParts interval(int n)
    {
        return {local_parts(burst(n)), local_parts(burst(n).addSecs(1))};
    }
    // Lets the control play on for ms of its clock.
    void play_for(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 100) {
            // The clock moves before the tick, so the tick sees the new time. Steps are 100 ms,
            // half the distance between two pictures.
            clock.advance_ms(100);
            window.player().tick();
        }
    }

    static QTemporaryDir *shared;
    QTemporaryDir dir;
    QString door_file;
    // Stands still until a test advances it; its date is later than the recordings.
    FakeClock clock{QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC)};
    // Declared before window, so the replaced clock is in place when the window is built and stays
    // until after it is destroyed.
    ScopedClock use_clock{clock};
    testing::ScriptedPrompts prompts;
    ZelEventPlayer window{std::make_unique<SilentAudioOutput>()};
};
QTemporaryDir *ZelEventPlayerTest::shared = nullptr;

TEST_F(ZelEventPlayerTest, LoadListsTheDoorsIntervalsAndPlaysTheLast)
{
    // Before a file is loaded there is nothing to list, so the list and its label stay hidden.
    EXPECT_TRUE(list()->isHidden());
    EXPECT_TRUE(find<QLabel>("lbVideo")->isHidden());
    load(door_file);
    EXPECT_EQ(prompts.shown, QStringList());

    QStringList items;
    for (int row = 0; row < list()->count(); ++row)
        items.append(list()->item(row)->text());
    EXPECT_EQ(items, (QStringList{door_item(0), door_item(1), door_item(2), door_item(3)}));
    // The newest recording is chosen after loading, and its interval becomes the limited period.
    EXPECT_EQ(list()->currentRow(), 3);
    EXPECT_EQ(limited(), interval(3));
    EXPECT_TRUE(window.player().playing());
    EXPECT_EQ(window.player().playback_speed(), 1);
    EXPECT_EQ(find<QComboBox>("comboSpeed")->currentText(), u"1X"_s);
    EXPECT_EQ(button("cmdPlay")->text(), u"Stop"_s);
    EXPECT_TRUE(button("cmdPause")->isEnabled());
    // Single frames can be stepped only while paused.
    EXPECT_FALSE(button("cmdNextFrame")->isEnabled());
    EXPECT_TRUE(button("cmdSet")->isEnabled());
    EXPECT_TRUE(window.stall_active());
    // Full range: the fields show the segment's period.
    EXPECT_EQ(text("txtLimitStart"), local_text(burst(0)));
    EXPECT_EQ(text("txtLimitEnd"), local_text(burst(3).addSecs(1)));
    EXPECT_FALSE(list()->isHidden());
    EXPECT_FALSE(find<QLabel>("lbVideo")->isHidden());
    EXPECT_EQ(find<QLabel>("lbVideo")->text(), u"影　像　資　料"_s);

    // "Reset" runs the set-up again without asking for the file.
    list()->setCurrentRow(1);
    // Changing the row is enough to limit the control to that interval.
    EXPECT_EQ(limited(), interval(1));
    button("ResetTime")->click();
    // Still the one question from the first load: Reset uses the file name it already has.
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(list()->count(), 4);
    EXPECT_EQ(list()->currentRow(), 3);
    EXPECT_EQ(limited(), interval(3));
    EXPECT_TRUE(window.player().playing());
}

TEST_F(ZelEventPlayerTest, OpenedAtAMomentPlaysFromTenSecondsBeforeIt)
{
    // Recordings count their local wall clock as if it were UTC.
    const auto seconds = [](const QDateTime &utc) {
        // Seconds of the local wall clock, the same count that the list items and positions use.
        return std::uint32_t(local(utc).toSecsSinceEpoch());
    };
    // Ten seconds after the third burst: its interval, from its first second.
    window.open_at(door_file, seconds(burst(2).addSecs(10)));
    // The path is given directly, so no Open dialog appears.
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.shown, QStringList());
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_EQ(limited(), interval(2));
    EXPECT_TRUE(window.player().playing());
    // The moment is 10:00:30 in UTC, where the fourth burst starts, but the lead-in reaches back
    // to 10:00:20, the start of the third, and that one wins.
    EXPECT_EQ(window.player().position_ms(), qint64(seconds(burst(2))) * 1000);

    // Five seconds after it, the lead-in falls between recordings: the next one that
    // begins by then, from its start.
    window.open_at(door_file, seconds(burst(2).addSecs(5)));
    // The moment 10:00:25 gives the lead-in 10:00:15. The second interval ended at 10:00:11 and
    // the third begins at 10:00:20, still before the moment.
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_EQ(window.player().position_ms(), qint64(seconds(burst(2))) * 1000);

    // Nothing then: the player says so and stays on the last interval.
    window.open_at(door_file, seconds(burst(3).addSecs(100)));
    // At 100 seconds after the last burst the lead-in is 90 seconds after it, where nothing is
    // recorded up to the moment.
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].contains(local(burst(3).addSecs(100)).toString(u"HH:mm:ss"_s)))
        << prompts.shown[0].toStdString();
    EXPECT_EQ(list()->currentRow(), 3);
}

TEST_F(ZelEventPlayerTest, IntervalItemsOfAHandBuiltDatabaseShowKindAndFormats)
{
    const QString db = dir.filePath(u"hand"_s);
    write_hand_built_database(db);
    const QString file = dir.filePath(u"gate.zel"_s);
    write_parameter_file(file, 35, u"Gate"_s, db);
    load(file);
    ASSERT_EQ(list()->count(), 3);
    EXPECT_EQ(list()->item(0)->text(), u"2008/05/01 09:00:00 ~ 2008/05/01 09:00:59 V MJpeg"_s);
    EXPECT_EQ(list()->item(1)->text(), u"2008/05/01 09:10:00 ~ 2008/05/01 09:10:59 A 8K"_s);
    EXPECT_EQ(list()->item(2)->text(),
              u"2008/05/01 09:20:00 ~ 2008/05/01 09:20:59 A/V MPeg4 16K"_s);
    // The last row is picked whatever its media, here one with both video and audio.
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_EQ(limited(), (PeriodParts{{2008, 5, 1, 9, 20, 0}, {2008, 5, 1, 9, 20, 59}}));
}

TEST_F(ZelEventPlayerTest, ALocationWithoutRecordingsListsNothingAndNeverAdvances)
{
    const QString db = dir.filePath(u"empty"_s);
    QDir().mkpath(db + u"/Gate"_s);
    write_bytes(db + u"/vndp.dbs"_s, QByteArray::fromHex("ffff00ff00000002000104") + "Gate");
    // The segment records hold no segment, which is a valid state and not damage, so no message is
    // expected.
    write_bytes(db + u"/Gate/Gate.dsk"_s, QByteArray::fromHex("ffff01ff000000020000"));
    const QString file = dir.filePath(u"empty.zel"_s);
    write_parameter_file(file, 35, u"Gate"_s, db);
    load(file);
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(list()->currentRow(), -1);
    // The ticks are 1.5 s apart, enough for a stall at normal speed, but there is no row to move
    // to.
    for (int tick = 0; tick < 3; ++tick) {
        window.stall_tick();
        clock.advance_ms(1500);
    }
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(prompts.shown, QStringList());
}

TEST_F(ZelEventPlayerTest, AStallOnTheLastIntervalPicksTheFirstAndAnEndedIntervalPlaysOn)
{
    load(door_file);
    ASSERT_EQ(list()->currentRow(), 3);
    // The play time does not move while the clock goes on 1.5 s.
    window.stall_tick();
    // The first tick just notes the play time. Without a later one to compare, nothing counts as
    // stalled yet.
    EXPECT_EQ(list()->currentRow(), 3);
    clock.advance_ms(1500);
    window.stall_tick();
    // Row 3 is the last, so moving on wraps round to the first row.
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(limited(), interval(0));

    // The control plays the interval to its end and stops by itself: the
    // next tick moves on to the next interval and plays it.
    play_for(3000);
    // The interval is shorter than the 3 s played, so the control has reached its end.
    EXPECT_FALSE(window.player().playing());
    EXPECT_EQ(button("cmdPlay")->text(), u"Play"_s);
    window.stall_tick();
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_EQ(limited(), interval(1));
    EXPECT_TRUE(window.player().playing());
    EXPECT_EQ(button("cmdPlay")->text(), u"Stop"_s);

    // Stopped by the operator: no advance.
    button("cmdPlay")->click();
    // Stopping by hand also switches off the stall timer, so the tick that follows is ignored and
    // the row stays.
    EXPECT_FALSE(window.stall_active());
    window.stall_tick();
    EXPECT_EQ(list()->currentRow(), 1);
}

TEST_F(ZelEventPlayerTest, SliderAndMapLieOverTheirFrameAndADragOnTheMapLimitsThePeriod)
{
    window.show();
    load(door_file);
    EXPECT_TRUE(window.player().slider_visible());
    EXPECT_TRUE(window.player().media_map_visible());
    const QWidget *frame = find<QWidget>("frmSlider");
    // The slider belongs to the central widget and takes over its place from the frame, whose
    // position and width are compared next.
    EXPECT_EQ(window.player().slider_parent(), window.centralWidget());
    EXPECT_EQ(window.player().slider_place(), QRect(frame->x(), frame->y(), frame->width(), 0));
    EXPECT_EQ(window.player().slider_back_color(), 0x80000001u);

    // Across the whole segment, a drag over the second and third intervals.
    window.select_play_method(0);
    const auto ms = [](const QDateTime &utc) {
        // Positions on the map are milliseconds of the local wall clock, so the zone offset is
        // added to the UTC seconds.
        return (utc.toSecsSinceEpoch() + local_standard_offset_s()) * 1000;
    };
    ASSERT_EQ(window.player().limit_on_map(ms(burst(1)), ms(burst(2).addSecs(1))), 0);
    // The drag leaves the full range (0) for the selected period (1), and the list is filled again
    // with the two intervals that lie inside it.
    EXPECT_EQ(window.play_method(), 1);
    EXPECT_TRUE(button("cmdSet")->isEnabled());
    ASSERT_EQ(list()->count(), 2);
    EXPECT_EQ(list()->item(0)->text(), door_item(1));
    EXPECT_EQ(text("txtLimitStart"), local_text(burst(1)));
    EXPECT_EQ(text("txtLimitEnd"), local_text(burst(2).addSecs(1)));
    EXPECT_EQ(prompts.shown, QStringList());
}

TEST_F(ZelEventPlayerTest, AtASixteenthOfNormalSpeedASlowPlayTimeIsNoStall)
{
    load(door_file);
    // Position 30 is 1/16, where the play time may stand still for 24 s instead of 1.5 s before it
    // counts as a stall.
    find<QComboBox>("comboSpeed")->setCurrentIndex(30); // "1/16"
    const qint64 start_ms = window.player().position_ms();
    for (int tick = 0; tick < 4; ++tick) {
        // Ticks 1.5 s apart over 6 s of the clock move the media by 375 ms at most, so the whole
        // second hardly changes. Judged as at normal speed, the list would have jumped to row 0.
        window.stall_tick();
        play_for(1500);
    }
    // Six seconds of the clock moved the play time a few hundred ms.
    EXPECT_GT(window.player().position_ms(), start_ms);
    EXPECT_TRUE(window.player().playing());
    EXPECT_EQ(list()->currentRow(), 3);
}

TEST_F(ZelEventPlayerTest, AnIntervalStartingBeforeTheSegmentIsRefused)
{
    load(door_file);
    // A made-up row that begins one second before the segment. It lands in row 4, behind the four
    // real ones.
    list()->addItem(local_text(burst(0).addSecs(-1)) + u" ~ "_s + local_text(burst(0).addSecs(1))
                    + u" V MPeg4"_s);
    list()->setCurrentRow(4);
    EXPECT_EQ(prompts.shown, QStringList{u"起始時間不可以小於"_s + local_text(burst(0))});
    // The refused period never reached the control, which keeps the interval of row 3.
    EXPECT_EQ(limited(), interval(3));
}

TEST_F(ZelEventPlayerTest, PlayMethodsFallBackToFullRangeWhenNothingMatches)
{
    load(door_file);
    // The simulator raised no input and no motion: no events to play.
    window.select_play_method(2);
    EXPECT_EQ(prompts.shown, QStringList{u"搜尋的時間內無錄影影像，自動切換回所有時間模式"_s});
    // Without events the window goes back to method 0 by itself, and the control follows. Set is
    // disabled there because the full range leaves no period to choose.
    EXPECT_EQ(window.play_method(), 0);
    EXPECT_EQ(window.player().playback_method(), eFullRange);
    EXPECT_FALSE(button("cmdSet")->isEnabled());

    window.select_play_method(1);
    // Still the one message from before: choosing a period that has recordings says nothing.
    EXPECT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(window.player().playback_method(), eSelectedPeriod);
    EXPECT_TRUE(button("cmdSet")->isEnabled());

    // The signal is raised by hand to test the window's message alone. The twelve numbers are the
    // start and the end of the period.
    emit window.player().OnNotifyTime(eNoMatchAtTimePeriod,
                                      {2024, 3, 7, 10, 0, 0, 2024, 3, 7, 10, 0, 31});
    EXPECT_EQ(prompts.shown.last(), u"無錄影檔案2024/03/07 10:00:00--2024/03/07 10:00:31"_s);
}

TEST_F(ZelEventPlayerTest, TimePickerRefusesAPeriodOutsideTheSegmentOrBackwards)
{
    // Used both as the limited and as the full period, so the pickers begin at the outer limits.
    const PeriodParts full{{2024, 3, 7, 10, 0, 0}, {2024, 3, 7, 10, 0, 31}};
    const struct
    {
        QTime begin, end;
        QString message; // empty: accepted
    } cases[] = {
        {QTime(10, 0, 10), QTime(10, 0, 9), u"起始時間 小於 終止時間，請輸入有效時間"_s},
        {QTime(10, 0, 10), QTime(10, 0, 10), {}},
        {QTime(9, 59, 59), QTime(10, 0, 10),
         u"The starting time could not be less than 2024/03/07 10:00:00"_s},
        {QTime(10, 0, 0), QTime(10, 0, 32),
         u"The ending time could not be greater than 2024/03/07 10:00:31"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(c.begin.toString() + u' ' + c.end.toString()).toStdString());
        prompts.shown.clear();
        // A refused dialog stays open with its changed times, so each case gets a new one.
        Dialog dialog(full, full);
        EXPECT_EQ(dialog.windowTitle(), u"Time Picker"_s);
        EXPECT_EQ(dialog.findChild<QDateEdit *>(u"DTPicker1"_s)->minimumDate(), QDate(2024, 3, 7));
        EXPECT_EQ(dialog.findChild<QTimeEdit *>(u"DTPicker4"_s)->time(), QTime(10, 0, 31));
        // Must be shown first: the check that a refused dialog is still visible would otherwise
        // prove nothing.
        dialog.show();
        dialog.findChild<QTimeEdit *>(u"DTPicker2"_s)->setTime(c.begin);
        dialog.findChild<QTimeEdit *>(u"DTPicker4"_s)->setTime(c.end);
        // The click runs the check before it returns, so the result can be read at once.
        dialog.findChild<QPushButton *>(u"OKButton"_s)->click();
        if (c.message.isEmpty()) {
            EXPECT_EQ(prompts.shown, QStringList());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            // Start and end may be equal.
            EXPECT_EQ(dialog.chosen(),
                      (PeriodParts{{2024, 3, 7, 10, 0, 10}, {2024, 3, 7, 10, 0, 10}}));
        } else {
            EXPECT_EQ(prompts.shown, QStringList{c.message});
            EXPECT_TRUE(dialog.isVisible());
        }
    }
}

TEST_F(ZelEventPlayerTest, SetHandsTheDialogsPeriodAndRefillsTheList)
{
    load(door_file);
    PeriodParts offered_limited;
    PeriodParts offered_full;
    std::optional<PeriodParts> answer;
    // Stands in for the Time Picker. It captures answer by reference, so the value assigned
    // further down is what the next click gets; while it is empty the dialog counts as cancelled.
    window.set_dialog([&](const PeriodParts &limited, const PeriodParts &full) {
        offered_limited = limited;
        offered_full = full;
        return answer;
    });
    // Cancel changes nothing.
    button("cmdSet")->click();
    // Two periods are handed over: the one now in force, to begin with, and the whole segment as
    // the outer limit.
    EXPECT_EQ(offered_limited, interval(3));
    EXPECT_EQ(offered_full, (PeriodParts{interval(0).start, interval(3).end}));
    EXPECT_EQ(list()->count(), 4);

    answer = PeriodParts{interval(1).start, interval(2).end};
    button("cmdSet")->click();
    EXPECT_EQ(limited(), *answer);
    // The list is cut down to the intervals within the new period, the second and third bursts.
    ASSERT_EQ(list()->count(), 2);
    EXPECT_EQ(list()->item(0)->text(), door_item(1));
    EXPECT_EQ(list()->item(1)->text(), door_item(2));
    EXPECT_EQ(prompts.shown, QStringList());
}

TEST_F(ZelEventPlayerTest, ParameterFileOfThirtyValuesKeepsTheRestAndStillOpens)
{
    const QString short_file = dir.filePath(u"short.zel"_s);
    // 30 values fill slots 0 to 29, so slot 34, the database folder, is missing.
    write_parameter_file(short_file, 30, u"Door 30"_s, {});

    // Cancelled at the very first start: nothing happens.
    window.load_parameter_file();
    // With no file chosen earlier there is nothing to fall back on, so the cancel has no effect.
    EXPECT_EQ(prompts.shown, QStringList());
    EXPECT_EQ(list()->count(), 0);

    // In a fresh program slot 34 is empty: no database.
    load(short_file);
    // Two messages: the first for the short file, the second because no database could be opened.
    EXPECT_EQ(prompts.shown, (QStringList{u"參數檔案內容不正確"_s, u"無錄影檔案"_s}));
    // The values that were read are kept in spite of the message.
    EXPECT_EQ(window.parameters().location(), u"Door 30"_s);
    EXPECT_EQ(list()->count(), 0);
    EXPECT_FALSE(button("cmdExportAVI")->isEnabled());

    // After a whole file, slot 34 keeps its folder and the database opens.
    prompts.shown.clear();
    load(door_file);
    load(short_file);
    // Now only the short file is reported, since the folder from door_file is still in slot 34 and
    // opens.
    EXPECT_EQ(prompts.shown, QStringList{u"參數檔案內容不正確"_s});
    EXPECT_EQ(window.parameters().location(), u"Door 30"_s);
    EXPECT_EQ(window.parameters().fulltime_folder(), QDir::toNativeSeparators(door_database()));
    EXPECT_EQ(list()->count(), 4);

    // A cancel later loads the file chosen before again.
    window.load_parameter_file();
    EXPECT_EQ(window.para_fname(), short_file);
    // The second message shows that the short file was really read again and not just remembered.
    EXPECT_EQ(prompts.shown.size(), 2);
}

TEST_F(ZelEventPlayerTest, SpeedListHandsItsValues)
{
    load(door_file);
    auto *speeds = find<QComboBox>("comboSpeed");
    ASSERT_EQ(speeds->count(), 32);
    const struct
    {
        int position, speed;
    } cases[] = {{31, 0}, {30, -16}, {0, 16}, {16, -2}, {15, 1}};
    // Loading leaves the combo box at 15. A combo box reports a change only when its index
    // differs, so 15 comes last and each step hands over a speed.
    for (const auto &c : cases) {
        speeds->setCurrentIndex(c.position);
        EXPECT_EQ(window.player().playback_speed(), c.speed) << speeds->currentText().toStdString();
    }
}

TEST_F(ZelEventPlayerTest, SnapshotsTakeTheNextFreeNumbers)
{
    load(door_file);
    // Plays a little so that there is a picture to save.
    play_for(500);
    QTemporaryDir fresh;
    QTemporaryDir used;
    write_bytes(used.filePath(u"0.jpg"_s), "earlier");
    write_bytes(used.filePath(u"1.jpg"_s), "earlier");
    QString folder = fresh.path();
    // The browser returns whatever folder holds at the time of the call, so the test can switch
    // folders later.
    window.set_folder_browser([&](QWidget *, const QString &title) {
        EXPECT_EQ(title, u"選擇AVI輸出位置"_s);
        return folder;
    });
    button("cmdSaveSnapshot")->click();
    button("cmdSaveSnapshot")->click();
    // The first snapshot asked for the folder, and the window shows it from then on.
    EXPECT_EQ(text("Text1"), QDir::toNativeSeparators(fresh.path()));
    EXPECT_EQ(QDir(fresh.path()).entryList(QDir::Files), (QStringList{u"0.jpg"_s, u"1.jpg"_s}));
    // Reading the file back as an image proves that it is a real picture and not just a file with
    // the right name.
    EXPECT_FALSE(QImage(fresh.filePath(u"1.jpg"_s)).isNull());

    folder = used.path();
    // Chooses the second folder, where 0 and 1 are taken, so the next two snapshots become 2 and
    // 3.
    button("Command2")->click();
    button("cmdSaveSnapshot")->click();
    button("cmdSaveSnapshot")->click();
    EXPECT_EQ(QDir(used.path()).entryList(QDir::Files),
              (QStringList{u"0.jpg"_s, u"1.jpg"_s, u"2.jpg"_s, u"3.jpg"_s}));
    // The earlier file still has its content, so it was skipped and not overwritten.
    EXPECT_EQ(testing::read_bytes(used.filePath(u"0.jpg"_s)), "earlier");
    EXPECT_EQ(prompts.shown, QStringList());
}

TEST_F(ZelEventPlayerTest, NoOutputFolderNeitherExportsNorSnaps)
{
    load(door_file);
    play_for(500);
    int asked = 0;
    window.set_folder_browser([&](QWidget *, const QString &) {
        ++asked;
        // An empty path stands for a cancelled folder dialog.
        return QString();
    });
    button("cmdExportAVI")->click();
    EXPECT_EQ(prompts.shown, QStringList{u"請先選擇好您的儲存目錄"_s});
    // The button keeps its export label because no conversion was started.
    EXPECT_EQ(button("cmdExportAVI")->text(), u"匯出AVI"_s);
    EXPECT_FALSE(window.player().converting());
    button("cmdSaveSnapshot")->click();
    EXPECT_EQ(prompts.shown.size(), 2);
    EXPECT_EQ(prompts.shown.last(), u"請先選擇好您的儲存目錄"_s);
    // A cancelled choice is not remembered, so the snapshot asks again.
    EXPECT_EQ(asked, 2);
}

TEST_F(ZelEventPlayerTest, CodecButtonsAskTheControlsChooserWithTheirTitles)
{
    load(door_file);
    QStringList titles;
    window.player().set_chooser(
        [&](const QString &title, const QStringList &, int) -> std::optional<int> {
            titles.append(title);
            // No choice is made; the test is only about the title that each button passes on.
            return std::nullopt;
        });
    button("cmdVideoCompressor")->click();
    button("cmdAudioCompressor")->click();
    EXPECT_EQ(titles,
              (QStringList{u"Choose AVI Video Compressor"_s, u"Choose AVI Audio Compressor"_s}));
}

TEST_F(ZelEventPlayerTest, ExportWritesThePeriodToAFileNamedByItsStart)
{
    load(door_file);
    window.select_play_method(0); // the whole segment: four recordings
    window.set_folder_browser([&](QWidget *, const QString &) { return dir.path(); });
    button("cmdExportAVI")->click();
    EXPECT_EQ(button("cmdExportAVI")->text(), u"停止"_s);
    // One pass converts only part of the period, so the progress below can be seen strictly
    // between 0 and 100.
    window.player().avi_tick();
    window.progress_tick();
    // The control counts in thousandths and the button shows whole percent, so 257 would read as
    // 25%.
    const int percent = window.player().avi_progress_per_mille() / 10;
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 100);
    EXPECT_EQ(button("cmdExportAVI")->text(), u"停止 %1%"_s.arg(percent));
    // The limit of 1000 passes keeps a conversion that does not end from hanging the test; the
    // label check after it then fails.
    for (int pass = 0; pass < 1000 && window.player().converting(); ++pass)
        window.player().avi_tick();
    EXPECT_EQ(button("cmdExportAVI")->text(), u"匯出AVI"_s);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].startsWith(u"AVI conversion finished, Total output size "_s))
        << prompts.shown[0].toStdString();
    EXPECT_TRUE(prompts.shown[0].endsWith(u" KB!"_s));
    // The name is the local start of the exported period, here that of the first burst, written as
    // 14 digits.
    const QFileInfo avi(dir.filePath(local(burst(0)).toString(u"yyyyMMddHHmmss"_s) + u".avi"_s));
    EXPECT_TRUE(avi.exists()) << avi.filePath().toStdString();
    EXPECT_GT(avi.size(), 0);
}

TEST_F(ZelEventPlayerTest, TransportButtonsAndTheSettleTimer)
{
    load(door_file);
    button("cmdPause")->click();
    EXPECT_TRUE(window.player().paused());
    EXPECT_EQ(button("cmdPause")->text(), u"Resume"_s);
    EXPECT_TRUE(button("cmdNextFrame")->isEnabled());
    // A paused play time does not move, so the stall timer has to rest or it would skip to another
    // interval.
    EXPECT_FALSE(window.stall_active());
    button("cmdPause")->click();
    EXPECT_FALSE(window.player().paused());
    EXPECT_TRUE(window.player().playing());
    EXPECT_EQ(button("cmdPause")->text(), u"Pause"_s);
    EXPECT_FALSE(button("cmdNextFrame")->isEnabled());
    EXPECT_TRUE(window.stall_active());

    // Started by the load and still running, which matters for the stop that follows.
    EXPECT_TRUE(window.settle_active());
    button("cmdPlay")->click();
    EXPECT_EQ(button("cmdPlay")->text(), u"Play"_s);
    // Playback has really stopped here, while the settle ticks below still set the buttons as if
    // it were running.
    EXPECT_FALSE(window.player().playing());
    EXPECT_FALSE(button("cmdPause")->isEnabled());
    EXPECT_FALSE(button("cmdSaveSnapshot")->isEnabled());
    EXPECT_FALSE(window.stall_active());
    // The settle timer puts the buttons back into the playing state six
    // times, whatever happened meanwhile, then stops.
    for (int tick = 0; tick < 6; ++tick) {
        window.settle_tick();
        EXPECT_EQ(button("cmdPlay")->text(), u"Stop"_s);
        EXPECT_TRUE(button("cmdPause")->isEnabled());
        EXPECT_TRUE(window.settle_active());
    }
    // The seventh tick finds the six done and only switches the timer off.
    window.settle_tick();
    EXPECT_FALSE(window.settle_active());
    // "Stop" now stops again; "Play" then plays.
    button("cmdPlay")->click();
    // The first click answered the Stop label left by the settle timer; this second one finds Play
    // and starts playback.
    button("cmdPlay")->click();
    EXPECT_TRUE(window.player().playing());
    EXPECT_EQ(button("cmdPlay")->text(), u"Stop"_s);
}

TEST_F(ZelEventPlayerTest, NextFrameAtTheLastFrameStopsAndShowsPlay)
{
    load(door_file);
    play_for(100);
    button("cmdPause")->click();
    ASSERT_TRUE(button("cmdNextFrame")->isEnabled());
    int frames = 0;
    // Steps until the window itself shows Play again; the limit of 50 ends the loop if it does
    // not.
    while (button("cmdPlay")->text() != u"Play"_s && frames < 50) {
        button("cmdNextFrame")->click();
        ++frames;
    }
    // Ten pictures in the interval: some steps, then the stop.
    EXPECT_GT(frames, 1);
    // The upper bound shows that stepping ends with the interval and does not run on into another.
    EXPECT_LT(frames, 12);
    EXPECT_EQ(button("cmdPlay")->text(), u"Play"_s);
    EXPECT_FALSE(window.player().playing());
    EXPECT_FALSE(button("cmdNextFrame")->isEnabled());
    EXPECT_FALSE(button("cmdPause")->isEnabled());
}

TEST_F(ZelEventPlayerTest, WindowSpringsBackToItsStartUpSizeAndStretchesThePlayer)
{
    window.show();
    window.start_up(); // the Open dialog is cancelled
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // start_up takes the available screen as the smallest size and keeps it in twips, the unit of
    // the layout numbers.
    EXPECT_EQ(window.minimum_twips(),
              QSize(pixels_to_twips(screen.width()), pixels_to_twips(screen.height())));
    window.resize(screen.width() / 2, screen.height() / 2);
    // Half the screen is below that size in both directions, so the window goes back to the full
    // one.
    EXPECT_EQ(window.frameGeometry().size(), screen);

    window.resize(screen.width() + 100, screen.height() + 60);
    // Read back after the resize, so the expected values rest on the size that the window really
    // got.
    const QSize outer = window.frameGeometry().size();
    auto *player = window.findChild<QWidget *>(u"PlaybackCtrl1"_s);
    // 4920 and 250 are twips, so the width is converted to twips, reduced and converted back,
    // which also repeats any rounding.
    EXPECT_EQ(player->width(), twips_to_pixels(pixels_to_twips(outer.width()) - 4920 - 250));
    EXPECT_EQ(player->height(), twips_to_pixels(pixels_to_twips(outer.height()) - 120 - 3700));
    EXPECT_EQ(find<QWidget>("framePanel")->y(),
              twips_to_pixels(pixels_to_twips(outer.height()) - 3600));
}

// A location of 100 recordings a minute apart, each a file of its own (a
// second of pictures, beginning with a key frame as the server sends one a
// second): the
// window lists them all from the index and opens only the clip of the last
// one, which it plays and whose event marks its media map reads.
TEST(ZelEventPlayerLargeLocation, OpensAHundredFileLocationReadingOnlyTheClipItShows)
{
    constexpr int recordings = 100;
    QTemporaryDir dir;
    const QString db = dir.filePath(u"door"_s);
    // Five pictures at 5 a second fill one second, and the next burst comes a minute later, so no
    // two recordings join.
    QList<testing::Burst> bursts;
    for (int n = 0; n < recordings; ++n)
        bursts.append({burst(0).addSecs(60 * n), 5});
    const auto stream = testing::record_simulator_stream(bursts, 5);
    ASSERT_EQ(stream.error, QString());
    QString error;
    auto writer = LocationWriter::open(db, u"Door"_s, 0, &error);
    ASSERT_TRUE(writer) << qPrintable(error);
    for (int n = 0; n < recordings; ++n) {
        ASSERT_TRUE(writer->start(stream.header, &error)) << qPrintable(error);
        // Takes the five packets that belong to burst n.
        for (const QByteArray &packet : stream.packets.mid(n * 5, 5))
            ASSERT_TRUE(writer->add_packet(packet, &error)) << qPrintable(error);
        ASSERT_TRUE(writer->stop(&error)) << qPrintable(error);
    }
    // The writer is gone before any clip is read.
    writer.reset();
    // The start of the last recording in milliseconds of the local wall clock, the same count that
    // the clip's scan gives.
    const qint64 last_ms = local(bursts.back().start).toSecsSinceEpoch() * 1000;
    QStringList clips;
    QString last_clip;
    // The order in which a folder is walked is not fixed, so the last clip is found by its start
    // time and not by its place in the list.
    for (QDirIterator it(db, {u"*.hgd"_s}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        clips.append(it.next());
        ClipReader reader;
        ASSERT_TRUE(reader.open_recorded(clips.back(), local_standard_offset_s()));
        if (reader.scan().start_ms == last_ms)
            last_clip = clips.back();
    }
    // One clip for each recording. With fewer files the single opened clip would prove less.
    ASSERT_EQ(clips.size(), recordings);
    ASSERT_FALSE(last_clip.isEmpty());
    const QString parameters = dir.filePath(u"door.zel"_s);
    write_parameter_file(parameters, 35, u"Door 1"_s, db);

    FakeClock clock{QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC)};
    ScopedClock use_clock{clock};
    testing::ScriptedPrompts prompts;
    ZelEventPlayer window{std::make_unique<SilentAudioOutput>()};
    // Created after the loop above, which opened all clips itself, and before the load, so it
    // records just what the window opens.
    testing::FileOpenWatch watch(db);
    ASSERT_TRUE(watch.ok());
    prompts.file_answers.push_back(parameters);
    window.load_parameter_file();
    EXPECT_EQ(window.findChild<QListWidget *>(u"listTimeInvervals"_s)->count(), recordings);
    for (int tick = 0; tick < 5; ++tick) {
        clock.advance_ms(100);
        window.player().tick();
    }
    // After 500 ms the pictures at 0, 200 and 400 ms were due, so the one at 400 is showing.
    EXPECT_EQ(window.player().picture_time_ms(), last_ms + 400);
    window.player().media_map();
    // Runs the map's scan to its end, so that clips opened late by it are counted too.
    while (window.player().map_scan_step()) {
    }
    QCoreApplication::processEvents();

    const QStringList opened = watch.opened(u".hgd"_s);
    EXPECT_FALSE(opened.isEmpty());
    // The same clip may be opened several times, for playing and for the map, so distinct names
    // are counted and not opens.
    const QSet<QString> files(opened.begin(), opened.end());
    EXPECT_EQ(files.size(), 1) << opened.size() << " opens";
    EXPECT_TRUE(files.contains(last_clip));
}

} // namespace
} // namespace vestra
