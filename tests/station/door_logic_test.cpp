/*
 * Tests the decisions of one door, with its controller and video server replaced by recorders that
 * note each request as text. Cards, keypad codes, contact states, remote commands and button
 * clicks go straight into DoorLogic, and the tests read back the recorded calls, emitted messages,
 * card flags, log files and alarm state. The timers' handlers are called by hand, and the clock
 * moves when a test sets it, so no test waits. A permitted card opens the door at once, while
 * disarming waits for the release timer, and the same card counts as a repeat until the other
 * timer has fired.
 */
#include "common/big5_text.h"
#include "common/clock.h"
#include "station/card_decision.h"
#include "station/cards/card_registry.h"
#include "station/door_controller.h"
#include "station/door_logic.h"
#include "station/door_video.h"
#include "station/panel_colour.h"
#include "station/station_state.h"
#include "tests/support/files.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Records what the door logic asks of its controller, one word per call.
class FakeController : public DoorController
{
public:
    // The station number selects the digit of a card's rights that applies, and the online flag
    // decides whether remote and button commands run. Both are plain fields so that a test can
    // change them between calls.
    bool online() const override { return is_online; }
    int station() const override { return station_number; }
    // The call is recorded even when it is set to fail, so a failed beep still shows up in calls.
    bool Key_Beep() override
    {
        calls.append(u"Key_Beep"_s);
        return key_beep_works;
    }
    void Error_Beep() override { calls.append(u"Error_Beep"_s); }
    void Relay_On() override { calls.append(u"Relay_On"_s); }
    void Alarm_On(std::uint8_t data0) override
    {
        // The data byte is written in hexadecimal: 0x86 is recorded as "Alarm_On 86".
        calls.append(u"Alarm_On "_s + QString::number(data0, 16));
    }
    void hold_busy() override { calls.append(u"hold_busy"_s); }
    void release_busy() override { calls.append(u"release_busy"_s); }

    bool is_online = true;
    int station_number = 2;
    bool key_beep_works = true;
    QStringList calls;
};

class FakeVideo : public DoorVideo
{
public:
    void start_rec(const QString &event_type, const QString &cardno) override
    {
        // An event without a card leaves the separator at the end, as in "start_rec S ".
        calls.append(u"start_rec "_s + event_type + u' ' + cardno);
    }
    void set_do(bool high, const QString &channel) override
    {
        calls.append(u"set_do "_s + (high ? u"H "_s : u"L "_s) + channel);
    }
    void set_talk(bool on) override { calls.append(on ? u"talk on"_s : u"talk off"_s); }

    QStringList calls;
};

// The card 0004212345: controller code 002A3039, display number 12345.
const QString kCardNo = u"0004212345"_s;
// The code is the card number in two hexadecimal halves: 002A is 42 and 3039 is 12345, written
// with five digits each as 00042 and 12345. The display number is the second half.
const QString kCardCode = u"002A3039"_s;
const QString kShown = u"12345"_s;

class DoorLogicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(u"logs"_s));
        // Five doors make index 4 the last valid one. Using a high index also shows the padding in
        // the in/out flags, which a door at index 0 would not need.
        state.resize_doors(5);
        params = DoorParameters::new_file_defaults();
        params.set_text(DoorSlot::location, u"大門"_s);
        params.set_text(DoorSlot::video_channel, u"2"_s);
        params.set_text(DoorSlot::reader_data_folder, dir.filePath(u"logs"_s));
        params.set_number(DoorSlot::output_mode, 1);
        // The codes carry leading zeros on purpose for the tests: they are compared as text, so
        // "00777" and "777" differ.
        params.set_text(DoorSlot::special_password, u"00777"_s);
        params.set_number(DoorSlot::door_password_enabled, 1);
        params.set_text(DoorSlot::door_password, u"01234"_s);
        params.set_text(DoorSlot::arm_password, u"05678"_s);
        params.set_number(DoorSlot::one_in_one_out, 0);
        params.set_number(DoorSlot::sensor_detect, 1);
        params.set_number(DoorSlot::alarm_output, 0);
        params.set_number(DoorSlot::auto_arm, 0);
        params.set_number(DoorSlot::auto_disarm, 0);
        // The rights "1111" are a usage digit and then stations 1 to 3, so the card passes at the
        // fake's station 2. The flags "10" belong to doors 0 and 1; door 4 has none yet.
        cards.append({kCardNo, u"陳大文"_s, u"1111"_s, u"10"_s, {}});
    }

    // The logic of the door at index 4, made after the test set its values.
    DoorLogic &logic()
    {
        // Built on first use, together with its spies. Before that messages and pop_ups are null,
        // so last_message() needs an earlier call to logic(). After logic_.reset() the next call
        // builds a fresh door and fresh spies, with no remembered card, wrong count or armed
        // state.
        if (!logic_) {
            logic_ = std::make_unique<DoorLogic>(params, 4, state, cards, controller);
            logic_->set_video(&video);
            messages = std::make_unique<QSignalSpy>(logic_.get(), &DoorLogic::message);
            pop_ups = std::make_unique<QSignalSpy>(logic_.get(), &DoorLogic::pop_up);
        }
        return *logic_;
    }
    QString last_message() const
    {
        return messages->isEmpty() ? QString() : messages->last().at(0).toString();
    }
    void swipe(const QString &code = kCardCode, ReaderDirection direction = ReaderDirection::entry)
    {
        // The display number depends on the code alone: a code other than the known card is shown
        // as 00001, which is the lower half of 00010001.
        logic().card_read({code, code == kCardCode ? kShown : u"00001"_s, direction});
    }
    QString log_text(const QString &name) const
    {
        const QString path = dir.filePath(u"logs/"_s + name);
        // A log file that does not exist reads as empty text, so isEmpty() also covers the case
        // that nothing was ever written.
        return QFile::exists(path) ? decode_cp950(testing::read_bytes(path)) : QString();
    }
    void arm_by_code()
    {
        // Arms through the keypad and then drops the recorded Key_Beep, so callers can compare the
        // whole call list with what follows. Messages are kept. The ASSERT leaves this helper but
        // does not end the calling test.
        logic().keypad_code(u"05678"_s);
        ASSERT_TRUE(logic().armed());
        controller.calls.clear();
    }

    QTemporaryDir dir;
    // This time explains the expected names and fields: 2024-3-7.txt for the day, 2024-3.txt for
    // the month, without leading zeros.
    FakeClock fake_clock{QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9))};
    ScopedClock scoped_clock{fake_clock};
    StationState state;
    CardRegistry cards{dir.filePath(u"Card_Data.txt"_s)};
    DoorParameters params;
    FakeController controller;
    FakeVideo video;
    // Declared after the state, cards, parameters, controller and video it refers to, so it is
    // destroyed before them.
    std::unique_ptr<DoorLogic> logic_;
    std::unique_ptr<QSignalSpy> messages;
    std::unique_ptr<QSignalSpy> pop_ups;
};

TEST(CardData4Treat, SetsTheDoorsFlagAndPadsWithSpaces)
{
    struct Case
    {
        const char16_t *in_out;
        int index;
        int type;
        const char16_t *result;
    };
    // The string has one character per door index, 1 for in and 0 for out. Setting index 4 of "10"
    // fills indexes 2 and 3 with spaces and gives "10  1"; setting index 1 of "1111" replaces that
    // one character.
    for (const Case &c : {Case{u"10", 4, 1, u"10  1"}, Case{u"", 0, 0, u"0"},
                          Case{u"1111", 1, 0, u"1011"}, Case{u"0", 0, 1, u"1"}}) {
        EXPECT_EQ(Card_data4Treat(QString::fromUtf16(c.in_out), c.index, c.type),
                  QString::fromUtf16(c.result));
    }
}

