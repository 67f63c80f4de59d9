#pragma once

#include "common/field_value.h"

#include <array>
#include <optional>

namespace vestra {

// The 36 slots of one door, in file order. The order is the contract between
// every program that reads or writes a door parameter file.
enum class DoorSlot : int {
    location,
    video_ip,
    video_port,
    video_channel,
    video_user,
    video_password,
    reader_station,
    reader_ip,
    reader_port,
    reader_password,
    output_mode,
    special_name,
    special_password,
    door_password_enabled,
    door_password,
    arm_password,
    one_in_one_out,
    reader_data_folder,
    swipe_capture_enabled,
    swipe_folder,
    event_rec_enabled,
    event_folder,
    rec_seconds,
    sensor_detect,
    motion_detect,
    alarm_output,
    swipe_photo,
    auto_arm,
    arm_start_hour,
    arm_start_minute,
    auto_disarm,
    arm_end_hour,
    arm_end_minute,
    fulltime_rec_enabled,
    fulltime_folder,
    rec_capacity_mb,
};

// Slot counts the programs read: the station and the editor all of them, the
// replayer and the record player all but the last, the swipe viewer 26.
constexpr int kDoorSlotCount = 36;
constexpr int kReplaySlotCount = 35;
constexpr int kPlayerSlotCount = 35;
constexpr int kSwipeViewerSlotCount = 26;

// Values are kept as read, with their type marks; the accessors convert on
// use: texts by their text form, flags and numbers by the numeric value of a
// leading number (0 when there is none), swipe_photo by the boolean rule.
class DoorParameters
{
public:
    // What the editor shows before the user types anything.
    static DoorParameters new_file_defaults();

    const FieldValue &value(DoorSlot slot) const { return slots_[index(slot)]; }
    void set(DoorSlot slot, FieldValue value) { slots_[index(slot)] = std::move(value); }
    void set_text(DoorSlot slot, const QString &text) { set(slot, FieldValue::text(text)); }
    void set_number(DoorSlot slot, double number) { set(slot, FieldValue::number(number)); }

    QString text(DoorSlot slot) const { return value(slot).to_text(); }
    int whole(DoorSlot slot) const { return value(slot).to_int(); }
    bool flag(DoorSlot slot) const { return value(slot).to_flag(); }

    QString location() const { return text(DoorSlot::location); }
    QString video_ip() const { return text(DoorSlot::video_ip); }
    QString video_port() const { return text(DoorSlot::video_port); }
    QString video_channel() const { return text(DoorSlot::video_channel); }
    QString video_user() const { return text(DoorSlot::video_user); }
    QString video_password() const { return text(DoorSlot::video_password); }
    QString reader_station() const { return text(DoorSlot::reader_station); }
    QString reader_ip() const { return text(DoorSlot::reader_ip); }
    QString reader_port() const { return text(DoorSlot::reader_port); }
    QString reader_password() const { return text(DoorSlot::reader_password); }
    int output_mode() const { return whole(DoorSlot::output_mode); }
    QString special_name() const { return text(DoorSlot::special_name); }
    QString special_password() const { return text(DoorSlot::special_password); }
    bool door_password_enabled() const { return flag(DoorSlot::door_password_enabled); }
    QString door_password() const { return text(DoorSlot::door_password); }
    QString arm_password() const { return text(DoorSlot::arm_password); }
    bool one_in_one_out() const { return flag(DoorSlot::one_in_one_out); }
    QString reader_data_folder() const { return text(DoorSlot::reader_data_folder); }
    bool swipe_capture_enabled() const { return flag(DoorSlot::swipe_capture_enabled); }
    QString swipe_folder() const { return text(DoorSlot::swipe_folder); }
    bool event_rec_enabled() const { return flag(DoorSlot::event_rec_enabled); }
    QString event_folder() const { return text(DoorSlot::event_folder); }
    double rec_seconds() const { return value(DoorSlot::rec_seconds).to_number(); }
    bool sensor_detect() const { return flag(DoorSlot::sensor_detect); }
    bool motion_detect() const { return flag(DoorSlot::motion_detect); }
    bool alarm_output() const { return flag(DoorSlot::alarm_output); }
    bool swipe_photo() const { return value(DoorSlot::swipe_photo).to_bool(); }
    bool auto_arm() const { return flag(DoorSlot::auto_arm); }
    int arm_start_hour() const { return whole(DoorSlot::arm_start_hour); }
    int arm_start_minute() const { return whole(DoorSlot::arm_start_minute); }
    bool auto_disarm() const { return flag(DoorSlot::auto_disarm); }
    int arm_end_hour() const { return whole(DoorSlot::arm_end_hour); }
    int arm_end_minute() const { return whole(DoorSlot::arm_end_minute); }
    bool fulltime_rec_enabled() const { return flag(DoorSlot::fulltime_rec_enabled); }
    QString fulltime_folder() const { return text(DoorSlot::fulltime_folder); }
    // No value when the capacity was never measured.
    std::optional<int> rec_capacity_mb() const;

    friend bool operator==(const DoorParameters &, const DoorParameters &) = default;

private:
    static constexpr std::size_t index(DoorSlot slot) { return static_cast<std::size_t>(slot); }

    std::array<FieldValue, kDoorSlotCount> slots_;
};

} // namespace vestra
