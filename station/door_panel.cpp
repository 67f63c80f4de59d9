/*
 * Ties one door together: load reads its parameters, then builds the controller link, the
 * decisions that act on its reports and, when the station runs live video, the captures. What the
 * link reports sets the lamps, the buttons and this door's entries in the station's tables, and
 * reaches the door logic through the link's sink. Messages of the link, the logic and the captures
 * all end in set_message_line. The build order matters, as the logic needs the link and the
 * captures need the logic.
 */
#include "station/door_panel.h"

#include "common/clock.h"
#include "doorparams/para_file.h"
#include "eventlog/event_log.h"
#include "media/live/live_video_ctrl.h"
#include "station/cards/card_registry.h"
#include "station/door_capture.h"
#include "station/door_controller.h"
#include "station/door_logic.h"
#include "station/link/controller_link.h"
#include "station/station_state.h"

namespace vestra {

const QString DoorPanel::kBadParameterFile = QStringLiteral(" 不正確參數檔");
const QString DoorPanel::kLogNotWritten = QStringLiteral("紀錄檔無法寫入，無法紀錄");

QString door_info_text(const DoorParameters &params)
{
    return QStringList{params.location(),      params.video_ip(),   params.video_port(),
                       params.video_channel(), params.video_user(), params.video_password(),
                       params.reader_station()}
        .join(u',');
}

DoorPanel::DoorPanel(StationState &state, CardRegistry &cards, QObject *parent)
    : QObject(parent)
    , state_(state)
    , cards_(cards)
    , placement_(state)
{
    connect(&placement_, &PanelPlacement::sound, this, &DoorPanel::sound);
    // The station can start closing before load has run or after it failed, when there is no link
    // to tell.
    connect(&state_, &StationState::closing_started, this, [this] {
        if (link_)
            link_->set_closing();
    });
}

DoorPanel::~DoorPanel()
{
    // The link calls into the logic and the logic into the controller
    // adapter; they go in that order, before the adapter member.
    delete link_;
    delete logic_;
}

bool DoorPanel::load()
{
    // The index is taken before the file is read, so that a failing panel's
    // message lands in its own table entry and not in door 0's.
    door_index_ = state_.last_door;
    // No link yet, whether or not the file reads: a panel that fails to load
    // must not report a closed door.
    state_.door_state[door_index_] = StationState::kNoLink;
    if (!para_read(state_.current_parameter_file, params_)) {
        emit beep();
        show_message(kBadParameterFile);
        return false;
    }
    loaded_ = true;
    state_.door_info[door_index_] = door_info_text(params_);

    caption_ = params_.location() + QStringLiteral("  IP:") + params_.video_ip();
    emit caption_changed(caption_);

    // A reader station of "0", "256" or plain text gives station number 0, so such a door gets no
    // special function button even with output mode 2. This is settled before start_link: with an
    // unusable port the link reports the lost connection before start returns, and set_connected
    // then disables the button.
    if (station_number(params_.reader_station()) != 0 && params_.output_mode() == 2) {
        special_function_ = params_.special_name();
        special_enabled_ = true;
        emit buttons_changed();
    }
    start_link();
    start_logic();
    if (state_.live_video)
        start_video();
    return true;
}

// Runs after start_logic, as the motion signal needs logic_. The capture object is given
// references to both controls; they are members declared before it and so are destroyed after it.
void DoorPanel::start_video()
{
    vita_ = std::make_unique<LiveVideoCtrl>();
    vita2_ = std::make_unique<LiveVideoCtrl>();
    capture_ = std::make_unique<DoorCapture>(params_, *vita_, *vita2_);
    set_video(capture_.get());
    connect(capture_.get(), &DoorCapture::message, this, &DoorPanel::show_message);
    connect(capture_.get(), &DoorCapture::sound, this, &DoorPanel::sound);
    connect(capture_.get(), &DoorCapture::pop_up, &placement_, &PanelPlacement::Action);
    connect(capture_.get(), &DoorCapture::doorbell, this, &DoorPanel::set_doorbell);
    connect(capture_.get(), &DoorCapture::motion_detected, logic_, &DoorLogic::video_motion);
    // Called after the connects, so that a signal raised during set_up already reaches the panel.
    capture_->set_up();
    if (!focus_)
        capture_->deactivate();
}

void DoorPanel::set_doorbell(bool high)
{
    bell_lamp_ = high ? LampState{QStringLiteral("ON"), panel_colour::green}
                      : LampState{QStringLiteral("OFF"), panel_colour::red};
    // A low bell changes the lamp only; the station's flag keeps its value.
    if (high)
        state_.bell_flag[door_index_] = 1;
    emit lamps_changed();
}

void DoorPanel::start_logic()
{
    controller_ = std::make_unique<LinkController>(*link_);
    logic_ = new DoorLogic(params_, door_index_, state_, cards_, *controller_, this);
    logic_->set_video(video_);
    connect(logic_, &DoorLogic::message, this, &DoorPanel::show_message);
    connect(logic_, &DoorLogic::indicators_changed, this, &DoorPanel::indicators_changed);
    connect(logic_, &DoorLogic::sound, this, &DoorPanel::sound);
    connect(logic_, &DoorLogic::pop_up, &placement_, &PanelPlacement::Action);
    connect(logic_, &DoorLogic::log_folder_missing, this,
            [this] { emit notice(Notice::missing_log_folder, kMissingLogFolder); });
    connect(logic_, &DoorLogic::log_write_failed, this,
            [this] { emit notice(Notice::log_not_written, kLogNotWritten); });
    connect(logic_, &DoorLogic::card_file_not_saved, this, [this](const QString &reason) {
        emit notice(Notice::card_file_not_saved, CardRegistry::kSaveFailed + reason);
    });
    // Comes last, so that the first report the logic handles finds its signals connected.
    link_->set_sink(logic_);
}

void DoorPanel::set_video(DoorVideo *video)
{
    // Kept for start_logic, which hands it over when the video was given before load.
    video_ = video;
    placement_.set_video(video);
    if (logic_)
        logic_->set_video(video);
}

void DoorPanel::set_active(bool active)
{
    if (state_.closing())
        return;
    // Kept even without captures, as start_video reads it to decide whether they begin
    // deactivated. Once the station is closing, the focus no longer changes.
    focus_ = active;
    if (capture_) {
        if (active)
            capture_->activate();
        else
            capture_->deactivate();
    }
    if (!active)
        placement_.restore();
    emit active_changed(active);
}

void DoorPanel::start_link()
{
    link_ = new ControllerLink(LinkSettings::from(params_), this);
    // All connects come before start, which can emit at once: a door without a reader gets its
    // message, and a bad port its lost connection, inside that call.
    connect(link_, &ControllerLink::message, this, &DoorPanel::set_message_line);
    connect(link_, &ControllerLink::online_changed, this, &DoorPanel::set_link_online);
    connect(link_, &ControllerLink::door_contact_changed, this, &DoorPanel::set_door_contact);
    connect(link_, &ControllerLink::door_state_changed, this, &DoorPanel::set_door_state);
    connect(link_, &ControllerLink::connection_changed, this, &DoorPanel::set_connected);
    // closing_started may have been sent before this link existed, so the closing state is passed
    // on here.
    if (state_.closing())
        link_->set_closing();
    link_->start();
}

bool DoorPanel::has_reader() const
{
    return link_ && link_->uses_reader();
}

void DoorPanel::show_message(const QString &text)
{
    // The time is joined without a separator: at 14:05:09 kBadParameterFile, which begins with a
    // space, becomes "14:05:09 不正確參數檔". Lines from the link bring their own time and go straight
    // to set_message_line.
    set_message_line(current_time().toString(QStringLiteral("HH:mm:ss")) + text);
}

void DoorPanel::set_message_line(const QString &line)
{
    message_ = line;
    emit message_changed(message_);
    state_.feed_message(door_index_, params_.location(), message_);
}

void DoorPanel::set_link_online(bool online)
{
    link_lamp_ = online ? LampState{QStringLiteral("On-Line"), panel_colour::green}
                        : LampState{QStringLiteral("Off-Line"), panel_colour::red};
    emit lamps_changed();
}

void DoorPanel::set_door_contact(DoorContact contact)
{
    const QColor colour = contact == DoorContact::open         ? panel_colour::green
                          : contact == DoorContact::not_closed ? panel_colour::yellow
                                                               : panel_colour::red;
    door_lamp_ = {door_caption(contact), colour};
    emit lamps_changed();
}

void DoorPanel::set_door_state(int door_state)
{
    state_.door_state[door_index_] = door_state;
}

void DoorPanel::set_connected(bool connected)
{
    connected_ = connected;
    // A door without a special function keeps this button disabled even when connected.
    special_enabled_ = connected && special_function_.has_value();
    emit buttons_changed();
}

} // namespace vestra
