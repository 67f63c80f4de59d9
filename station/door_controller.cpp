/*
 * Passes each door command to the ControllerLink held by reference, filling in the link's own
 * station number where the call takes one, so callers never name a station. The link must outlive
 * this object.
 */
#include "station/door_controller.h"

#include "station/link/controller_link.h"

namespace vestra {

bool LinkController::online() const
{
    return link_.online();
}

int LinkController::station() const
{
    return link_.station();
}

bool LinkController::Key_Beep()
{
    return link_.Key_Beep(link_.station());
}

void LinkController::Error_Beep()
{
    link_.Error_Beep(link_.station());
}

void LinkController::Relay_On()
{
    link_.Relay_On(link_.station());
}

void LinkController::Alarm_On(std::uint8_t data0)
{
    link_.Alarm_On(link_.station(), data0);
}

void LinkController::hold_busy()
{
    link_.hold_busy();
}

void LinkController::release_busy()
{
    link_.release_busy();
}

} // namespace vestra