TEST_F(DoorLogicTest, PermittedCardReleasesTheArmedDoorAndDisarmsItHalfASecondLater)
{
    arm_by_code();
    // Opening and disarming are two steps: the swipe sends Relay_On and starts the timer, and the
    // door stays armed until release_timer_fired().
    swipe();

    EXPECT_EQ(controller.calls, QStringList{u"Relay_On"_s});
    // The leading space leaves room for the time the panel puts in front. The text ends with the
    // new flags, "10  1".
    EXPECT_EQ(last_message(), u" 12345 陳大文 10  1");
    EXPECT_EQ(cards.card(0).in_out, u"10  1");
    // The card file on disk carries the new flags.
    EXPECT_TRUE(decode_cp950(testing::read_bytes(cards.path())).contains(u"\"10  1\""));
    EXPECT_EQ(log_text(u"2024-3-7.txt"_s), u"\"14:05:09\",\"0004212345\",\"陳大文\",\"進\"\r\n");
    EXPECT_EQ(log_text(u"2024-3.txt"_s),
              u"\"3 7\",\"14:05:09\",\"0004212345\",\"陳大文\",\"進\"\r\n");
    EXPECT_EQ(video.calls, QStringList{u"start_rec C 0004212345"_s});
    EXPECT_TRUE(pop_ups->isEmpty());

    // While the release timer runs the tick polls nothing.
    EXPECT_TRUE(logic().release_timer_running());
    // True means the tick is used up and the caller is not to poll. It turns false again once the
    // release timer has run out.
    EXPECT_TRUE(logic().claim_tick());
    EXPECT_TRUE(logic().armed());

    // Set by hand so that the check below proves disarming clears the flag, not that it was zero
    // all along.
    state.alarm_flag[4] = 1;
    logic().release_timer_fired();
    EXPECT_FALSE(logic().armed());
    EXPECT_EQ(last_message(), u" 解除警戒狀態");
    EXPECT_EQ(state.alarm_flag[4], 0);
    EXPECT_EQ(logic().alarm_colour(), panel_colour::idle);
    EXPECT_EQ(logic().motion_colour(), panel_colour::idle);
    EXPECT_EQ(controller.calls.last(), u"Alarm_On 86"); // output_mode 1: the controller's output
    EXPECT_FALSE(logic().release_timer_running());
    EXPECT_FALSE(logic().claim_tick());
}

TEST_F(DoorLogicTest, SameCardWithinTwoSecondsIsHandledOnce)
{
    swipe();
    swipe();
    // The second swipe adds hold_busy and nothing else: no second relay pulse and no beep. The
    // timer then forgets the card and releases the controller, after which the same card opens the
    // door again.
    EXPECT_EQ(controller.calls, (QStringList{u"Relay_On"_s, u"hold_busy"_s}));
    EXPECT_TRUE(logic().repeated_card_timer_running());

    logic().repeated_card_timer_fired();
    EXPECT_EQ(controller.calls.last(), u"release_busy");
    EXPECT_TRUE(logic().last_card().isEmpty());
    swipe();
    EXPECT_EQ(controller.calls.count(u"Relay_On"_s), 2);
}

TEST_F(DoorLogicTest, UsageLevelAndDoorMaskDecideAtEachStation)
{
    struct Case
    {
        const char16_t *rights;
        int station;
        const char16_t *message; // empty: passes
    };
    // The first digit is the usage level, and 0 stops the card at every station listed. After it,
    // the digit at the position of the station number decides: "1010" has a 1 at position 2, so it
    // passes at station 2 and not at 1 or 3. In "1" there is no digit for station 1, which counts
    // as no permission.
    for (const Case &c :
         {Case{u"0110", 1, u" 卡號 12345 已停用"}, Case{u"0110", 2, u" 卡號 12345 已停用"},
          Case{u"0110", 3, u" 卡號 12345 已停用"}, Case{u"1010", 1, u" 陳大文12345 無權限通過"},
          Case{u"1010", 2, u""}, Case{u"1010", 3, u" 陳大文12345 無權限通過"},
          Case{u"1", 1, u" 陳大文12345 無權限通過"}}) {
        SCOPED_TRACE(QString::fromUtf16(c.rights).toStdString() + " at "
                     + std::to_string(c.station));
        cards.set_rights(0, QString::fromUtf16(c.rights));
        controller.station_number = c.station;
        controller.calls.clear();
        // A new door for each case; otherwise the same card would be taken for a repeat and the
        // timer of a passing case would still be running.
        logic_.reset();
        swipe();
        const QString expected = QString::fromUtf16(c.message);
        if (expected.isEmpty()) {
            EXPECT_EQ(controller.calls, QStringList{u"Relay_On"_s});
            // The release timer starts for a permitted card although this door was never armed.
            EXPECT_TRUE(logic().release_timer_running());
        } else {
            EXPECT_EQ(last_message(), expected);
            EXPECT_EQ(controller.calls, QStringList{u"Error_Beep"_s});
            EXPECT_FALSE(logic().release_timer_running());
        }
    }
}

TEST_F(DoorLogicTest, UnknownCardIsRefused)
{
    // A refusal for an unknown card leaves no recording and no log line, just the message and the
    // beep.
    swipe(u"00010001"_s);
    EXPECT_EQ(last_message(), u" 卡號 00001 未登錄");
    EXPECT_EQ(controller.calls, QStringList{u"Error_Beep"_s});
    EXPECT_TRUE(video.calls.isEmpty());
    EXPECT_TRUE(log_text(u"2024-3-7.txt"_s).isEmpty());
}

