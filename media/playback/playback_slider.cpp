/*
 * Draws the time strip and the media map from the control's current state and turns mouse
 * positions into seeks or a limited period. Painting and mouse handling share the same rectangles
 * and the same strip width, so a pixel stands for the same time in both. A press on the strip
 * seeks at once, while a press on the map only notes where it began and the release decides
 * between click and drag. The widget keeps just the gesture in progress; times, spans and marks
 * are asked from the control each time.
 */
#include "media/playback/playback_slider.h"

#include "media/playback/playback_ctrl.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// A press that moves less than this is a click, not a drag.
constexpr int drag_threshold_px = 3;

QColor kind_color(int kind)
{
    if (kind == 1)
        return QColor(70, 130, 220);
    if (kind == 2)
        return QColor(90, 180, 90);
    return QColor(60, 170, 170);
}

QColor mark_color(int type)
{
    return type == eEventInput ? QColor(240, 160, 40) : QColor(220, 60, 60);
}

} // namespace

PlaybackSlider::PlaybackSlider(PlaybackCtrl &ctrl, QWidget *parent)
    : QWidget(parent)
    , ctrl_(ctrl)
{
    setObjectName(u"PlaybackSlider"_s);
    // The play position is drawn here too, so a new picture or a playback status calls for a
    // repaint just as a changed map does.
    connect(&ctrl_, &PlaybackCtrl::picture_changed, this, qOverload<>(&QWidget::update));
    connect(&ctrl_, &PlaybackCtrl::media_map_changed, this, qOverload<>(&QWidget::update));
    connect(&ctrl_, &PlaybackCtrl::OnPlaybackStatus, this, qOverload<>(&QWidget::update));
}

int PlaybackSlider::wanted_height() const
{
    const int slider = ctrl_.slider_visible() ? slider_height : 0;
    const int map = ctrl_.media_map_visible() ? map_height : 0;
    // The gap counts only between two visible parts: 22 + 6 + 56 = 84 with both, 22 or 56 with
    // one, 0 with none.
    return slider + map + (slider && map ? map_gap : 0);
}

QRect PlaybackSlider::slider_rect() const
{
    if (!ctrl_.slider_visible())
        return {};
    return QRect(margin, 0, strip_width(), slider_height);
}

QRect PlaybackSlider::map_rect() const
{
    if (!ctrl_.media_map_visible())
        return {};
    // Without the slider the map moves up to the top edge, which matches the height wanted_height
    // gives.
    const int top = ctrl_.slider_visible() ? slider_height + map_gap : 0;
    return QRect(margin, top, strip_width(), map_height);
}

qint64 PlaybackSlider::time_at(int x)
{
    return ctrl_.media_map().time_at(x - margin, strip_width());
}

// The pixel's last time is one millisecond before the next pixel's first: if the next one begins
// at 5000, this one ends at 4999. At or beyond the strip's right edge there is no next pixel, so
// the period's end is taken.
qint64 PlaybackSlider::last_time_at(int x)
{
    const MediaMap &map = ctrl_.media_map();
    if (x - margin + 1 >= strip_width())
        return map.end_ms();
    return map.time_at(x - margin + 1, strip_width()) - 1;
}

void PlaybackSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ole_color(ctrl_.slider_back_color(), palette()));
    if (ctrl_.slider_visible())
        paint_slider(painter);
    if (ctrl_.media_map_visible())
        paint_map(painter);
}

