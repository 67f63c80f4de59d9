#pragma once

#include "doorparams/door_parameters.h"
#include "station/link/door_event_sink.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>

namespace vestra {

class CardRegistry;
class DoorController;
class DoorVideo;
class StationState;

// The door's decisions: what a status report, a keypad code, a card read,
// a remote command, the clock or the operator makes the door do. It releases
// the door and beeps through the controller, arms, disarms and raises alarms,
// keeps the door's entries of the station's tables, logs door openings and
// asks the door's video for captures. Messages go out as text without the
// time; the panel puts the time in front.
// Timer handlers are public so tests drive them with a fake clock.
class DoorLogic : public QObject, public DoorEventSink
{
    Q_OBJECT

public:
    static constexpr int kReleaseTimerMs = 500;       // Timer5
    static constexpr int kRepeatedCardTimerMs = 2000; // Timer6
    static constexpr int kMotionTimerMs = 5000;       // Timer4: MOTION greys again

    // The special card numbers of door openings without a card.
    static const QString kDoorCodeCardNo;      // "0000000000"
    static const QString kReleaseButtonCardNo; // "9999999999"

    // Everything given must outlive the logic; video may be null (no
    // captures, no digital output).
    DoorLogic(const DoorParameters &params, int door_index, StationState &state,
              CardRegistry &cards, DoorController &controller, QObject *parent = nullptr);

    void set_video(DoorVideo *video) { video_ = video; }

    bool armed() const { return armed_; }
    bool special_pending() const { return special_pending_; }
    int wrong_count() const { return wrong_count_; }
    QString last_card() const { return last_card_; }
    QColor alarm_colour() const { return alarm_colour_; }
    QColor motion_colour() const { return motion_colour_; }
    bool release_timer_running() const { return release_timer_.isActive(); }
    bool repeated_card_timer_running() const { return repeated_card_timer_.isActive(); }
    bool motion_timer_running() const { return motion_timer_.isActive(); }

    // DoorEventSink.
    void door_status(DoorContact contact) override;
    void keypad_code(const QString &code) override;
    void card_read(const CardReport &card) override;
    bool claim_tick() override;
    void after_poll() override;

    // The video server saw motion: an alarm with an "M" clip, only when the
    // door is armed and watches for motion.
    void video_motion();

    // Operator actions.
    void release_door(); // "暫       開"
    void special_function();
    void alarm_clicked();
    void alarm_double_clicked(); // after alarm_clicked, as a double click is a click first

    // Alarm_out: the alarm output on or off, at the controller or at the
    // video server by output_mode.
    void Alarm_out(bool alarm_state);

    // Timer handlers.
    void release_timer_fired();
    void repeated_card_timer_fired();
    void motion_timer_fired();

    // Message texts.
    static const QString kSpecialFunction;
    static const QString kDoorCode;
    static const QString kArmed;
    static const QString kWrongCodes;
    static const QString kSensorAlarm;
    static const QString kDisarmed;
    static const QString kAutoArmed;
    static const QString kAutoDisarmed;
    static const QString kRemoteOpen;
    static const QString kRemoteOpenOffline;
    static const QString kAlarmReleased;
    static const QString kRemoteAlarmReleased;
    static const QString kDisarmedByOperator;
    static const QString kReleaseButton;
    static const QString kMotion;

signals:
    void message(const QString &text);
    // ALARM or MOTION changed colour.
    void indicators_changed();
    // A WAV file to play by name.
    void sound(const QString &file_name);
    // Action: pop the panel up; sent before every capture but a card capture.
    void pop_up();
    // log_event found no log folder; the panel tells the user.
    void log_folder_missing();
    // log_event could not write a log file.
    void log_write_failed();
    // The card's new in/out flags could not be written to the card file.
    void card_file_not_saved(const QString &reason);

private:
    void capture(const QString &event_type, const QString &cardno = {});
    void log(const QString &card_no, const QString &second, const QString &third);
    void disarm();
    void set_alarm(const QColor &colour);
    void set_motion(const QColor &colour);
    void set_alarm_flag(int value);
    int alarm_flag() const;
    void run_remote_command(const QString &card, const QString &command);
    bool at(int hour, int minute) const;

    const DoorParameters &params_;
    const int door_index_;
    StationState &state_;
    CardRegistry &cards_;
    DoorController &controller_;
    DoorVideo *video_ = nullptr;

    bool armed_ = false;
    bool special_pending_ = false;
    int wrong_count_ = 0;
    QString last_card_;
    QColor alarm_colour_;
    QColor motion_colour_;
    QTimer release_timer_;
    QTimer repeated_card_timer_;
    QTimer motion_timer_;
};

} // namespace vestra
