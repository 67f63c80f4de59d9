#pragma once

#include "media/playback/period_source.h"
#include "media/recdb/recording_database.h"

#include <QStringList>

#include <array>
#include <optional>

namespace vestra {

// A point in time as year, month, day, hour, minute, second (local time).
using TimeParts = std::array<int, 6>;
TimeParts time_parts(std::uint32_t local_seconds);
// Nothing for fields that make no date and time.
std::optional<std::uint32_t> local_seconds(const TimeParts &parts);

struct PeriodParts
{
    TimeParts start{};
    TimeParts end{};
    friend bool operator==(const PeriodParts &, const PeriodParts &) = default;
};

// One row of the interval list: its period, media kind (1 video, 2 audio,
// 3 both) and format flags.
struct IntervalRow
{
    PeriodParts period;
    int kind = 0;
    std::uint32_t audio_flags = 0;
    std::uint32_t video_flags = 0;
    friend bool operator==(const IntervalRow &, const IntervalRow &) = default;
};

// Results of the database operations; docs/playback-control.md lists them.
namespace browse_result {
inline constexpr int ok = 0;
inline constexpr int database_failed = 1001; // the folder is no recording database
inline constexpr int no_database = 1002;
inline constexpr int bad_period = 1003; // an end before the start, or fields that make no time
inline constexpr int nothing_recorded = 1104; // no recording in the limited period
inline constexpr int nothing_chosen = 1110;   // no location or segment is open
inline constexpr int location_failed = 3002;  // the location cannot be read; it is closed
} // namespace browse_result

// What the playback control browses in a recording database: the database,
// one location, one of its segments and the period playback is limited to.
class RecordingBrowser
{
public:
    int open_database(const QString &path);
    int locations(QStringList &names) const;
    int open_location(const QString &name);
    int segments(QList<PeriodParts> &list) const;
    // Chooses the segment; the limited period becomes the segment's period.
    int choose_segment(int position);
    int segment_period(PeriodParts &period) const;
    int limited_period(PeriodParts &period) const;
    int set_limited_period(const PeriodParts &period);
    // The recorded intervals within the limited period.
    int intervals(QList<IntervalRow> &rows) const;
    // The recorded files that hold the limited period, in recording order,
    // as the index gives them; no file is opened.
    QList<PeriodEntry> limited_entries() const;
    QStringList limited_files() const;
    // The open location; null when none is.
    const RecordingLocation *location() const { return location_ ? &*location_ : nullptr; }
    int segment() const { return segment_; }
    bool segment_chosen() const { return location_ && segment_ >= 0; }
    Period limited() const { return limited_; }

    void close_location();
    void close_database();

private:
    std::optional<RecordingDatabase> database_;
    std::optional<RecordingLocation> location_;
    int segment_ = -1;
    Period limited_;
};

} // namespace vestra
