/*
 * Runs one door panel against a simulated card controller and a simulated video server, from the
 * wire to the photo and clip files on disk. SetUp starts both simulators, writes their ports into
 * a parameter file, loads the panel and waits until both connections stand and one frame has
 * arrived. After that the tests send cards, key codes, motion and doorbell input, and move the
 * video on with frames(). Each frame moves the fake clock by 200 ms, so recording time depends on
 * the number of frames and not on the speed of the machine.
 */
#include "common/clock.h"
#include "doorparams/para_file.h"
#include "media/clip/clip_reader.h"
#include "media/live/live_video_ctrl.h"
#include "sim/cardreader/card_reader_simulator.h"
#include "sim/videoserver/video_server_simulator.h"
#include "station/cards/card_registry.h"
#include "station/door_capture.h"
#include "station/door_logic.h"
#include "station/door_panel.h"
#include "station/station_state.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Real milliseconds, unlike the fake clock. A wait returns as soon as its condition holds, so a
// generous limit costs a passing run nothing.
constexpr int wait_ms = 10000; // only reached when something is broken

// One door with its controller and its video server simulated, run with live video.
class DoorVideoEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char16_t *folder : {u"data", u"swipe", u"event"})
            ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromUtf16(folder)));
        readers.set_trace(false);
        // The file must exist before card_load() reads it. It registers the card that the first
        // test sends as 0x002A3039: the upper half 0x002A is 42 and the lower half 0x3039 is
        // 12345, which as five digits each give 0004212345.
        testing::write_bytes(cards.path(), "\"0004212345\",\"\xb3\xaf\xa4j\xa4\xe5\",\"1"
                                           "1111111111111111\",\"\",\"\"\r\n");
        cards.card_load();
        port = readers.add_controller(0, 1, {});
        // The simulators come before the parameters because their ports are known only once they
        // are added.
        server = videos.add_server({u"Gate"_s, 0, "mp4v", QSize(160, 120), 5, {}, {}, {}});
        ASSERT_TRUE(server);

        DoorParameters params = DoorParameters::new_file_defaults();
        params.set_text(DoorSlot::location, u"Gate"_s);
        params.set_text(DoorSlot::reader_station, u"1"_s);
        params.set_text(DoorSlot::reader_ip, u"127.0.0.1"_s);
        params.set_text(DoorSlot::reader_port, QString::number(port));
        params.set_text(DoorSlot::video_ip, u"127.0.0.1"_s);
        params.set_text(DoorSlot::video_port, QString::number(server->port()));
        params.set_text(DoorSlot::video_channel, u"1"_s);
        params.set_text(DoorSlot::reader_data_folder, dir.filePath(u"data"_s));
        params.set_number(DoorSlot::swipe_capture_enabled, 1);
        params.set_text(DoorSlot::swipe_folder, dir.filePath(u"swipe"_s));
        params.set(DoorSlot::swipe_photo, FieldValue::boolean(false));
        params.set_number(DoorSlot::event_rec_enabled, 1);
        params.set_text(DoorSlot::event_folder, dir.filePath(u"event"_s));
        params.set_number(DoorSlot::rec_seconds, 0);
        params.set_number(DoorSlot::motion_detect, 1);
        params.set_number(DoorSlot::one_in_one_out, 0);
        // Five digits, as the key code 1234 reaches the panel as "01234"; without the leading zero
        // the arming test would not match.
        params.set_text(DoorSlot::arm_password, u"01234"_s);
        state.resize_doors(1);
        state.last_door = 0;
        state.live_video = true;
        state.current_parameter_file = dir.filePath(u"gate.zel"_s);
        ASSERT_TRUE(para_write(state.current_parameter_file, params));
        panel = std::make_unique<DoorPanel>(state, cards);
        ASSERT_TRUE(panel->load());
        ASSERT_TRUE(panel->capture());
        // Both connections must stand before the first frame: a frame served without a stream
        // would reach nobody, and frames() would wait in vain.
        ASSERT_TRUE(QTest::qWaitFor([&] { return readers.logged_in(port); }, wait_ms));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->stream_count() == 1; }, wait_ms));
        // Leaves the panel with a picture in hand, which the photo test relies on.
        frames(1);
    }

    // Serves the frames one at a time and waits for each to be delivered, so that they do not pile
    // up. The spy is made before the tick to be sure of catching the signal.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            QSignalSpy delivered(panel->vita(), &LiveVideoCtrl::media_data);
            server->tick();
            clock.advance_ms(200);
            ASSERT_TRUE(delivered.wait(wait_ms));
        }
    }

    QStringList event_clips() const
    {
        return QDir(dir.filePath(u"event"_s)).entryList(QDir::Files);
    }

    QTemporaryDir dir;
    FakeClock clock{QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9))};
    ScopedClock scoped_clock{clock};
    CardReaderSimulator readers;
    VideoServerSimulator videos;
    VideoServer *server = nullptr;
    quint16 port = 0;
    StationState state;
    CardRegistry cards{dir.filePath(CardRegistry::kFileName)};
    // Declared last, so the panel is destroyed first, while the state, the card registry and both
    // simulators it works with still exist.
    std::unique_ptr<DoorPanel> panel;
};

