#pragma once

#include "station/door_panel.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vestra {

class Lamp;
class StationState;

// The door panel form: one child window of the main window per door. It
// shows what its DoorPanel decides.
class Vestra : public QWidget
{
    Q_OBJECT

public:
    explicit Vestra(StationState &state, QWidget *parent = nullptr);

    DoorPanel &panel() { return panel_; }

private:
    void build_widgets();
    void show_lamps();
    void show_buttons();

    DoorPanel panel_;
    Lamp *lamps_[3] = {};
    QLabel *lamp_captions_[3] = {};
    QLineEdit *message_line_ = nullptr;
    QPushButton *release_button_ = nullptr;
    QPushButton *special_button_ = nullptr;
};

} // namespace vestra
