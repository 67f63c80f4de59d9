/*
 * Builds the parameter set a new door file starts from and reads the recording capacity, which may
 * be absent. Both work on the slot array shared with the header's accessors.
 */
#include "doorparams/door_parameters.h"

namespace vestra {

// Fills every slot except rec_capacity_mb, which stays empty so that rec_capacity_mb() reports no
// value for a new file.
DoorParameters DoorParameters::new_file_defaults()
{
    DoorParameters p;
    for (DoorSlot slot :
         {DoorSlot::location, DoorSlot::video_ip, DoorSlot::video_port, DoorSlot::video_user,
          DoorSlot::video_password, DoorSlot::reader_ip, DoorSlot::reader_port,
          DoorSlot::reader_password, DoorSlot::special_name, DoorSlot::special_password,
          DoorSlot::door_password, DoorSlot::arm_password, DoorSlot::reader_data_folder,
          DoorSlot::swipe_folder, DoorSlot::event_folder, DoorSlot::fulltime_folder})
        p.set_text(slot, QString());
    p.set_text(DoorSlot::video_channel, QStringLiteral("1"));
    // Kept as texts, unlike the numeric zeros below, since a slot remembers its type; the hour and
    // minute accessors convert on use.
    for (DoorSlot slot :
         {DoorSlot::reader_station, DoorSlot::arm_start_hour, DoorSlot::arm_start_minute,
          DoorSlot::arm_end_hour, DoorSlot::arm_end_minute})
        p.set_text(slot, QStringLiteral("0"));
    for (DoorSlot slot :
         {DoorSlot::output_mode, DoorSlot::door_password_enabled, DoorSlot::one_in_one_out,
          DoorSlot::swipe_capture_enabled, DoorSlot::event_rec_enabled, DoorSlot::sensor_detect,
          DoorSlot::motion_detect, DoorSlot::alarm_output, DoorSlot::auto_arm,
          DoorSlot::auto_disarm, DoorSlot::fulltime_rec_enabled})
        p.set_number(slot, 0);
    p.set_number(DoorSlot::rec_seconds, 10);
    p.set(DoorSlot::swipe_photo, FieldValue::boolean(false));
    return p;
}

std::optional<int> DoorParameters::rec_capacity_mb() const
{
    const FieldValue &capacity = value(DoorSlot::rec_capacity_mb);
    // Checked before converting, so that a missing capacity stays distinct from a number.
    if (capacity.is_empty())
        return std::nullopt;
    return capacity.to_int();
}

} // namespace vestra
