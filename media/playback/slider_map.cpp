// The playback control's time slider and media map.
#include "media/playback/playback_ctrl.h"

#include <algorithm>

namespace vestra {
namespace {

QList<int> as_list(const TimeParts &parts)
{
    return QList<int>(parts.begin(), parts.end());
}

std::uint32_t second_of(qint64 time_ms)
{
    // Fractions of a second are dropped, 1999 ms giving 1, and times outside the unsigned 32-bit
    // range are held at its ends rather than wrapped.
    return std::uint32_t(std::clamp<qint64>(time_ms / 1000, 0, UINT32_MAX));
}

} // namespace

void PlaybackCtrl::SliderVisible(bool visible)
{
    slider_visible_ = visible;
    emit slider_changed();
}

void PlaybackCtrl::MediaMapVisible(bool visible)
{
    map_visible_ = visible;
    invalidate_map(); // starts or drops the event scan
    emit slider_changed();
}

int PlaybackCtrl::SetSliderParam(QObject *parent, int x, int y, int width)
{
    // A refused call keeps the former window and place; a width of 0 is accepted.
    if (!parent || width < 0)
        return playback_result::bad_value;
    slider_parent_ = parent;
    slider_place_ = QRect(x, y, width, 0);
    emit slider_changed();
    return playback_result::ok;
}

void PlaybackCtrl::SliderBackColor(quint32 color)
{
    slider_back_color_ = color;
    emit slider_changed();
}

void PlaybackCtrl::invalidate_map()
{
    map_.reset();
    // Without this, start_map_scan could act on a wish that belonged to the dropped map.
    // media_map() sets it again when it builds the next one.
    map_scan_wanted_ = false;
    map_timer_.stop();
    map_scan_.reset(); // stops after the file being read
    // Sent last, so a listener that asks for media_map() at once gets a newly built map.
    emit media_map_changed();
}

const MediaMap &PlaybackCtrl::media_map()
{
    // The map is built on first request and kept until invalidate_map(). A chosen segment goes
    // before an open file, and with neither an empty map is kept.
    if (map_)
        return *map_;
    if (browser_.segment_chosen()) {
        QList<IntervalRow> rows;
        // The result is not needed: on failure rows stays empty and the map has no recorded spans.
        browser_.intervals(rows);
        map_ = MediaMap::of_period(browser_.limited(), rows);
        // Events lie only in the packet headers: they are read off the
        // window's thread, and only for the files of the period shown.
        map_scan_wanted_ = map_visible_;
        if (map_scan_wanted_)
            map_timer_.start();
    } else if (engine_.is_open()) {
        map_ = MediaMap(engine_.start_ms(), engine_.end_ms());
        map_->add_span({engine_.start_ms(), engine_.end_ms(), 3});
    } else {
        map_ = MediaMap();
    }
    return *map_;
}

void PlaybackCtrl::start_map_scan()
{
    // Calling this again is harmless: it acts only with a map built, events wanted and no scan
    // present.
    if (!map_ || map_scan_ || !map_scan_wanted_)
        return;
    const Period period = browser_.limited();
    // The index walk that lists a year's files runs on the scan's thread,
    // over a copy of what the browser holds.
    map_scan_ = std::make_unique<MapEventScan>(
        [browser = browser_] { return browser.limited_files(); }, period.start, period.end,
        zone_offset_s_,
        [this] {
            // Queued, so the results are joined in this object's thread and not in the one that
            // reports them.
            QMetaObject::invokeMethod(this, &PlaybackCtrl::join_map_scan, Qt::QueuedConnection);
        });
}

void PlaybackCtrl::join_map_scan()
{
    // A queued call can arrive after invalidate_map() has dropped the scan it was meant for.
    if (!map_scan_)
        return;
    // Empties what is ready, so one call may join several files and a later one find none.
    while (const std::optional<MapEventScan::File> file = map_scan_->take(false))
        add_map_events(*file);
}

void PlaybackCtrl::add_map_events(const MapEventScan::File &file)
{
    const Period period = browser_.limited();
    file_events_.keep(file.path, period.start, period.end, zone_offset_s_, file.events);
    // map_ is set here because a scan starts only with a map, and invalidate_map() drops both
    // together.
    map_->add_events(join_file_events({&file.events}, {}));
    emit media_map_changed();
}

// Moves the scan on by at most one file, starting it without the timer if need be, and tells
// whether files are left. False also means there is no scan.
bool PlaybackCtrl::map_scan_step()
{
    start_map_scan();
    if (!map_scan_)
        return false;
    if (const std::optional<MapEventScan::File> file = map_scan_->take(true))
        add_map_events(*file);
    return map_scan_->left() > 0;
}

int PlaybackCtrl::seek_on_map(qint64 time_ms)
{
    if (!browser_.segment_chosen())
        return seek_to_ms(time_ms);
    // A time in a gap between recordings is reported and refused, leaving the play position alone.
    if (!media_map().span_at(time_ms)) {
        emit OnNotifyTime(eNoMatchAtTime, as_list(time_parts(second_of(time_ms))));
        return playback_result::nothing_matched;
    }
    if (!open_period())
        return browse_result::nothing_recorded;
    return seek_to_ms(time_ms);
}

int PlaybackCtrl::limit_on_map(qint64 from_ms, qint64 to_ms)
{
    if (!browser_.segment_chosen())
        return browse_result::nothing_chosen;
    const MediaMap &map = media_map();
    // The ends may come in either order, as from a drag to the left, and are held within the map.
    const qint64 first = std::clamp(std::min(from_ms, to_ms), map.start_ms(), map.end_ms());
    const qint64 last = std::clamp(std::max(from_ms, to_ms), map.start_ms(), map.end_ms());
    // Touching counts: a span ending at 5000 matches a choice starting at 5000.
    const bool recorded =
        std::any_of(map.spans().begin(), map.spans().end(),
                    [&](const MapSpan &s) { return s.start_ms <= last && first <= s.end_ms; });
    const Period wanted{second_of(first), second_of(last)};
    if (!recorded) {
        notify_no_match(wanted);
        return playback_result::nothing_matched;
    }
    const int result = SetLimitedPeriod({time_parts(wanted.start), time_parts(wanted.end)});
    if (result != browse_result::ok)
        return result;
    // Reached only once the new period has been accepted, so a refused one changes neither the
    // method nor sends these notices. The change of method is told before that of the period.
    if (method_ == eFullRange) {
        method_ = eSelectedPeriod;
        emit OnPlaybackStatus(ePlaybackMethodChanged, eFullRange, eSelectedPeriod);
    }
    emit OnPlaybackStatus(eLimitedPeriodChanged, 0, 0);
    return playback_result::ok;
}

} // namespace vestra
