/*
 * Closes child windows one per timer step, then ends the program or opens the door list editor.
 * Both entry points close at most one child, start the timer and return. Each tick enters again
 * through the path that state_ selects, until no child is left.
 */
#include "station/close_sequencer.h"

#include "station/station_state.h"

namespace vestra {

const QString CloseSequencer::kMainCaption = QStringLiteral("Vestra-Server");

CloseSequencer::CloseSequencer(ChildWindowHost &host, StationState &state, QObject *parent)
    : QObject(parent)
    , host_(host)
    , state_(state)
{
    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, &CloseSequencer::on_timer);
}

void CloseSequencer::reconfigure()
{
    if (host_.has_child()) {
        // No caption means that the children left are all busy. The timer starts anyway, so the
        // next tick tries again.
        if (host_.active_child_caption())
            host_.close_active_child();
        timer_.start();
        return;
    }
    host_.edit_door_list();
}

bool CloseSequencer::request_close()
{
    if (!host_.has_child())
        return true;
    // Set before the timer starts, since on_timer reads it to choose shutdown, even when a
    // reconfiguration was under way.
    state_.begin_closing();
    if (const std::optional<QString> caption = host_.active_child_caption()) {
        host_.set_caption(kMainCaption + QStringLiteral("   ") + *caption
                          + QStringLiteral(".關閉中."));
        host_.close_active_child();
    }
    timer_.start();
    return false;
}

void CloseSequencer::on_timer()
{
    timer_.stop();
    if (state_.closing())
        host_.close_main_window();
    else
        reconfigure();
}

} // namespace vestra
