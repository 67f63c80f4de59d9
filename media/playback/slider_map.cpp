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
    map_scan_files_.clear();
    map_timer_.stop();
    emit media_map_changed();
}

const MediaMap &PlaybackCtrl::media_map()
{
    if (map_)
        return *map_;
    if (browser_.segment_chosen()) {
        QList<IntervalRow> rows;
        browser_.intervals(rows);
        map_ = MediaMap::of_period(browser_.limited(), rows);
        // Events lie only in the packet headers: read them a file per pass of
        // the event loop, so a long period never holds the window up.
        if (map_visible_)
            map_scan_files_ = browser_.limited_files();
        if (!map_scan_files_.isEmpty())
            map_timer_.start();
    } else if (source_) {
        map_ = MediaMap(source_->start_ms(), source_->end_ms());
        map_->add_span({source_->start_ms(), source_->end_ms(), 3});
    } else {
        map_ = MediaMap();
    }
    return *map_;
}

bool PlaybackCtrl::map_scan_step()
{
    if (!map_ || map_scan_files_.isEmpty()) {
        map_timer_.stop();
        return false;
    }
    const Period period = browser_.limited();
    const FileEvents &file =
        file_events_.events(map_scan_files_.takeFirst(), period.start, period.end, zone_offset_s_);
    map_->add_events(join_file_events({&file}, {}));
    emit media_map_changed();
    if (!map_scan_files_.isEmpty())
        return true;
    map_timer_.stop();
    return false;
}

int PlaybackCtrl::seek_on_map(qint64 time_ms)
{
    if (!browser_.segment_chosen())
        return seek_to_ms(time_ms);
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
    const qint64 first = std::clamp(std::min(from_ms, to_ms), map.start_ms(), map.end_ms());
    const qint64 last = std::clamp(std::max(from_ms, to_ms), map.start_ms(), map.end_ms());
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
    if (method_ == eFullRange) {
        method_ = eSelectedPeriod;
        emit OnPlaybackStatus(ePlaybackMethodChanged, eFullRange, eSelectedPeriod);
    }
    emit OnPlaybackStatus(eLimitedPeriodChanged, 0, 0);
    return playback_result::ok;
}

} // namespace vestra
