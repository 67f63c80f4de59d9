#pragma once

#include "media/playback/matched_events.h"

#include <QColor>
#include <QList>
#include <QPalette>

#include <optional>

namespace vestra {

// What the media map shows of a period: where recordings lie (kind 1 video,
// 2 audio, 3 both) and where events lie (type and value as matched events).
struct MapSpan
{
    qint64 start_ms = 0;
    qint64 end_ms = 0; // included
    int kind = 0;
    friend bool operator==(const MapSpan &, const MapSpan &) = default;
};
struct MapMark
{
    qint64 start_ms = 0;
    qint64 end_ms = 0; // included
    int type = 0;
    int value = 0;
    friend bool operator==(const MapMark &, const MapMark &) = default;
};
// A span or mark as drawn: pixels first to last, both included.
struct PixelRun
{
    int first = 0;
    int last = 0;
    friend bool operator==(const PixelRun &, const PixelRun &) = default;
};

// The time slider's and media map's geometry: a period laid over a strip of
// pixels, with the recordings and events in it. Knows no widgets.
class MediaMap
{
public:
    MediaMap() = default;
    // The period in local milliseconds, end included; an end before the start makes an empty map.
    MediaMap(qint64 start_ms, qint64 end_ms);
    // The limited period of a database with its interval rows (whole seconds).
    static MediaMap of_period(const Period &period, const QList<IntervalRow> &intervals);

    bool empty() const { return end_ms_ < start_ms_; }
    qint64 start_ms() const { return start_ms_; }
    qint64 end_ms() const { return end_ms_; }
    const QList<MapSpan> &spans() const { return spans_; }
    const QList<MapMark> &marks() const { return marks_; }
    void add_span(const MapSpan &span) { spans_.append(span); }
    // Events are whole seconds, the last one included.
    void add_events(const QList<EventRow> &events);

    // The pixel of a strip width pixels wide that shows time_ms, clamped to the strip.
    int x_of(qint64 time_ms, int width) const;
    // The first time the pixel x shows, clamped to the period.
    qint64 time_at(int x, int width) const;
    // Every span or mark covers at least one pixel.
    PixelRun run_of(qint64 start_ms, qint64 end_ms, int width) const;
    // The recorded span at time_ms; nothing in a gap or outside the period.
    std::optional<MapSpan> span_at(qint64 time_ms) const;

private:
    qint64 start_ms_ = 0;
    qint64 end_ms_ = -1;
    QList<MapSpan> spans_;
    QList<MapMark> marks_;
};

// An OLE colour as a colour: 0x00BBGGRR, or 0x800000nn for the system
// colour nn, which takes the nearest role of the palette given.
QColor ole_color(quint32 value, const QPalette &palette);

} // namespace vestra
