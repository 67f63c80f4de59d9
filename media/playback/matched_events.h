#pragma once

#include "media/clip/clip_format.h"
#include "media/playback/recording_browser.h"

#include <QList>
#include <QStringList>

#include <array>
#include <map>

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

// What one file's packet headers within a period show of an input or a motion
// window: the runs of packets showing it (local seconds, first and last). The
// first run may go on from the file before, the last into the file after.
struct TrackRuns
{
    struct Run
    {
        std::uint32_t start = 0;
        std::uint32_t last = 0;
    };
    bool seen = false;       // some packet tells whether it shows
    bool from_first = false; // the first packet that tells shows it
    bool to_last = false;    // the last packet that tells shows it
    QList<Run> runs;
};
struct FileEvents
{
    qint64 file_size = 0; // when read
    std::array<TrackRuns, digital_input_count + motion_window_count> tracks;
};

// Reads only the packet headers of the file, from the period's first second
// [start_s, end_s] (local seconds) to its last. Only the inputs that the
// file's digital-input mask records can show; the others are off throughout.
FileEvents read_file_events(const QString &path, std::uint32_t start_s, std::uint32_t end_s,
                            qint64 zone_offset_s);

// The events of files in recording order: a digital input switching on, or a
// motion window becoming triggered. An event lasts from the packet where it
// begins to the last packet still showing it, across files; an input already
// on (or a window already triggered) in the first packet begins there. Sorted
// by start time, then type and value. intervals give each event its kind and
// format flags.
QList<EventRow> join_file_events(const QList<const FileEvents *> &files,
                                 const QList<IntervalRow> &intervals);

// Each file's events read once for a period, for both the media map and the
// matched-event list; a file that has grown since is read again.
class FileEventCache
{
public:
    const FileEvents &events(const QString &path, std::uint32_t start_s, std::uint32_t end_s,
                             qint64 zone_offset_s);
    // The paths whose events for that period are not held, or were read
    // before the file grew: what events() would read.
    QStringList unread(const QStringList &paths, std::uint32_t start_s, std::uint32_t end_s,
                       qint64 zone_offset_s) const;
    // Keeps a file's events read elsewhere for that period (by the map's scan).
    void keep(const QString &path, std::uint32_t start_s, std::uint32_t end_s, qint64 zone_offset_s,
              FileEvents events);

private:
    // The file's events when held and the file has not grown since.
    const FileEvents *held(const QString &path) const;
    // Forgets what was read for another period.
    void use_period(std::uint32_t start_s, std::uint32_t end_s, qint64 zone_offset_s);

    std::uint32_t start_s_ = 0;
    std::uint32_t end_s_ = 0;
    qint64 zone_offset_s_ = 0;
    std::map<QString, FileEvents> files_; // stays put as files are added
};

} // namespace vestra