TEST_F(DoorLogicTest, OneInOneOutRefusesASecondEntryButStillDisarms)
{
    params.set_number(DoorSlot::one_in_one_out, 1);
    // With empty flags the door has no record of the card, and the first entry is accepted. It
    // stores four spaces and a 1.
    cards.set_in_out(0, QString());
    arm_by_code();
    swipe();
    logic().release_timer_fired();
    // Without this the next swipe would be swallowed as a repeat and the one-in-one-out rule would
    // never be reached.
    logic().repeated_card_timer_fired();
    EXPECT_EQ(cards.card(0).in_out, u"    1");

    arm_by_code();
    swipe();
    EXPECT_EQ(last_message(), u" 進出管制 12345 已進");
    EXPECT_EQ(controller.calls, QStringList{u"Error_Beep"_s});
    EXPECT_EQ(cards.card(0).in_out, u"    1");
    // A permitted card disarms even when one-in-one-out refuses it.
    EXPECT_TRUE(logic().release_timer_running());
    logic().release_timer_fired();
    EXPECT_FALSE(logic().armed());

    // Out, then in again, passes; a second exit is refused.
    const struct
    {
        ReaderDirection direction;
        const char16_t *message;
    } steps[] = {{ReaderDirection::exit, u" 12345 陳大文     0"},
                 {ReaderDirection::exit, u" 進出管制 12345 已出"},
                 {ReaderDirection::entry, u" 12345 陳大文     1"}};
    // The steps carry state from one to the next: the first exit turns the flag to 0, the second
    // finds it already 0 and is refused, and the entry turns it back to 1.
    for (const auto &step : steps) {
        logic().repeated_card_timer_fired();
        swipe(kCardCode, step.direction);
        EXPECT_EQ(last_message(), QString::fromUtf16(step.message));
    }
    EXPECT_TRUE(log_text(u"2024-3-7.txt"_s).contains(u"\"陳大文\",\"出\""));
}

TEST_F(DoorLogicTest, KeypadCodesInTheirOrder)
{
    // Stored without its leading zero, the door code never matches.
    params.set_text(DoorSlot::door_password, u"1234"_s);
    logic().keypad_code(u"01234"_s);
    EXPECT_EQ(controller.calls, QStringList{u"Error_Beep"_s});
    EXPECT_EQ(logic().wrong_count(), 1);

    params.set_text(DoorSlot::door_password, u"01234"_s);
    params.set_number(DoorSlot::door_password_enabled, 0);
    controller.calls.clear();
    // The right code at a door with the code switched off gets the error beep but is not counted
    // as wrong, so the count stays at 1.
    logic().keypad_code(u"01234"_s);
    EXPECT_EQ(controller.calls, QStringList{u"Error_Beep"_s});
    EXPECT_EQ(logic().wrong_count(), 1);
    EXPECT_FALSE(logic().release_timer_running());

    // The logic already exists, yet the change takes effect: it reads these parameters when a code
    // arrives, not when it is built.
    params.set_number(DoorSlot::door_password_enabled, 1);
    controller.calls.clear();
    logic().keypad_code(u"01234"_s);
    EXPECT_EQ(controller.calls, QStringList{u"Relay_On"_s});
    EXPECT_TRUE(logic().release_timer_running());
    EXPECT_EQ(last_message(), u" 密碼開門");
    EXPECT_EQ(video.calls, QStringList{u"start_rec C 0000000000"_s});
    // A door opened by code has no card, so ten zeros stand in the card field and two spaces in
    // the direction field.
    EXPECT_EQ(log_text(u"2024-3-7.txt"_s), u"\"14:05:09\",\"0000000000\",\"密碼開門\",\"  \"\r\n");

    // Special function: at the controller with output mode 2, and the owed
    // Key_Beep at the next tick; refused otherwise.
    params.set_number(DoorSlot::output_mode, 2);
    // Ends the timer the door code started. While it runs it claims each tick, and the owed
    // Key_Beep checked below could not be told apart from that.
    logic().release_timer_fired();
    controller.calls.clear();
    video.calls.clear();
    // Alarm_On goes out at once and the beep is left pending. The next claim_tick() sends it,
    // clears the mark and uses up that tick.
    logic().keypad_code(u"00777"_s);
    EXPECT_EQ(controller.calls, QStringList{u"Alarm_On 87"_s});
    EXPECT_EQ(video.calls, QStringList{u"start_rec S "_s});
    EXPECT_EQ(pop_ups->size(), 1);
    EXPECT_EQ(last_message(), u" 特殊功能啟用");
    EXPECT_TRUE(logic().special_pending());
    EXPECT_TRUE(logic().claim_tick());
    EXPECT_EQ(controller.calls.last(), u"Key_Beep");
    EXPECT_FALSE(logic().special_pending());
    params.set_number(DoorSlot::output_mode, 1);
    logic().keypad_code(u"00777"_s);
    EXPECT_EQ(controller.calls.last(), u"Error_Beep");

    // Arm code: a beep, the message once, ALARM dark orange.
    messages->clear();
    logic().keypad_code(u"05678"_s);
    logic().keypad_code(u"05678"_s);
    // Three beeps since the calls were last cleared: the owed one from the special function and
    // one for each arm code. The second arm code finds the door armed and adds no message.
    EXPECT_EQ(controller.calls.count(u"Key_Beep"_s), 3);
    EXPECT_EQ(messages->size(), 1);
    EXPECT_EQ(last_message(), u" 進入警戒狀態");
    EXPECT_EQ(logic().alarm_colour(), panel_colour::armed);
}

