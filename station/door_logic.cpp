/*
 * Turns door contact reports, keypad codes, card reads, video motion, operator clicks and remote
 * commands into relay, beep and alarm commands, with messages, log entries and captures alongside.
 * What these inputs share is armed_, the door's alarm flag in StationState and the two indicator
 * colours. Opening by card or door code starts the release timer, which disarms an armed door when
 * it fires. claim_tick tells its caller whether this door needs the tick for itself, and
 * after_poll arms and disarms by the clock.
 */
#include "station/door_logic.h"

#include "common/clock.h"
#include "eventlog/event_log.h"
#include "station/card_decision.h"
#include "station/cards/card_registry.h"
#include "station/door_controller.h"
#include "station/door_video.h"
#include "station/link/controller_link.h"
#include "station/link/frame.h"
#include "station/panel_colour.h"
#include "station/station_state.h"

namespace vestra {

// Takes the card number's place in the log and the capture when a keypad code opens the door, as
// no card was read.
const QString DoorLogic::kDoorCodeCardNo = QStringLiteral("0000000000");
const QString DoorLogic::kReleaseButtonCardNo = QStringLiteral("9999999999");

const QString DoorLogic::kSpecialFunction = QStringLiteral(" 特殊功能啟用");
const QString DoorLogic::kDoorCode = QStringLiteral(" 密碼開門");
// The leading space separates the text from a card number put in front of it, as the remote
// commands do.
const QString DoorLogic::kArmed = QStringLiteral(" 進入警戒狀態");
const QString DoorLogic::kWrongCodes = QStringLiteral(" 連續密碼錯誤");
const QString DoorLogic::kSensorAlarm = QStringLiteral(" 感應器警報觸發");
const QString DoorLogic::kDisarmed = QStringLiteral(" 解除警戒狀態");
const QString DoorLogic::kAutoArmed = QStringLiteral(" 自動進入警戒狀態");
const QString DoorLogic::kAutoDisarmed = QStringLiteral(" 自動解除警戒狀態");
// Ends in a colon because the card number is appended.
const QString DoorLogic::kRemoteOpen = QStringLiteral(" 遙控開門:");
const QString DoorLogic::kRemoteOpenOffline = QStringLiteral(" 卡機離線，遙控開門未執行:");
const QString DoorLogic::kAlarmReleased = QStringLiteral(" 解除警報。目前仍為警戒狀態！");
const QString DoorLogic::kRemoteAlarmReleased = QStringLiteral(" 解除警報！");
const QString DoorLogic::kDisarmedByOperator = QStringLiteral(" 解除警戒狀態。");
const QString DoorLogic::kReleaseButton = QStringLiteral(" 遙控開門");
const QString DoorLogic::kMotion = QStringLiteral(" 位移偵測觸發");

namespace {

const QString kOpenedRemotely = QStringLiteral("遙控開門");
const QString kOpenedByCode = QStringLiteral("密碼開門");
const QString kNoDirection = QStringLiteral("  ");
const QString kBleep = QStringLiteral("bleep9.wav");
const QString kComputerBeep = QStringLiteral("computer_beep3.wav");

namespace remote {
// A command that matches none of these does nothing, but claim_tick still clears it.
const QString open = QStringLiteral("0");
const QString arm = QStringLiteral("1");
const QString release_alarm = QStringLiteral("2");
const QString disarm = QStringLiteral("3");
} // namespace remote

} // namespace

DoorLogic::DoorLogic(const DoorParameters &params, int door_index, StationState &state,
                     CardRegistry &cards, DoorController &controller, QObject *parent)
    : QObject(parent)
    , params_(params)
    , door_index_(door_index)
    , state_(state)
    , cards_(cards)
    , controller_(controller)
    , alarm_colour_(panel_colour::idle)
    , motion_colour_(panel_colour::idle)
{
    release_timer_.setSingleShot(true);
    release_timer_.setInterval(kReleaseTimerMs);
    motion_timer_.setSingleShot(true);
    motion_timer_.setInterval(kMotionTimerMs);
    connect(&motion_timer_, &QTimer::timeout, this, &DoorLogic::motion_timer_fired);
    // Unlike the other two timers this one repeats, so its handler has to stop it.
    repeated_card_timer_.setInterval(kRepeatedCardTimerMs);
    connect(&release_timer_, &QTimer::timeout, this, &DoorLogic::release_timer_fired);
    connect(&repeated_card_timer_, &QTimer::timeout, this, &DoorLogic::repeated_card_timer_fired);
}

void DoorLogic::door_status(DoorContact contact)
{
    if (contact != DoorContact::not_closed)
        return;
    // A flag already set keeps further reports of the same open door from raising the alarm again.
    // It is cleared by releasing the alarm or disarming.
    if (!params_.sensor_detect() || !armed_ || alarm_flag() != 0)
        return;
    emit message(kSensorAlarm);
    set_alarm(panel_colour::red);
    set_alarm_flag(1);
    capture(QStringLiteral("D"));
    // Output mode 1 sounds the alarm through the controller even when the alarm output parameter
    // is off.
    if (params_.alarm_output() || params_.output_mode() == 1)
        Alarm_out(true);
}

void DoorLogic::keypad_code(const QString &code)
{
    // The codes are tried in the order special, door, arm, and each match returns. If two
    // passwords are equal, the earlier one wins; a matched code never counts as a wrong one.
    if (code == params_.special_password()) {
        if (params_.output_mode() == 2) {
            controller_.Alarm_On(alarm_code::special);
            // Makes a later claim_tick send the confirming key beep.
            special_pending_ = true;
            capture(QStringLiteral("S"));
            emit message(kSpecialFunction);
        } else {
            controller_.Error_Beep();
        }
        return;
    }
    if (code == params_.door_password()) {
        // A correct code that is switched off gets the error beep but leaves wrong_count_ alone.
        if (!params_.door_password_enabled()) {
            controller_.Error_Beep();
            return;
        }
        controller_.Relay_On();
        // Opening by code also disarms: release_timer_fired does it once the interval has passed.
        release_timer_.start();
        capture(QStringLiteral("C"), kDoorCodeCardNo);
        log(kDoorCodeCardNo, kOpenedByCode, kNoDirection);
        emit message(kDoorCode);
        return;
    }
    if (code == params_.arm_password()) {
        // A failed beep is a fault of the frame's handling, which ends there.
        if (!controller_.Key_Beep()) {
            emit message(ControllerLink::kReceiveError);
            return;
        }
        // Entering the arm code on an armed door changes nothing, so a red alarm indicator isn't
        // painted over with the armed colour.
        if (!armed_) {
            emit message(kArmed);
            set_alarm(panel_colour::armed);
        }
        armed_ = true;
        return;
    }
    controller_.Error_Beep();
    // A right code in between does not reset the count.
    if (++wrong_count_ >= 3) {
        // Counts of 1 and 2 only beep; the third wrong code reports, captures and starts again
        // from 0, so the next report comes at the sixth.
        emit message(kWrongCodes);
        wrong_count_ = 0;
        capture(QStringLiteral("P"));
    }
}

void DoorLogic::card_read(const CardReport &card)
{
    // The timer isn't restarted by a repeat, so the quiet period runs from the first read. Reading
    // a different card in between replaces last_card_, and the first card is then handled afresh.
    if (card.card_code == last_card_ && repeated_card_timer_.isActive()) {
        controller_.hold_busy();
        return;
    }
    // Remembered before the lookup, so an unregistered card held at the reader isn't reported over
    // and over either.
    last_card_ = card.card_code;
    repeated_card_timer_.start();

    const std::optional<int> slot = cards_.find_by_code(card.card_code);
    if (!slot) {
        emit message(QStringLiteral(" 卡號 ") + card.display_number + QStringLiteral(" 未登錄"));
        controller_.Error_Beep();
        return;
    }
    // A copy, so it still holds the card as it was before set_in_out; the message after a pass
    // reads the registry again to show the new state.
    const Card found = cards_.card(*slot);
    const CardDecision decision = decide_card(found, controller_.station(), door_index_,
                                              params_.one_in_one_out(), card.direction);
    if (decision.permitted())
        release_timer_.start(); // disarms even when one-in-one-out refuses below
    if (decision.verdict != CardDecision::Verdict::pass) {
        emit message(card_message(decision, found, card.display_number));
        controller_.Error_Beep();
        return;
    }
    // The in/out state changes only on a full pass; a refused card keeps its old one.
    cards_.set_in_out(*slot, decision.in_out);
    controller_.Relay_On();
    // Saved after the relay is switched, so a failed write is reported but doesn't keep the door
    // shut.
    if (QString error; !cards_.card_save(&error))
        emit card_file_not_saved(error);
    emit message(card_message(decision, cards_.card(*slot), card.display_number));
    log(found.card_no, found.holder, decision.direction_word);
    capture(QStringLiteral("C"), found.card_no);
}

// Returns true when this door uses the tick. At most one thing is done per call, in the order
// release timer, pending beep, remote command, so a remote command waits until the first two are
// finished.
bool DoorLogic::claim_tick()
{
    if (release_timer_.isActive())
        return true;
    if (special_pending_) {
        controller_.Key_Beep();
        special_pending_ = false;
        return true;
    }
    // An empty card entry means no command is waiting, whatever remote_cmd holds.
    if (door_index_ >= state_.remote_card.size() || state_.remote_card[door_index_].isEmpty())
        return false;
    const QString card = state_.remote_card[door_index_];
    const QString command =
        door_index_ < state_.remote_cmd.size() ? state_.remote_cmd[door_index_] : QString();
    // The entries are cleared whatever the outcome, so each command runs once.
    run_remote_command(card, command);
    state_.remote_card[door_index_].clear();
    if (door_index_ < state_.remote_cmd.size())
        state_.remote_cmd[door_index_].clear();
    return true;
}

void DoorLogic::run_remote_command(const QString &card, const QString &command)
{
    if (command == remote::open) {
        // Dropped, never kept: a kept command would hold every later tick
        // and the link could never be seen to come back.
        if (!controller_.online()) {
            emit message(kRemoteOpenOffline + card);
            return;
        }
        // The release timer isn't started here, so an armed door stays armed after a remote
        // opening.
        controller_.Relay_On();
        capture(QStringLiteral("C"), card);
        log(card, kOpenedRemotely, kNoDirection);
        emit message(kRemoteOpen + card);
    } else if (command == remote::arm) {
        if (!armed_) {
            emit message(card + kArmed);
            set_alarm(panel_colour::armed);
        }
        armed_ = true;
    } else if (command == remote::release_alarm) {
        // The output is switched off even when the door isn't armed; the flag, colour and message
        // change only when it is.
        Alarm_out(false);
        if (armed_) {
            emit message(card + kRemoteAlarmReleased);
            set_alarm_flag(0);
            set_alarm(panel_colour::armed);
        }
    } else if (command == remote::disarm) {
        if (armed_) {
            emit message(card + kDisarmedByOperator);
            armed_ = false;
            set_alarm_flag(0);
            set_motion(panel_colour::idle);
            set_alarm(panel_colour::idle);
            Alarm_out(false);
        }
    }
}

void DoorLogic::after_poll()
{
    // at() holds for a whole minute, and armed_ makes this act on the first tick of it only.
    // Returning at once keeps the disarm check out of the same tick.
    if (!armed_ && params_.auto_arm() && at(params_.arm_start_hour(), params_.arm_start_minute())) {
        emit message(kAutoArmed);
        set_alarm(panel_colour::armed);
        armed_ = true;
        return;
    }
    // An end time equal to the start time would arm and disarm every tick of
    // that minute; such a door only arms itself.
    const bool same_minute = params_.arm_end_hour() == params_.arm_start_hour()
                             && params_.arm_end_minute() == params_.arm_start_minute();
    // The equal-times exception applies only with auto-arming on; a door that only disarms itself
    // still does so at its end time.
    if (armed_ && params_.auto_disarm() && !(params_.auto_arm() && same_minute)
        && at(params_.arm_end_hour(), params_.arm_end_minute())) {
        emit message(kAutoDisarmed);
        disarm();
    }
}

// Compares hour and minute without seconds, so the caller must check at least once within the
// minute or that day's change is missed.
bool DoorLogic::at(int hour, int minute) const
{
    const QTime now = current_time().time();
    return now.hour() == hour && now.minute() == minute;
}

void DoorLogic::release_door()
{
    // Offline, the button does nothing and gives no message, unlike a remote opening. It doesn't
    // start the release timer, so an armed door stays armed.
    if (!controller_.online())
        return;
    emit sound(kBleep);
    controller_.Relay_On();
    capture(QStringLiteral("C"), kReleaseButtonCardNo);
    log(kReleaseButtonCardNo, kOpenedRemotely, kNoDirection);
    emit message(kReleaseButton);
}

void DoorLogic::special_function()
{
    if (!controller_.online())
        return;
    emit sound(kBleep);
    // special_pending_ is left alone, so no key beep follows as it does after the keypad's special
    // code.
    controller_.Alarm_On(alarm_code::special);
    capture(QStringLiteral("S"));
}

void DoorLogic::alarm_clicked()
{
    // Switches the output off in any state. An armed door then stays armed, and with its flag back
    // at 0 the sensor can raise the alarm again.
    Alarm_out(false);
    if (!armed_)
        return;
    emit message(kAlarmReleased);
    set_alarm_flag(0);
    set_alarm(panel_colour::armed);
    emit sound(kComputerBeep);
}

void DoorLogic::alarm_double_clicked()
{
    if (!armed_)
        return;
    emit message(kDisarmedByOperator);
    armed_ = false;
    set_alarm_flag(0);
    set_motion(panel_colour::idle);
    set_alarm(panel_colour::idle);
}

// Mode 1 goes to the controller; every other mode uses the video server's digital output, and
// without video nothing is switched.
void DoorLogic::Alarm_out(bool alarm_state)
{
    if (params_.output_mode() == 1)
        controller_.Alarm_On(alarm_state ? alarm_code::on : alarm_code::off);
    else if (video_)
        video_->set_do(alarm_state, params_.video_channel());
}

void DoorLogic::release_timer_fired()
{
    release_timer_.stop();
    // The timer runs after every permitted opening, but there is something to undo only if the
    // door is armed.
    if (!armed_)
        return;
    emit message(kDisarmed);
    disarm();
}

// Shared by the release timer and the scheduled disarm. Resetting the flag matters for the next
// arming, as door_status ignores the sensor while it is set.
void DoorLogic::disarm()
{
    armed_ = false;
    set_alarm_flag(0);
    Alarm_out(false);
    set_motion(panel_colour::idle);
    set_alarm(panel_colour::idle);
}

void DoorLogic::repeated_card_timer_fired()
{
    repeated_card_timer_.stop();
    // Forgetting the card lets the same one open the door again, and release_busy ends the hold
    // that a repeated read may have placed.
    last_card_.clear();
    controller_.release_busy();
}

void DoorLogic::video_motion()
{
    if (!params_.motion_detect() || !armed_)
        return;
    // Each new motion restarts the timer, so the motion indicator stays red until a full interval
    // has passed without any. The alarm flag isn't tested here, so each motion event is reported
    // and captured, while the flag it sets silences the door sensor.
    motion_timer_.start();
    set_alarm_flag(1);
    emit message(kMotion);
    set_motion(panel_colour::red);
    set_alarm(panel_colour::red);
    if (params_.alarm_output() || params_.output_mode() == 1)
        Alarm_out(true);
    capture(QStringLiteral("M"));
}

void DoorLogic::motion_timer_fired()
{
    // Only the motion indicator goes back to idle; the alarm colour, flag and output stay until
    // the alarm is released or the door disarmed.
    set_motion(panel_colour::idle);
}

void DoorLogic::capture(const QString &event_type, const QString &cardno)
{
    // Openings, type C, are captured without popping the panel up; alarms, wrong codes and special
    // calls bring it up even when no video is attached.
    if (event_type != u"C")
        emit pop_up();
    if (video_)
        video_->start_rec(event_type, cardno);
}

void DoorLogic::log(const QString &card_no, const QString &second, const QString &third)
{
    // A failed log write is only signalled; the opening it records has already happened.
    switch (log_event(card_no, second, third, params_.reader_data_folder())) {
    case LogResult::written:
        break;
    case LogResult::missing_folder:
        emit log_folder_missing();
        break;
    case LogResult::write_failed:
        emit log_write_failed();
        break;
    }
}

void DoorLogic::set_alarm(const QColor &colour)
{
    alarm_colour_ = colour;
    // Emitted after the colour is stored, so a listener that reads it back gets the new one.
    emit indicators_changed();
}

void DoorLogic::set_motion(const QColor &colour)
{
    motion_colour_ = colour;
    emit indicators_changed();
}

void DoorLogic::set_alarm_flag(int value)
{
    // A door without an entry in the station's flags is skipped here and reads as 0 in
    // alarm_flag().
    if (door_index_ >= 0 && door_index_ < state_.alarm_flag.size())
        state_.alarm_flag[door_index_] = value;
}

int DoorLogic::alarm_flag() const
{
    return door_index_ >= 0 && door_index_ < state_.alarm_flag.size()
               ? state_.alarm_flag[door_index_]
               : 0;
}

} // namespace vestra
