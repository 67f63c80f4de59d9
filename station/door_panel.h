#pragma once

#include "doorparams/door_parameters.h"
#include "station/link/controller_report.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>

#include <optional>

namespace vestra {

class ControllerLink;
class StationState;

// A lamp of the door panel: its caption and colour.
struct LampState
{
    QString caption;
    QColor colour;

    friend bool operator==(const LampState &, const LampState &) = default;
};

namespace panel_colour {
inline const QColor idle{0x80, 0x80, 0x80};
inline const QColor armed{0xC0, 0x40, 0x00};
inline const QColor red{0xFF, 0x00, 0x00};
inline const QColor green{0x00, 0xFF, 0x00};
inline const QColor yellow{0xFF, 0xFF, 0x00};
inline const QColor orange{0xFF, 0x80, 0x00};
} // namespace panel_colour

// The door panel's state, free of widgets: its parameters, caption, lamps,
// message line and controller link, and what it writes into the station's
// per-door tables.
class DoorPanel : public QObject
{
    Q_OBJECT

public:
    static const QString kBadParameterFile;

    explicit DoorPanel(StationState &state, QObject *parent = nullptr);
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
    QString caption() const { return caption_; }
    QString message() const { return message_; }
    const LampState &link_lamp() const { return link_lamp_; }
    const LampState &door_lamp() const { return door_lamp_; }
    const LampState &bell_lamp() const { return bell_lamp_; }
    // Caption of the special function button when the door has one.
    std::optional<QString> special_function() const { return special_function_; }
    // The buttons act only while the controller is connected.
    bool release_enabled() const { return connected_; }
    bool special_enabled() const { return connected_ && special_function_.has_value(); }

    // Replaces the message line with the current time and text.
    void show_message(const QString &text);

    // Pos_Mark: the tile position (twips) the panel returns to after a pop-up.
    void pos_mark(const QPoint &twips) { home_ = twips; }
    QPoint home_position() const { return home_; }

signals:
    void beep();
    void caption_changed(const QString &caption);
    void message_changed(const QString &message);
    void lamps_changed();
    void buttons_changed();

private:
    void start_link();
    // Shows a whole message line and feeds it to the message service.
    void set_message_line(const QString &line);
    void set_link_online(bool online);
    void set_door_contact(DoorContact contact);
    void set_door_state(int door_state);
    void set_connected(bool connected);

    StationState &state_;
    DoorParameters params_;
    ControllerLink *link_ = nullptr;
    bool loaded_ = false;
    bool connected_ = false;
    int door_index_ = 0;
    QString caption_;
    QString message_;
    LampState link_lamp_{QStringLiteral("Off-Line"), panel_colour::red};
    LampState door_lamp_{QStringLiteral("OPEN"), panel_colour::yellow};
    LampState bell_lamp_{QStringLiteral("OFF"), panel_colour::red};
    std::optional<QString> special_function_;
    QPoint home_;
};

// The door's connection data for the message service: location, video
// address, port, channel, user, password and reader station, joined by ",".
QString door_info_text(const DoorParameters &params);

} // namespace vestra
