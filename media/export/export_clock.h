#pragma once

#include <QtGlobal>

#include <optional>

namespace vestra {

// The clock of an exported file: recorded local times become milliseconds
// from the file's start. Where the recording pauses for more than a second
// (or its stamps step back more than a second), the pause is closed up: the
// packet after it follows the packet before by step_ms. Pictures and sound
// read the one clock, so they stay in step across every closed-up pause.
class ExportClock
{
public:
    static constexpr qint64 longest_pause_ms = 1000;

    explicit ExportClock(qint64 step_ms);

    // The file time of a packet recorded at time_ms; packets come in the
    // order they are written. The first packet is at 0.
    qint64 file_ms(qint64 time_ms);

private:
    qint64 step_ms_;
    qint64 origin_ms_ = 0;            // the recorded time at file time 0
    std::optional<qint64> latest_ms_; // the latest recorded time so far
};

} // namespace vestra