TEST_F(DoorLogicTest, ThirdWrongCodeRaisesTheAlarmEvenWithARightCodeBetween)
{
    // 05678 is the right arm code. It does not reset the count, so 33333 is the third wrong code
    // and raises the alarm, which sets the count back to 0.
    for (const char16_t *code : {u"11111", u"22222", u"05678", u"33333"})
        logic().keypad_code(QString::fromUtf16(code));
    EXPECT_EQ(last_message(), u" 連續密碼錯誤");
    EXPECT_EQ(logic().wrong_count(), 0);
    EXPECT_EQ(video.calls, QStringList{u"start_rec P "_s});
    EXPECT_EQ(pop_ups->size(), 1);
}

TEST_F(DoorLogicTest, FailedArmBeepEndsTheHandling)
{
    // Arming depends on the beep being accepted: when Key_Beep() fails, the error message replaces
    // the arming and the door stays unarmed.
    controller.key_beep_works = false;
    logic().keypad_code(u"05678"_s);
    EXPECT_EQ(last_message(), u" 卡機命令接收錯誤");
    EXPECT_FALSE(logic().armed());
}

TEST_F(DoorLogicTest, OpenDoorAtAnArmedDoorRaisesOneSensorAlarm)
{
    logic().door_status(DoorContact::not_closed);
    EXPECT_TRUE(messages->isEmpty()); // not armed

    params.set_number(DoorSlot::output_mode, 0);
    // Switched on here because SetUp leaves it at 0. The set_do call expected below comes with
    // this setting and output mode 0.
    params.set_number(DoorSlot::alarm_output, 1);
    arm_by_code();
    logic().door_status(DoorContact::not_closed);
    EXPECT_EQ(last_message(), u" 感應器警報觸發");
    EXPECT_EQ(logic().alarm_colour(), panel_colour::red);
    EXPECT_EQ(state.alarm_flag[4], 1);
    EXPECT_EQ(pop_ups->size(), 1);
    // output_mode 0: the video server's digital output on the door's channel.
    EXPECT_EQ(video.calls, (QStringList{u"start_rec D "_s, u"set_do H 2"_s}));

    const auto shown = messages->size();
    // While the alarm stands, further reports of an open door add no message, whichever of the two
    // contact states they bring.
    logic().door_status(DoorContact::not_closed);
    logic().door_status(DoorContact::open);
    EXPECT_EQ(messages->size(), shown);

    // A click releases the alarm and keeps the door armed; a double click
    // (a click first) disarms.
    logic().alarm_clicked();
    EXPECT_EQ(last_message(), u" 解除警報。目前仍為警戒狀態！");
    EXPECT_EQ(video.calls.last(), u"set_do L 2");
    EXPECT_EQ(state.alarm_flag[4], 0);
    EXPECT_EQ(logic().alarm_colour(), panel_colour::armed);
    EXPECT_TRUE(logic().armed());
    logic().alarm_clicked();
    logic().alarm_double_clicked();
    EXPECT_EQ(last_message(), u" 解除警戒狀態。");
    EXPECT_FALSE(logic().armed());
    EXPECT_EQ(logic().alarm_colour(), panel_colour::idle);
}

