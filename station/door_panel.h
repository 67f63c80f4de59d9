#pragma once

#include "doorparams/door_parameters.h"
#include "station/link/controller_report.h"
#include "station/panel_colour.h"
#include "station/panel_placement.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

namespace vestra {

class CardRegistry;
class ControllerLink;
class DoorCapture;
class LiveVideoCtrl;
class DoorLogic;
class DoorVideo;
class LinkController;
class StationState;

// A lamp of the door panel: its caption and colour.
struct LampState
{
    QString caption;
    QColor colour;

    friend bool operator==(const LampState &, const LampState &) = default;
};

// The door panel's state, free of widgets: its parameters, caption, lamps,
// message line and controller link, and what it writes into the station's
// per-door tables.
class DoorPanel : public QObject
{
    Q_OBJECT

public:
    static const QString kBadParameterFile;
    static const QString kLogNotWritten;

    // What a notice is about: the form keeps one box per cause.
    enum class Notice { missing_log_folder, log_not_written, card_file_not_saved };
    Q_ENUM(Notice)

    DoorPanel(StationState &state, CardRegistry &cards, QObject *parent = nullptr);
    ~DoorPanel() override;

    // Reads the parameter file the main window named, takes the door index
    // it assigned and starts the link. False leaves the panel inert.
    bool load();

    bool loaded() const { return loaded_; }
    bool has_reader() const;
    int door_index() const { return door_index_; }
    const DoorParameters &parameters() const { return params_; }
    // Null until a successful load.
    ControllerLink *link() const { return link_; }
    // The door's decisions; null until a successful load.
    DoorLogic *logic() const { return logic_; }
    PanelPlacement &placement() { return placement_; }
    // The door's video for captures, talk and the digital output; may be
    // given before or after load, null for none.
    void set_video(DoorVideo *video);
    // The door's captures and its live-video control, when the station
    // runs live video (StationState::live_video); null otherwise.
    DoorCapture *capture() const { return capture_.get(); }
    LiveVideoCtrl *vita() const { return vita_.get(); }
    QString caption() const { return caption_; }
    QString message() const { return message_; }
    const LampState &link_lamp() const { return link_lamp_; }
    const LampState &door_lamp() const { return door_lamp_; }
    const LampState &bell_lamp() const { return bell_lamp_; }
    // Caption of the special function button when the door has a card
    // reader and a special function.
    std::optional<QString> special_function() const { return special_function_; }
    // The release button acts only while the controller is connected; the
    // special function button is enabled from the load on and then follows
    // the connection.
    bool release_enabled() const { return connected_; }
    bool special_enabled() const { return special_enabled_; }

    // Replaces the message line with the current time and text.
    void show_message(const QString &text);

    // Pos_Mark: the tile position (twips) the panel returns to after a pop-up.
    void pos_mark(const QPoint &twips) { placement_.Pos_Mark(twips); }
    QPoint home_position() const { return placement_.home(); }

    // FormOnFocus: the panel is the active window. Losing the focus puts a
    // popped-up or talking panel back on its tile.
    bool FormOnFocus() const { return focus_; }
    void set_active(bool active);

signals:
    void beep();
    void caption_changed(const QString &caption);
    void message_changed(const QString &message);
    void lamps_changed();
    // The panel became the active window or stopped being it.
    void active_changed(bool active);
    void buttons_changed();
    void indicators_changed();
    void sound(const QString &file_name);
    // A notice for a box that must not hold the door up: the link and the
    // door's logic go on while it is shown.
    void notice(vestra::DoorPanel::Notice cause, const QString &text);

private:
    void start_link();
    void start_logic();
    void start_video();
    void set_doorbell(bool high);
    // Shows a whole message line and feeds it to the message service.
    void set_message_line(const QString &line);
    void set_link_online(bool online);
    void set_door_contact(DoorContact contact);
    void set_door_state(int door_state);
    void set_connected(bool connected);

    StationState &state_;
    CardRegistry &cards_;
    DoorParameters params_;
    ControllerLink *link_ = nullptr;
    std::unique_ptr<LinkController> controller_;
    DoorLogic *logic_ = nullptr;
    DoorVideo *video_ = nullptr;
    std::unique_ptr<LiveVideoCtrl> vita_;
    std::unique_ptr<LiveVideoCtrl> vita2_;
    std::unique_ptr<DoorCapture> capture_;
    PanelPlacement placement_;
    bool focus_ = false;
    bool loaded_ = false;
    bool connected_ = false;
    bool special_enabled_ = false;
    int door_index_ = 0;
    QString caption_;
    QString message_;
    LampState link_lamp_{QStringLiteral("Off-Line"), panel_colour::red};
    LampState door_lamp_{QStringLiteral("OPEN"), panel_colour::yellow};
    LampState bell_lamp_{QStringLiteral("OFF"), panel_colour::red};
    std::optional<QString> special_function_;
};

// The door's connection data for the message service: location, video
// address, port, channel, user, password and reader station, joined by ",".
QString door_info_text(const DoorParameters &params);

} // namespace vestra
