#include "station/door_panel.h"

#include "common/clock.h"
#include "doorparams/para_file.h"
#include "station/station_state.h"

namespace vestra {

const QString DoorPanel::kBadParameterFile = QStringLiteral(" 不正確參數檔");
const QString DoorPanel::kNoReader = QStringLiteral("卡機停用");

QString door_info_text(const DoorParameters &params)
{
    return QStringList{params.location(),       params.video_ip(),   params.video_port(),
                       params.video_channel(),  params.video_user(), params.video_password(),
                       params.reader_station()}
        .join(u',');
}

DoorPanel::DoorPanel(StationState &state, QObject *parent)
    : QObject(parent)
    , state_(state)
{}

bool DoorPanel::load()
{
    // The index is taken before the file is read, so that a failing panel's
    // message lands in its own table entry and not in door 0's.
    door_index_ = state_.last_door;
    if (!para_read(state_.current_parameter_file, params_)) {
        emit beep();
        show_message(kBadParameterFile);
        return false;
    }
    loaded_ = true;
    state_.door_state[door_index_] = StationState::kNoLink;
    state_.door_info[door_index_] = door_info_text(params_);

    caption_ = params_.location() + QStringLiteral("  IP:") + params_.video_ip();
    emit caption_changed(caption_);

    if (!has_reader()) {
        show_message(kNoReader);
        return true;
    }
    if (params_.output_mode() == 2)
        special_function_ = params_.special_name();
    return true;
}

bool DoorPanel::has_reader() const
{
    const QString station = params_.reader_station();
    return loaded_ && !station.isEmpty() && station != u"0";
}

void DoorPanel::show_message(const QString &text)
{
    message_ = current_time().toString(QStringLiteral("HH:mm:ss")) + text;
    emit message_changed(message_);
    state_.feed_message(door_index_, params_.location(), message_);
}

void DoorPanel::set_link_online(bool online)
{
    link_lamp_ = online ? LampState{QStringLiteral("On-Line"), panel_colour::green}
                        : LampState{QStringLiteral("Off-Line"), panel_colour::red};
    if (!online)
        state_.door_state[door_index_] = StationState::kNoLink;
    emit lamps_changed();
}

void DoorPanel::set_door_state(int door_state)
{
    switch (door_state) {
    case StationState::kOpen:
        door_lamp_ = {QStringLiteral("OPEN"), panel_colour::green};
        break;
    case StationState::kNotClosed:
        door_lamp_ = {QStringLiteral("Not-CLOSE"), panel_colour::yellow};
        break;
    case StationState::kClosed:
        door_lamp_ = {QStringLiteral("CLOSE"), panel_colour::red};
        break;
    default:
        return;
    }
    state_.door_state[door_index_] = door_state;
    emit lamps_changed();
}

} // namespace vestra
