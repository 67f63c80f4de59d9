/*
 * Lays a period's milliseconds over a strip of pixels and back, and converts OLE colours.
 * of_period() and add_events() widen whole-second rows to inclusive millisecond spans and marks.
 * x_of(), time_at() and run_of() work from the period and the width passed in, so a resized strip
 * needs no change to the map.
 */
#include "media/playback/media_map.h"

#include <QColor>
#include <QPalette>

#include <algorithm>

namespace vestra {
namespace {

qint64 first_ms(const TimeParts &parts)
{
    // A time that does not convert counts as 0, which x_of() then clamps into the period.
    return qint64(local_seconds(parts).value_or(0)) * 1000;
}

qint64 last_ms(const TimeParts &parts)
{
    // The last second is covered whole: second 12 ends at 12999 ms.
    return first_ms(parts) + 999;
}

} // namespace

MediaMap::MediaMap(qint64 start_ms, qint64 end_ms)
    : start_ms_(start_ms)
    , end_ms_(end_ms)
{}

MediaMap MediaMap::of_period(const Period &period, const QList<IntervalRow> &intervals)
{
    MediaMap map(qint64(period.start) * 1000, qint64(period.end) * 1000 + 999);
    for (const IntervalRow &row : intervals)
        map.add_span({first_ms(row.period.start), last_ms(row.period.end), row.kind});
    return map;
}

void MediaMap::add_events(const QList<EventRow> &events)
{
    for (const EventRow &event : events) {
        marks_.append({first_ms(event.interval.period.start), last_ms(event.interval.period.end),
                       event.type, event.value});
    }
}

int MediaMap::x_of(qint64 time_ms, int width) const
{
    if (empty() || width <= 0)
        return 0;
    // Both ends are included, hence the + 1. For 0 to 9999 ms on 100 pixels, time 9999 gives 99
    // and never 100, which would lie off the strip.
    const qint64 length = end_ms_ - start_ms_ + 1;
    const qint64 offset = std::clamp(time_ms, start_ms_, end_ms_) - start_ms_;
    // Years of milliseconds times thousands of pixels stay far inside 64 bits.
    return int(offset * width / length);
}

// Goes back from a pixel to its first time. With 10 ms from 0 on 3 pixels, pixel 1 gives (10 + 2)
// / 3 = 4; x_of() puts 4 in pixel 1, but 3 still in pixel 0.
qint64 MediaMap::time_at(int x, int width) const
{
    if (empty() || width <= 0)
        return start_ms_;
    const qint64 length = end_ms_ - start_ms_ + 1;
    const qint64 pixel = std::clamp(x, 0, width - 1);
    // Rounded up, so that the time lies in pixel x and not in the one before.
    return start_ms_ + (pixel * length + width - 1) / width;
}

PixelRun MediaMap::run_of(qint64 start_ms, qint64 end_ms, int width) const
{
    // Times within one pixel give first equal to last; the maximum keeps last from falling before
    // first.
    return {x_of(start_ms, width), std::max(x_of(start_ms, width), x_of(end_ms, width))};
}

std::optional<MapSpan> MediaMap::span_at(qint64 time_ms) const
{
    if (time_ms < start_ms_ || time_ms > end_ms_)
        return std::nullopt;
    // Where spans overlap, the one added first wins.
    for (const MapSpan &span : spans_) {
        if (span.start_ms <= time_ms && time_ms <= span.end_ms)
            return span;
    }
    return std::nullopt;
}

QColor ole_color(quint32 value, const QPalette &palette)
{
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    if ((value & 0x80000000u) == 0)
        return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
    // The system colours that have a counterpart among the palette's roles.
    static const std::pair<quint32, QPalette::ColorRole> roles[] = {
        {0, QPalette::Button},       {1, QPalette::Dark},
        {4, QPalette::Window},       {5, QPalette::Base},
        {7, QPalette::WindowText},   {8, QPalette::Text},
        {13, QPalette::Highlight},   {14, QPalette::HighlightedText},
        {15, QPalette::Button},      {16, QPalette::Mid},
        {18, QPalette::ButtonText},  {20, QPalette::Light},
        {23, QPalette::ToolTipText}, {24, QPalette::ToolTipBase},
    };
    const quint32 index = value & 0xffu;
    for (const auto &[system, role] : roles) {
        if (system == index)
            return palette.color(role);
    }
    // An index without an entry in the table takes the window colour.
    return palette.color(QPalette::Window);
}

} // namespace vestra
