/*
 * Checks how a door panel loads its parameter file and then keeps its lamps, its message and the
 * per-door tables in StationState in step with the card reader link. The fixture's tests set up
 * StationState, point it at a parameter file, build a DoorPanel and call load(), then compare the
 * panel with the tables. Message times come from a fake clock standing at 08:30:05, so whole texts
 * can be compared, while waits on sockets and timers run in real time. Placement on the screen is
 * also tested without a panel, with a recorder standing in for the video.
 */
#include "station/door_panel.h"

#include "station/door_logic.h"
#include "station/door_video.h"

#include "common/big5_text.h"
#include "common/clock.h"
#include "doorparams/para_file.h"
#include "sim/cardreader/card_reader_simulator.h"
#include "station/cards/card_registry.h"
#include "station/link/controller_link.h"
#include "station/station_state.h"
#include "tests/station/parameter_files.h"
#include "tests/support/files.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

class DoorPanelLoad : public ::testing::Test
{
protected:
    // The panel takes its door index from last_door, so these tests look at entry 2 of three.
    // Entry 0 is left over to show that a load does not touch another door.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        state.resize_doors(3);
        state.last_door = 2;
    }

    // The station text decides whether the door has a reader: "0" or an empty text gives none, "3"
    // gives one. Reader address and port are left for the tests that need them.
    DoorParameters door_params(const QString &station)
    {
        DoorParameters params = DoorParameters::new_file_defaults();
        params.set_text(DoorSlot::location, u"大門"_s);
        params.set_text(DoorSlot::video_ip, u"10.0.0.9"_s);
        params.set_text(DoorSlot::video_port, u"80"_s);
        params.set_text(DoorSlot::video_user, u"admin"_s);
        params.set_text(DoorSlot::video_password, u"pw"_s);
        params.set_text(DoorSlot::reader_station, station);
        return params;
    }
    void use_file(const DoorParameters &params)
    {
        state.current_parameter_file = dir.filePath(u"door.zel"_s);
        ASSERT_TRUE(para_write(state.current_parameter_file, params));
    }

    // Order matters here: cards builds its path from dir, and scoped_clock takes fake_clock, so
    // each must follow what it uses. Destruction runs the other way, which leaves the folder until
    // last.
    QTemporaryDir dir;
    FakeClock fake_clock{QDateTime(QDate(2026, 3, 1), QTime(8, 30, 5))};
    ScopedClock scoped_clock{fake_clock};
    StationState state;
    CardRegistry cards{dir.filePath(u"Card_Data.txt"_s)};
};

TEST_F(DoorPanelLoad, DoorWithoutReaderFillsTheTablesAndSaysSo)
{
    use_file(door_params(u"0"_s));
    // Starts as kOpen so that kNoLink after the load proves the entry was rewritten and not merely
    // left at its first value.
    state.door_state[2] = StationState::kOpen;
    DoorPanel panel(state, cards);
    QSignalSpy captions(&panel, &DoorPanel::caption_changed);
    ASSERT_TRUE(panel.load());

    EXPECT_EQ(panel.door_index(), 2);
    EXPECT_EQ(panel.caption(), u"大門  IP:10.0.0.9");
    EXPECT_EQ(captions.size(), 1);
    // The order is location, video address, port, a 1 that door_params does not set, user,
    // password and reader station.
    EXPECT_EQ(state.door_info[2], u"大門,10.0.0.9,80,1,admin,pw,0");
    EXPECT_EQ(state.door_state[2], StationState::kNoLink);
    // This text follows the time without a space, unlike the connection messages. The table entry
    // holds the same text behind the location and a slash.
    EXPECT_EQ(panel.message(), u"08:30:05卡機停用");
    EXPECT_EQ(state.door_message[2], u"大門/08:30:05卡機停用");
    EXPECT_FALSE(panel.has_reader());
    EXPECT_EQ(panel.link_lamp(), (LampState{u"Off-Line"_s, panel_colour::red}));
    // Before any report the lamp reads OPEN on yellow; a door reported open shows the same word on
    // green.
    EXPECT_EQ(panel.door_lamp(), (LampState{u"OPEN"_s, panel_colour::yellow}));
    EXPECT_EQ(panel.bell_lamp(), (LampState{u"OFF"_s, panel_colour::red}));
}

TEST_F(DoorPanelLoad, ReaderStationDecidesLinkAndSpecialButton)
{
    struct Case
    {
        const char16_t *station;
        int output_mode;
        bool has_reader;
        std::optional<QString> special;
    };
    // The special name is set in all three cases, so it is not enough by itself: the function
    // appears only with a reader and output mode 2. Mode 1 or an empty station leaves it out.
    const Case cases[] = {
        {u"3", 2, true, u"開鐵捲門"_s},
        {u"3", 1, true, std::nullopt},
        {u"", 2, false, std::nullopt},
    };
    for (const Case &c : cases) {
        DoorParameters params = door_params(QString::fromUtf16(c.station));
        params.set_number(DoorSlot::output_mode, c.output_mode);
        params.set_text(DoorSlot::special_name, u"開鐵捲門"_s);
        // The connect is still under way when the load returns.
        params.set_text(DoorSlot::reader_ip, u"127.0.0.1"_s);
        params.set_text(DoorSlot::reader_port, u"1"_s);
        use_file(params);
        DoorPanel panel(state, cards);
        ASSERT_TRUE(panel.load());
        EXPECT_EQ(panel.has_reader(), c.has_reader);
        EXPECT_EQ(panel.special_function(), c.special);
        EXPECT_EQ(panel.message().endsWith(u"卡機停用"), !c.has_reader);
        EXPECT_FALSE(panel.release_enabled());
        // Enabled from the load on when the door has its special function.
        EXPECT_EQ(panel.special_enabled(), c.special.has_value());
    }
}

