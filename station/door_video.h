#pragma once

#include <QString>

namespace vestra {

// What a door panel asks of its door's video: captures, talk and the video
// server's digital output. The live-video side implements it; the panel's
// logic calls it and never waits for a result. Every call runs on the
// user-interface thread; faults stay inside the implementation.
class DoorVideo
{
public:
    virtual ~DoorVideo() = default;

    // start_rec: a capture for an event.
    //  event_type "C" (card, door code, release button, remote open): the
    //    swipe photos named after cardno, the ten-character card number as the
    //    panel has it ("0000000000" door code, "9999999999" release button,
    //    the requesting card number for a remote open) -- used unchanged,
    //    also when shorter than ten characters.
    //  "D" door contact alarm, "M" motion, "S" special function, "P" three
    //    wrong codes, "R" doorbell: an event clip; cardno is empty.
    // The panel has already popped itself up (Action) for every type but
    // "C" before it calls this, so the implementation does not.
    virtual void start_rec(const QString &event_type, const QString &cardno) = 0;

    // set_do: the video server's digital output channel, high or low. The
    // panel passes its video_channel text as stored.
    virtual void set_do(bool high, const QString &channel) = 0;

    // Talk through the door's video server: on starts it (talk mode 1, audio
    // on), off stops it (talk mode 0, audio off). The panel keeps whether
    // talk is on and resizes itself.
    virtual void set_talk(bool on) = 0;
};

} // namespace vestra