TEST_F(DoorLogicTest, RemoteCommandsRunOnceAndAreCleared)
{
    struct Case
    {
        const char16_t *command;
        bool online;
        bool armed_before;
        const char16_t *message; // empty: none
        bool armed_after;
        const char16_t *controller_call; // empty: none
    };
    // Command 0 opens, 1 arms, 2 ends an alarm but keeps the door armed, and 3 disarms. Arming an
    // armed door or disarming an unarmed one is silent, as is the unknown command 9. Arming from
    // remote sends no Key_Beep, unlike the keypad.
    for (const Case &c : {
             Case{u"0", true, false, u" 遙控開門:0004212345", false, u"Relay_On"},
             Case{u"0", false, false, u" 卡機離線，遙控開門未執行:0004212345", false, u""},
             Case{u"1", true, false, u"0004212345 進入警戒狀態", true, u""},
             Case{u"1", true, true, u"", true, u""},
             Case{u"2", true, true, u"0004212345 解除警報！", true, u"Alarm_On 86"},
             Case{u"3", true, true, u"0004212345 解除警戒狀態。", false, u"Alarm_On 86"},
             Case{u"3", true, false, u"", false, u""},
             Case{u"9", true, false, u"", false, u""},
         }) {
        SCOPED_TRACE(QString::fromUtf16(c.command).toStdString());
        logic_.reset();
        if (c.armed_before)
            arm_by_code();
        controller.calls.clear();
        controller.is_online = c.online;
        // Makes sure the logic and its spies belong to this case before messages is cleared; in
        // the unarmed cases nothing else has built them yet.
        logic();
        messages->clear();
        state.remote_card[4] = kCardNo;
        state.remote_cmd[4] = QString::fromUtf16(c.command);

        // The command uses up the tick and both fields are emptied even when it was unknown or the
        // controller was offline, so an unexecuted opening is dropped and not retried.
        EXPECT_TRUE(logic().claim_tick());
        EXPECT_TRUE(state.remote_card[4].isEmpty());
        EXPECT_TRUE(state.remote_cmd[4].isEmpty());
        EXPECT_EQ(last_message(), QString::fromUtf16(c.message));
        EXPECT_EQ(logic().armed(), c.armed_after);
        const QString call = QString::fromUtf16(c.controller_call);
        EXPECT_EQ(controller.calls, call.isEmpty() ? QStringList() : QStringList{call});
        // Nothing is kept: the next tick supervises and polls.
        EXPECT_FALSE(logic().claim_tick());
    }
    // One line from two opening commands: the one sent while offline is not logged.
    EXPECT_EQ(log_text(u"2024-3-7.txt"_s), u"\"14:05:09\",\"0004212345\",\"遙控開門\",\"  \"\r\n");
}

TEST_F(DoorLogicTest, ArmsAndDisarmsItselfWithinTheirMinutes)
{
    params.set_number(DoorSlot::auto_arm, 1);
    params.set_number(DoorSlot::arm_start_hour, 8);
    params.set_number(DoorSlot::arm_start_minute, 30);
    params.set_number(DoorSlot::auto_disarm, 1);
    params.set_number(DoorSlot::arm_end_hour, 18);
    params.set_number(DoorSlot::arm_end_minute, 0);

    fake_clock.set(QDateTime(QDate(2024, 3, 7), QTime(8, 29, 59)));
    // after_poll() compares the clock with the set minutes. 8:29:59 is too early, and the door
    // arms from 8:30:00.
    logic().after_poll();
    EXPECT_FALSE(logic().armed());
    fake_clock.set(QDateTime(QDate(2024, 3, 7), QTime(8, 30, 0)));
    logic().after_poll();
    EXPECT_TRUE(logic().armed());
    EXPECT_EQ(last_message(), u" 自動進入警戒狀態");
    EXPECT_EQ(logic().alarm_colour(), panel_colour::armed);

    // Disarmed by the operator during the minute: armed again a second later.
    fake_clock.set(QDateTime(QDate(2024, 3, 7), QTime(8, 30, 20)));
    logic().alarm_clicked();
    logic().alarm_double_clicked();
    EXPECT_FALSE(logic().armed());
    fake_clock.advance_ms(1000);
    logic().after_poll();
    EXPECT_TRUE(logic().armed());

    // At 8:31:00 the arming minute is over, so a door disarmed now stays that way.
    fake_clock.set(QDateTime(QDate(2024, 3, 7), QTime(8, 31, 0)));
    logic().alarm_double_clicked();
    logic().after_poll();
    EXPECT_FALSE(logic().armed());

    arm_by_code();
    fake_clock.set(QDateTime(QDate(2024, 3, 7), QTime(17, 59, 59)));
    logic().after_poll();
    EXPECT_TRUE(logic().armed());
    // Thirty seconds into 18:00 still counts: the whole minute matches, not just its first second.
    fake_clock.set(QDateTime(QDate(2024, 3, 7), QTime(18, 0, 30)));
    state.alarm_flag[4] = 1;
    logic().after_poll();
    EXPECT_FALSE(logic().armed());
    EXPECT_EQ(last_message(), u" 自動解除警戒狀態");
    EXPECT_EQ(state.alarm_flag[4], 0);
    EXPECT_EQ(logic().alarm_colour(), panel_colour::idle);
    EXPECT_EQ(logic().motion_colour(), panel_colour::idle);

    // Without auto_disarm the door stays armed past the end time.
    params.set_number(DoorSlot::auto_disarm, 0);
    arm_by_code();
    // The clock still stands at 18:00:30, the same moment that disarmed the door above, so the
    // switch alone makes the difference.
    logic().after_poll();
    EXPECT_TRUE(logic().armed());
}

