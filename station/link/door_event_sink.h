#pragma once

#include "station/link/controller_report.h"

namespace vestra {

// What the controller link hands to the door logic of its panel. The link
// calls these on the user-interface thread while it handles a valid frame or
// runs its 1-second tick; none of them may delete the link.
class DoorEventSink
{
public:
    virtual ~DoorEventSink() = default;

    // A door status report (type 0). The link has already updated the door
    // lamp and door_state; the door logic raises the contact alarm from it.
    virtual void door_status(DoorContact contact) = 0;
    // A keypad code (type 1): five decimal digits, "00000" to "65535".
    virtual void keypad_code(const QString &code) = 0;
    // A card read (type 2): eight hex digits (bytes 7, 8, 11, 12), the
    // five-digit display number of bytes 11 and 12, and the reader.
    virtual void card_read(const CardReport &card) = 0;

    // Called at each tick of the 1-second timer before supervision and poll;
    // true when the door logic used the tick (door-release timer running, an
    // owed Key_Beep, a remote command), so nothing is polled this time.
    virtual bool claim_tick() { return false; }
    // Called after each poll went out (automatic arming).
    virtual void after_poll() {}
};

} // namespace vestra
