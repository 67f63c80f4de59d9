#pragma once

#include "media/playback/recording_browser.h"

#include <QList>
#include <QStringList>

namespace vestra {

// Types of matched events.
enum EMatchedEventType : int {
    eEventInput = 1,  // value = the digital input, 1 to 4
    eEventMotion = 2, // value = the motion window, 1 to 3
};

// One matched event: the interval row of its period (kind and format flags of
// the recorded interval it lies in), its type and value.
struct EventRow
{
    IntervalRow interval;
    int type = 0;
    int value = 0;
    friend bool operator==(const EventRow &, const EventRow &) = default;
};

// The events recorded in the packet headers of files (recording order) within
// the period [start_s, end_s] (local seconds): a digital input switching on,
// or a motion window becoming triggered. An event lasts from the packet where
// it begins to the last packet still showing it; an input already on (or a
// window already triggered) in the period's first packet begins there.
// Sorted by start time, then type and value. intervals give each event its
// kind and format flags.
QList<EventRow> find_matched_events(const QStringList &files, std::uint32_t start_s,
                                    std::uint32_t end_s, qint64 zone_offset_s,
                                    const QList<IntervalRow> &intervals);

} // namespace vestra