TEST_F(DoorLogicTest, ReleaseAndSpecialButtonsActOnlyOnLine)
{
    // Creating the spy also builds the logic, before the controller goes offline.
    QSignalSpy sounds(&logic(), &DoorLogic::sound);
    controller.is_online = false;
    logic().release_door();
    logic().special_function();
    EXPECT_TRUE(controller.calls.isEmpty());
    EXPECT_TRUE(sounds.isEmpty());

    controller.is_online = true;
    arm_by_code();
    logic().release_door();
    // The button's opening is recorded under card number 9999999999, where the keypad uses ten
    // zeros.
    EXPECT_EQ(controller.calls, QStringList{u"Relay_On"_s});
    EXPECT_EQ(last_message(), u" 遙控開門");
    EXPECT_EQ(video.calls, QStringList{u"start_rec C 9999999999"_s});
    EXPECT_EQ(log_text(u"2024-3.txt"_s),
              u"\"3 7\",\"14:05:09\",\"9999999999\",\"遙控開門\",\"  \"\r\n");
    EXPECT_FALSE(logic().release_timer_running()); // the button does not disarm
    EXPECT_TRUE(logic().armed());

    logic().special_function();
    // The button works with output mode 1, the mode in which the keypad's special code is refused.
    EXPECT_EQ(controller.calls.last(), u"Alarm_On 87");
    EXPECT_EQ(video.calls.last(), u"start_rec S ");
    // One sound for each of the two buttons; the offline presses made none.
    EXPECT_EQ(sounds.size(), 2);
    EXPECT_EQ(sounds.at(0).at(0).toString(), u"bleep9.wav");
}

TEST_F(DoorLogicTest, MissingLogFolderIsReportedOncePerEvent)
{
    params.set_text(DoorSlot::reader_data_folder, dir.filePath(u"gone"_s));
    QSignalSpy missing(&logic(), &DoorLogic::log_folder_missing);
    swipe();
    // A swipe writes to a daily and a monthly file, yet the missing folder is signalled once.
    EXPECT_EQ(missing.size(), 1);
    EXPECT_EQ(controller.calls, QStringList{u"Relay_On"_s}); // the door still opens
}

TEST_F(DoorLogicTest, CardFileThatCannotBeSavedIsReportedAndTheDoorStillOpens)
{
    // The mkdir can succeed because SetUp's append() has not written the card file. The save made
    // during the swipe then fails.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Card_Data.txt"_s)); // a folder where the file belongs
    QSignalSpy not_saved(&logic(), &DoorLogic::card_file_not_saved);
    swipe();
    ASSERT_EQ(not_saved.size(), 1);
    EXPECT_FALSE(not_saved[0].at(0).toString().isEmpty());
    EXPECT_EQ(controller.calls, QStringList{u"Relay_On"_s});
    // The failed save stops neither the relay nor the log entry; the signal carries a non-empty
    // text.
    EXPECT_FALSE(log_text(u"2024-3-7.txt"_s).isEmpty());
}

} // namespace
} // namespace vestra
