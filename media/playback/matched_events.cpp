#include "media/playback/matched_events.h"

#include "media/playback/period_source.h"

#include <algorithm>

namespace vestra {
namespace {

// Tracks one input or window: on while it shows, closed into a row when it stops.
struct Track
{
    int type = 0;
    int value = 0;
    bool on = false;
    std::uint32_t start = 0;
    std::uint32_t last = 0;
};

void close_track(Track &track, QList<EventRow> &events)
{
    if (!track.on)
        return;
    EventRow row;
    row.interval.period = {time_parts(track.start), time_parts(track.last)};
    row.type = track.type;
    row.value = track.value;
    events.append(row);
    track.on = false;
}

void update(Track &track, bool showing, std::uint32_t second, QList<EventRow> &events)
{
    if (showing && !track.on) {
        track.on = true;
        track.start = second;
    }
    if (showing)
        track.last = second;
    else
        close_track(track, events);
}

void add_interval_facts(EventRow &row, const QList<IntervalRow> &intervals)
{
    const auto start = local_seconds(row.interval.period.start);
    for (const IntervalRow &interval : intervals) {
        const auto from = local_seconds(interval.period.start);
        const auto to = local_seconds(interval.period.end);
        if (start && from && to && *from <= *start && *start <= *to) {
            row.interval.kind = interval.kind;
            row.interval.audio_flags = interval.audio_flags;
            row.interval.video_flags = interval.video_flags;
            return;
        }
    }
}

} // namespace

QList<EventRow> find_matched_events(const QStringList &files, std::uint32_t start_s,
                                    std::uint32_t end_s, qint64 zone_offset_s,
                                    const QList<IntervalRow> &intervals)
{
    QList<EventRow> events;
    const auto source = PeriodSource::open(files, qint64(start_s) * 1000,
                                           qint64(end_s) * 1000 + 999, zone_offset_s);
    if (!source)
        return events;
    std::array<Track, digital_input_count + motion_window_count> tracks;
    for (int k = 0; k < digital_input_count; ++k)
        tracks[k] = {eEventInput, k + 1};
    for (int w = 0; w < motion_window_count; ++w)
        tracks[digital_input_count + w] = {eEventMotion, w + 1};

    while (const auto packet = source->next()) {
        if (packet->time_ms < qint64(start_s) * 1000)
            continue; // decoding lead-in before the period
        const PacketHeader &header = packet->packet.header;
        const auto second = std::uint32_t(packet->time_ms / 1000);
        const bool inputs_known = header.stream == StreamKind::video || header.audio_di_valid;
        if (inputs_known) {
            for (int k = 0; k < digital_input_count; ++k)
                update(tracks[k], (header.di_levels >> k) & 1, second, events);
        }
        if (header.stream == StreamKind::video) {
            for (int w = 0; w < motion_window_count; ++w) {
                const auto &window = header.motion[w];
                update(tracks[digital_input_count + w], window && window->triggered, second,
                       events);
            }
        }
    }
    for (Track &track : tracks)
        close_track(track, events);

    for (EventRow &row : events)
        add_interval_facts(row, intervals);
    std::stable_sort(events.begin(), events.end(), [](const EventRow &a, const EventRow &b) {
        return std::tie(a.interval.period.start, a.type, a.value)
               < std::tie(b.interval.period.start, b.type, b.value);
    });
    return events;
}

} // namespace vestra