TEST_F(DoorPanelLoad, UnreadableFileBeepsAndLeavesAnInertPanel)
{
    // Door 0 gets a message of its own, which must survive a failed load of door 2.
    state.door_message[0] = u"前一門/訊息"_s;
    state.door_state[2] = StationState::kClosed;
    testing::write_bytes(dir.filePath(u"short.zel"_s), "\"大門\"\r\n\"1.2.3.4\"\r\n");
    // One file ends after two fields and the other does not exist; both must take the same path:
    // load() returns false, one beep, no caption, and a message in the panel and in the table.
    for (const QString &file : {dir.filePath(u"short.zel"_s), dir.filePath(u"none.zel"_s)}) {
        state.current_parameter_file = file;
        DoorPanel panel(state, cards);
        QSignalSpy beeps(&panel, &DoorPanel::beep);
        EXPECT_FALSE(panel.load());
        EXPECT_EQ(beeps.size(), 1);
        EXPECT_FALSE(panel.loaded());
        EXPECT_FALSE(panel.has_reader());
        EXPECT_EQ(panel.message(), u"08:30:05 不正確參數檔");
        EXPECT_TRUE(state.door_message[2].endsWith(u"/08:30:05 不正確參數檔"));
        EXPECT_EQ(state.door_message[0], u"前一門/訊息");
        EXPECT_EQ(state.door_state[2], StationState::kNoLink);
        EXPECT_TRUE(panel.caption().isEmpty());
    }
}

TEST_F(DoorPanelLoad, ControllerLinkDrivesLampsTablesAndButtons)
{
    CardReaderSimulator sim;
    sim.set_trace(false);
    // Port 0 lets the simulator pick a port, which then goes into the parameters. The station must
    // be 3 on both sides, and the simulator gets the password as cp950 bytes while the file holds
    // it as text.
    const quint16 port = sim.add_controller(0, 3, encode_cp950(u"門禁密碼"));
    ASSERT_NE(port, 0);
    DoorParameters params = door_params(u"3"_s);
    params.set_text(DoorSlot::reader_ip, u"127.0.0.1"_s);
    params.set_text(DoorSlot::reader_port, QString::number(port));
    params.set_text(DoorSlot::reader_password, u"門禁密碼"_s);
    params.set_number(DoorSlot::output_mode, 2);
    params.set_text(DoorSlot::special_name, u"開鐵捲門"_s);
    use_file(params);

    DoorPanel panel(state, cards);
    ASSERT_TRUE(panel.load());
    // qWaitFor runs the event loop, which the sockets need to make progress. The fake clock does
    // not move meanwhile, so the messages still say 08:30:05.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.logged_in(port) && panel.release_enabled(); }));
    EXPECT_TRUE(panel.special_enabled());
    EXPECT_EQ(panel.message(), u"08:30:05 卡機伺服器已連線");
    EXPECT_EQ(state.door_message[2], u"大門/08:30:05 卡機伺服器已連線");

    struct Case
    {
        std::uint8_t bits;
        LampState lamp;
        int door_state;
    };
    // Bit 0x40 means open, 0x01 not closed, and no bits closed. The lamp and the state table must
    // change together.
    for (const Case &c :
         {Case{0x40, {u"OPEN"_s, panel_colour::green}, StationState::kOpen},
          Case{0x01, {u"Not-CLOSE"_s, panel_colour::yellow}, StationState::kNotClosed},
          Case{0x00, {u"CLOSE"_s, panel_colour::red}, StationState::kClosed}}) {
        ASSERT_TRUE(sim.set_door(port, c.bits));
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel.door_lamp() == c.lamp; })) << int(c.bits);
        EXPECT_EQ(state.door_state[2], c.door_state);
    }
    // The link lamp is brought up to date on a tick, so one is run by hand rather than waited for.
    panel.link()->poll_tick();
    EXPECT_EQ(panel.link_lamp(), (LampState{u"On-Line"_s, panel_colour::green}));

    ASSERT_TRUE(sim.drop(port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.release_enabled(); }));
    EXPECT_FALSE(panel.special_enabled());
    EXPECT_EQ(panel.link_lamp(), (LampState{u"Off-Line"_s, panel_colour::red}));
    EXPECT_EQ(state.door_state[2], StationState::kNoLink);
    // Only the start is compared, because the ending tells an orderly close from a connection
    // error.
    EXPECT_TRUE(panel.message().startsWith(u"08:30:05 卡機伺服器連線"));
    EXPECT_TRUE(panel.link()->reconnecting());

    // Shutdown reaches the link: no more reconnecting or polling.
    state.begin_closing();
    EXPECT_FALSE(panel.link()->reconnecting());
    EXPECT_FALSE(panel.link()->polling());
}

} // namespace
} // namespace vestra

