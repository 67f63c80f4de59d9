#pragma once

#include <QWidget>

#include <optional>

namespace vestra {

class PlaybackCtrl;

// The playback control's time slider and, under it, its media map: where the
// period's recordings and events lie and where the play time is. Clicking or
// dragging the slider seeks; a click on the map seeks, a drag across it limits
// playback to the period dragged over. PlaybackView places it where the
// control's SetSliderParam says.
class PlaybackSlider : public QWidget
{
    Q_OBJECT

public:
    static constexpr int slider_height = 22;
    static constexpr int map_gap = 6;
    static constexpr int map_height = 56;
    static constexpr int margin = 4; // the strip leaves this much on each side

    PlaybackSlider(PlaybackCtrl &ctrl, QWidget *parent);
    // The height the visible parts take.
    int wanted_height() const;
    // Where the time strip lies in the widget, and the rows inside it.
    QRect slider_rect() const;
    QRect map_rect() const;
    int strip_width() const { return std::max(1, width() - 2 * margin); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The first and the last time the pixel x of the widget shows.
    qint64 time_at(int x);
    qint64 last_time_at(int x);
    void paint_slider(QPainter &painter);
    void paint_map(QPainter &painter);

    PlaybackCtrl &ctrl_;
    bool dragging_thumb_ = false;
    std::optional<int> drag_from_; // x where a drag on the map began
    int drag_to_ = 0;
};

} // namespace vestra
