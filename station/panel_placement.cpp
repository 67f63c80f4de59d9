/*
 * Keeps the panel's position, size and talk mode as values in twips and announces changes by
 * signal; moving the real window is left to the receiver. Popping up and talking both go through
 * centre(), and restore() undoes either. Until Pos_Mark() has run, home_ is 0,0 and restore() goes
 * there.
 */
#include "station/panel_placement.h"

#include "station/door_video.h"
#include "station/panel_colour.h"
#include "station/station_state.h"

namespace vestra {

PanelPlacement::PanelPlacement(const StationState &state, QObject *parent)
    : QObject(parent)
    , state_(state)
{
    restore_timer_.setInterval(kRestoreTimerMs);
    connect(&restore_timer_, &QTimer::timeout, this, &PanelPlacement::restore);
}

void PanelPlacement::Pos_Mark(const QPoint &twips)
{
    home_ = twips;
    position_ = twips;
}

QString PanelPlacement::mic_caption() const
{
    return talking_ ? QStringLiteral("MIC ON") : QStringLiteral("MIC OFF");
}

QColor PanelPlacement::mic_colour() const
{
    return talking_ ? panel_colour::orange : panel_colour::idle;
}

namespace {

// The whole part of half the free room, rounded down also when the main
// window is smaller than the panel.
int half_room(int outer, int inner)
{
    // With outer 3207 and inner 3210, room is -3 and the result -2, where plain division would
    // give -1.
    const int room = outer - inner;
    return room >= 0 ? room / 2 : -((1 - room) / 2);
}

} // namespace

void PanelPlacement::centre()
{
    position_ = QPoint(half_room(state_.main_width, size_.width()),
                       half_room(state_.main_height, size_.height()));
    emit geometry_changed(geometry());
}

void PanelPlacement::Action()
{
    centre();
    restore_timer_.start();
    emit raise_requested();
}

void PanelPlacement::mic_clicked()
{
    emit sound(QStringLiteral("computer_beep3.wav"));
    if (talking_) {
        restore();
        return;
    }
    set_talk(true);
    // Set before centre(), which works from size_.
    size_ = kTalkSize;
    centre();
}

void PanelPlacement::restore()
{
    set_talk(false);
    size_ = kNormalSize;
    position_ = home_;
    // The timer repeats, so without this stop it would fire again every 10 seconds.
    restore_timer_.stop();
    emit geometry_changed(geometry());
}

void PanelPlacement::set_talk(bool on)
{
    talking_ = on;
    if (video_)
        video_->set_talk(on);
    emit talk_changed();
}

} // namespace vestra