TEST_F(DoorVideoEndToEnd, AnAcceptedCardTakesTheFirstPhotoAtOnce)
{
    EXPECT_TRUE(panel->message().endsWith(DoorCapture::kConnected))
        << panel->message().toStdString();
    // Card 0004212345 is 002A3039 on the wire.
    ASSERT_TRUE(readers.send_card(port, 0x002A3039, ReaderDirection::entry));
    // The name holds the card number, the date and the time. SetUp's frame moved the clock from
    // 14:05:09 to 14:05:09.2, so the second is still 09. No frame is served after the card, so the
    // picture must be the one already delivered.
    const QString photo = dir.filePath(u"swipe/0004212345-240307-140509-5.jpg"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(photo); }, wait_ms));
    EXPECT_EQ(QImage(photo, "JPEG").size(), QSize(160, 120));
    EXPECT_TRUE(panel->capture()->photo_timer_running());
}

TEST_F(DoorVideoEndToEnd, MotionAlarmsOnlyAnArmedDoorAndTheDoorbellRecordsAnRClip)
{
    // The door is not armed yet, so motion must leave the colour, the recording and the alarm flag
    // alone.
    server->set_motion(1, MotionWindow{true, 30, {0, 0, 100, 100}});
    frames(2);
    EXPECT_EQ(panel->logic()->motion_colour(), panel_colour::idle);
    EXPECT_FALSE(panel->capture()->rec_active());
    EXPECT_EQ(state.alarm_flag[0], 0);

    ASSERT_TRUE(readers.send_keypad(port, 1234));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->logic()->armed(); }, wait_ms));
    // Motion is off for one frame and then on again, so that the armed door sees it begin.
    server->set_motion(1, MotionWindow{false, 30, {0, 0, 100, 100}});
    frames(1);
    server->set_motion(1, MotionWindow{true, 30, {0, 0, 100, 100}});
    frames(1);
    EXPECT_EQ(panel->logic()->motion_colour(), panel_colour::red);
    EXPECT_EQ(state.alarm_flag[0], 1);
    EXPECT_TRUE(panel->message().endsWith(DoorLogic::kMotion));
    EXPECT_TRUE(panel->logic()->motion_timer_running());
    EXPECT_TRUE(panel->capture()->rec_active());
    // 40 frames of 200 ms are 8 s on the fake clock, enough for the clip to be finished and filed.
    frames(5 * 8);
    ASSERT_EQ(event_clips().size(), 1);
    EXPECT_TRUE(event_clips().first().endsWith(u"-M.hgd"_s));

    // The doorbell: high shows ON, sets bell_flag and files an "R" clip; low only shows OFF.
    server->set_input(1, true);
    frames(1);
    EXPECT_EQ(panel->bell_lamp(), (LampState{u"ON"_s, panel_colour::green}));
    EXPECT_EQ(state.bell_flag[0], 1);
    frames(5 * 8);
    server->set_input(1, false);
    frames(1);
    EXPECT_EQ(panel->bell_lamp(), (LampState{u"OFF"_s, panel_colour::red}));
    // Gives the low input the same 8 s, so a clip wrongly started by it would show up in the count
    // below.
    frames(5 * 8);
    const QStringList clips = event_clips();
    ASSERT_EQ(clips.size(), 2) << clips.join(u' ').toStdString();
    // Both ends of the list are tried because its order follows the file names.
    EXPECT_TRUE(clips.last().endsWith(u"-R.hgd"_s) || clips.first().endsWith(u"-R.hgd"_s));
    ClipReader reader;
    for (const QString &clip : clips)
        EXPECT_TRUE(reader.open(dir.filePath(u"event/"_s + clip))) << reader.error().toStdString();
}

} // namespace
} // namespace vestra