namespace vestra {
namespace {

// Keeps the talk switches in order so the test can compare the whole sequence; the other two calls
// do nothing.
class TalkRecorder : public DoorVideo
{
public:
    void start_rec(const QString &, const QString &) override {}
    void set_do(bool, const QString &) override {}
    void set_talk(bool on) override { calls.append(on); }
    QList<bool> calls;
};

TEST(PanelPlacement, PopUpTalkAndRestore)
{
    StationState state;
    state.main_width = 19000;
    state.main_height = 15000;
    PanelPlacement placement(state);
    TalkRecorder video;
    placement.set_video(&video);
    QSignalSpy raised(&placement, &PanelPlacement::raise_requested);
    // The home position happens to equal the normal panel size, 3210 by 3975, so in the restored
    // rectangle the same pair appears first as position and then as size.
    placement.Pos_Mark(QPoint(3210, 3975));

    // Action: centred at the normal size for 10 s.
    placement.Action();
    // Centred means half of what is left over: (19000 - 3210) / 2 = 7895 and (15000 - 3975) / 2 =
    // 5512.5, cut to 5512.
    EXPECT_EQ(placement.geometry(), QRect(7895, 5512, 3210, 3975));
    EXPECT_TRUE(placement.restore_timer_running());
    EXPECT_EQ(raised.size(), 1);
    placement.restore();
    EXPECT_EQ(placement.geometry(), QRect(3210, 3975, 3210, 3975));
    EXPECT_FALSE(placement.restore_timer_running());

    // Talk: enlarged and centred, the indicator moved; a second click ends it.
    placement.mic_clicked();
    EXPECT_TRUE(placement.talking());
    // The same sum at the talk size: (19000 - 5500) / 2 = 6750 and (15000 - 4800) / 2 = 5100.
    EXPECT_EQ(placement.geometry(), QRect(6750, 5100, 5500, 4800));
    EXPECT_EQ(placement.mic_caption(), u"MIC ON");
    EXPECT_EQ(placement.mic_colour(), panel_colour::orange);
    EXPECT_EQ(placement.mic_position(), QPoint(4800, 4200));
    EXPECT_EQ(placement.video_area(), QSize(5400, 4180));
    // A pop-up while talking centres the enlarged panel and ends talk 10 s later.
    placement.Action();
    EXPECT_EQ(placement.geometry(), QRect(6750, 5100, 5500, 4800));
    placement.restore();
    EXPECT_FALSE(placement.talking());
    EXPECT_EQ(placement.mic_caption(), u"MIC OFF");
    EXPECT_EQ(placement.mic_position(), QPoint(2460, 2205));
    EXPECT_EQ(placement.video_area(), QSize(3090, 2175));
    EXPECT_EQ(video.calls, (QList<bool>{false, true, false}));

    // A main window smaller than the panel: the whole part, rounded down.
    state.main_width = 3209;
    placement.Action();
    // (3209 - 3210) / 2 is -0.5, which must become -1. Plain integer division would cut towards
    // zero and give 0.
    EXPECT_EQ(placement.geometry().left(), -1);
}

TEST_F(DoorPanelLoad, LosingTheFocusPutsAPoppedUpPanelBack)
{
    use_file(door_params(u"0"_s));
    state.main_width = 19000;
    state.main_height = 15000;
    DoorPanel panel(state, cards);
    ASSERT_TRUE(panel.load());
    panel.pos_mark(QPoint(6420, 0));
    panel.set_active(true);
    EXPECT_TRUE(panel.FormOnFocus());
    panel.placement().Action();
    // Losing the focus must move the panel home at once, without waiting for the restore timer.
    panel.set_active(false);
    EXPECT_FALSE(panel.FormOnFocus());
    EXPECT_EQ(panel.placement().geometry(), QRect(6420, 0, 3210, 3975));
}

TEST_F(DoorPanelLoad, DoorWithoutReaderNeverArmsNorRunsRemoteCommands)
{
    DoorParameters params = door_params(u"0"_s);
    params.set_number(DoorSlot::auto_arm, 1);
    // The arming time is 08:30 and the clock stands at 08:30:05, so the missing reader is what
    // keeps the door unarmed.
    params.set_number(DoorSlot::arm_start_hour, 8);
    params.set_number(DoorSlot::arm_start_minute, 30);
    use_file(params);
    DoorPanel panel(state, cards);
    ASSERT_TRUE(panel.load());
    state.remote_card[2] = u"0004212345"_s;
    state.remote_cmd[2] = u"1"_s;
    QTest::qWait(1200); // more than a tick
    EXPECT_FALSE(panel.link()->polling());
    // The card still being in the table shows that the remote command was not picked up.
    EXPECT_EQ(state.remote_card[2], u"0004212345");
    EXPECT_FALSE(panel.logic()->armed());
}

} // namespace
} // namespace vestra
