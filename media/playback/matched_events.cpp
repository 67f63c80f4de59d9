/*
 * Turns packet headers into matched events in two stages. read_file_events() folds one file's
 * input and motion states into runs per track; join_file_events() strings the runs of successive
 * files together, adds the interval facts and sorts. FileEventCache holds first-stage results by
 * path, for one period at a time, so a join can be repeated without rereading unchanged files.
 */
#include "media/playback/matched_events.h"

#include "media/clip/clip_reader.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace vestra {
namespace {

constexpr int track_count = digital_input_count + motion_window_count;

// The type and value of track k: the inputs first, then the motion windows.
std::pair<int, int> track_event(int k)
{
    // Values count from 1: with four inputs, k = 3 is input 4 and k = 4 is motion window 1.
    return k < digital_input_count ? std::pair{int(eEventInput), k + 1}
                                   : std::pair{int(eEventMotion), k - digital_input_count + 1};
}

// Feeds one packet's state into a track. Off, on, on, off at seconds 10 to 13 leaves one run from
// 11 to 12, with from_first and to_last both false.
void update(TrackRuns &track, bool showing, std::uint32_t second)
{
    if (!track.seen)
        track.from_first = showing;
    track.seen = true;
    // to_last still holds the previous packet's state here, so a run opens only on a change from
    // off to on. Setting it any earlier would lose that change.
    if (showing && !track.to_last)
        track.runs.append({second, second});
    if (showing)
        track.runs.last().last = second;
    track.to_last = showing;
}

void add_interval_facts(EventRow &row, const QList<IntervalRow> &intervals)
{
    const auto start = local_seconds(row.interval.period.start);
    for (const IntervalRow &interval : intervals) {
        const auto from = local_seconds(interval.period.start);
        const auto to = local_seconds(interval.period.end);
        // Only the event's start is looked up, and the first interval containing it wins; an event
        // reaching into a later interval keeps these facts. Times that do not convert match
        // nothing.
        if (start && from && to && *from <= *start && *start <= *to) {
            row.interval.kind = interval.kind;
            row.interval.audio_flags = interval.audio_flags;
            row.interval.video_flags = interval.video_flags;
            return;
        }
    }
}

} // namespace

FileEvents read_file_events(const QString &path, std::uint32_t start_s, std::uint32_t end_s,
                            qint64 zone_offset_s)
{
    FileEvents events;
    // Taken before the headers are read: if the file grows meanwhile, the stored size no longer
    // matches and the cache reads it again.
    events.file_size = QFileInfo(path).size();
    ClipReader reader;
    // A file that does not open gives tracks never marked seen, which the join passes over.
    if (!reader.open_recorded(path, zone_offset_s))
        return events;
    const qint64 start_ms = qint64(start_s) * 1000;
    // The last second counts whole: end_s = 20 reaches to 20999 ms.
    const qint64 end_ms = qint64(end_s) * 1000 + 999;
    while (const auto header = reader.next_header()) {
        const qint64 time_ms = reader.time_ms(*header);
        if (time_ms < start_ms)
            continue;
        if (time_ms > end_ms)
            break;
        const auto second = std::uint32_t(time_ms / 1000);
        const bool inputs_known = header->stream == StreamKind::video || header->audio_di_valid;
        // A packet that does not tell the inputs must skip update(), or it would count as off and
        // cut a run in two.
        if (inputs_known) {
            // An input the clip's mask does not record shows nothing, whatever its bit says.
            const int recorded_levels = header->di_levels & reader.header().di_mask;
            for (int k = 0; k < digital_input_count; ++k)
                update(events.tracks[k], (recorded_levels >> k) & 1, second);
        }
        if (header->stream == StreamKind::video) {
            for (int w = 0; w < motion_window_count; ++w) {
                const auto &window = header->motion[w];
                // An absent window counts as not triggered, yet still marks the track as seen.
                update(events.tracks[digital_input_count + w], window && window->triggered, second);
            }
        }
    }
    return events;
}

QList<EventRow> join_file_events(const QList<const FileEvents *> &files,
                                 const QList<IntervalRow> &intervals)
{
    QList<EventRow> events;
    for (int k = 0; k < track_count; ++k) {
        const std::pair<int, int> event = track_event(k);
        std::optional<TrackRuns::Run> open; // still shown at the end of the files so far
        const auto close = [&] {
            if (!open)
                return;
            EventRow row;
            row.interval.period = {time_parts(open->start), time_parts(open->last)};
            row.type = event.first;
            row.value = event.second;
            events.append(row);
            open.reset();
        };
        for (const FileEvents *file : files) {
            const TrackRuns &track = file->tracks[k];
            if (!track.seen)
                continue; // nothing in this file tells: what was shown goes on
            for (qsizetype i = 0; i < track.runs.size(); ++i) {
                // Only a file's first run can continue an open event, and only if its first
                // telling packet already shows it. Runs 50 to 59 and 60 to 70 in successive files
                // thus become one event, 50 to 70.
                if (i == 0 && track.from_first && open) {
                    open->last = track.runs[i].last;
                    continue;
                }
                close();
                open = track.runs[i];
            }
            // Off in the file's last telling packet ends the event here; otherwise it stays open
            // for the next file.
            if (!track.to_last)
                close();
        }
        close();
    }
    for (EventRow &row : events)
        add_interval_facts(row, intervals);
    // Events were gathered track by track, so they come into time order only here.
    std::stable_sort(events.begin(), events.end(), [](const EventRow &a, const EventRow &b) {
        return std::tie(a.interval.period.start, a.type, a.value)
               < std::tie(b.interval.period.start, b.type, b.value);
    });
    return events;
}

void FileEventCache::use_period(std::uint32_t start_s, std::uint32_t end_s, qint64 zone_offset_s)
{
    // Held events are cut to the period and depend on the offset, so a change in any of the three
    // drops them all, along with the references events() has returned.
    if (start_s != start_s_ || end_s != end_s_ || zone_offset_s != zone_offset_s_) {
        files_.clear();
        start_s_ = start_s;
        end_s_ = end_s;
        zone_offset_s_ = zone_offset_s;
    }
}

void FileEventCache::keep(const QString &path, std::uint32_t start_s, std::uint32_t end_s,
                          qint64 zone_offset_s, FileEvents events)
{
    use_period(start_s, end_s, zone_offset_s);
    files_[path] = std::move(events);
}

const FileEvents *FileEventCache::held(const QString &path) const
{
    const auto found = files_.find(path);
    if (found != files_.end() && found->second.file_size == QFileInfo(path).size())
        return &found->second;
    return nullptr;
}

QStringList FileEventCache::unread(const QStringList &paths, std::uint32_t start_s,
                                   std::uint32_t end_s, qint64 zone_offset_s) const
{
    // Being const, this cannot clear the cache; for another period it reports every path as unread
    // instead.
    if (start_s != start_s_ || end_s != end_s_ || zone_offset_s != zone_offset_s_)
        return paths;
    QStringList left;
    for (const QString &path : paths) {
        if (!held(path))
            left.append(path);
    }
    return left;
}

const FileEvents &FileEventCache::events(const QString &path, std::uint32_t start_s,
                                         std::uint32_t end_s, qint64 zone_offset_s)
{
    use_period(start_s, end_s, zone_offset_s);
    if (const FileEvents *events = held(path))
        return *events;
    // For a file that has grown, this assigns over the old entry, so references returned for it
    // earlier now show the new events.
    return files_[path] = read_file_events(path, start_s, end_s, zone_offset_s);
}

} // namespace vestra