void PlaybackSlider::paint_slider(QPainter &painter)
{
    const QRect strip = slider_rect();
    const MediaMap &map = ctrl_.media_map();
    const int mid = strip.center().y();
    painter.fillRect(QRect(strip.left(), mid - 2, strip.width(), 4),
                     palette().color(QPalette::Mid));
    for (const MapSpan &span : map.spans()) {
        // Both ends of a run are pixels that belong to it, hence the + 1 in the width: a run from
        // 10 to 10 is still drawn one pixel wide.
        const PixelRun run = map.run_of(span.start_ms, span.end_ms, strip.width());
        painter.fillRect(QRect(strip.left() + run.first, mid - 2, run.last - run.first + 1, 4),
                         kind_color(span.kind));
    }
    // An empty map has no period to place the thumb in, so only the bar is drawn.
    if (map.empty())
        return;
    const int x = strip.left() + map.x_of(ctrl_.position_ms(), strip.width());
    painter.setPen(palette().color(QPalette::Shadow));
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawRect(QRect(x - 4, strip.top() + 3, 8, strip.height() - 7));
}

// Later layers cover earlier ones: recordings, event marks, the translucent drag band, then the
// play line and the frame, which stay visible over the band.
void PlaybackSlider::paint_map(QPainter &painter)
{
    const QRect area = map_rect();
    const MediaMap &map = ctrl_.media_map();
    painter.fillRect(area, palette().color(QPalette::Base));
    // A height of 56 gives row = 28 and half = 14. Recordings fill pixel rows 2 to 26 of the area,
    // inputs 29 to 41 and motion 42 to 54, so the kinds do not overlap.
    const int row = area.height() / 2;
    for (const MapSpan &span : map.spans()) {
        const PixelRun run = map.run_of(span.start_ms, span.end_ms, area.width());
        painter.fillRect(
            QRect(area.left() + run.first, area.top() + 2, run.last - run.first + 1, row - 3),
            kind_color(span.kind));
    }
    for (const MapMark &mark : map.marks()) {
        const PixelRun run = map.run_of(mark.start_ms, mark.end_ms, area.width());
        // Inputs in the upper half of the event row, motion in the lower.
        const int half = (area.height() - row) / 2;
        const int top = area.top() + row + (mark.type == eEventInput ? 1 : half);
        painter.fillRect(QRect(area.left() + run.first, top, run.last - run.first + 1, half - 1),
                         mark_color(mark.type));
    }
    // The band appears at the same distance at which the release counts as a drag, so what is
    // drawn agrees with what letting go will do.
    if (drag_from_ && std::abs(drag_to_ - *drag_from_) >= drag_threshold_px) {
        const int left = std::min(*drag_from_, drag_to_);
        painter.fillRect(QRect(left, area.top(), std::abs(drag_to_ - *drag_from_), area.height()),
                         QColor(255, 255, 255, 90));
    }
    if (!map.empty()) {
        const int x = area.left() + map.x_of(ctrl_.position_ms(), area.width());
        painter.setPen(palette().color(QPalette::Text));
        painter.drawLine(x, area.top(), x, area.bottom());
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

// The part hit by the press decides the whole gesture. Later moves look only at x, so the pointer
// may leave the strip or map vertically without ending it.
void PlaybackSlider::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (slider_rect().contains(at)) {
        dragging_thumb_ = true;
        ctrl_.seek_on_map(time_at(at.x()));
    } else if (map_rect().contains(at)) {
        drag_from_ = drag_to_ = at.x();
    }
    update();
}

void PlaybackSlider::mouseMoveEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    // Gaps are passed over silently while dragging; a click in one is reported.
    if (dragging_thumb_ && ctrl_.media_map().span_at(time_at(x)))
        ctrl_.seek_on_map(time_at(x));
    else if (drag_from_)
        drag_to_ = x;
    update();
}

void PlaybackSlider::mouseReleaseEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    dragging_thumb_ = false;
    if (drag_from_) {
        // The start is copied and cleared before the control is called, so the drag is over
        // whatever the call results in.
        const int from = *drag_from_;
        drag_from_.reset();
        // A press at 100 released at 102 is a click and seeks to the pressed pixel, not the
        // released one; released at 103 it is a drag.
        if (std::abs(x - from) < drag_threshold_px)
            ctrl_.seek_on_map(time_at(from));
        else
            ctrl_.limit_on_map(time_at(std::min(from, x)), last_time_at(std::max(from, x)));
    }
    update();
}

} // namespace vestra
