#pragma once

#include "station/door_panel.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vestra {

class CardRegistry;
class Lamp;
class NoticeBoxes;
class StationState;

// The door panel form: one child window of the main window per door. It
// shows what its DoorPanel decides.
class Vestra : public QWidget
{
    Q_OBJECT

public:
    Vestra(StationState &state, CardRegistry &cards, QWidget *parent = nullptr);

    DoorPanel &panel() { return panel_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build_widgets();
    void show_lamps();
    void show_buttons();
    void show_indicators();
    void show_talk();
    void place_window(const QRect &twips);
    void follow_activation();
    // With live video: the control's picture as Vita, the still picture and
    // its time, the REC indicator.
    void show_video();
    void show_still();
    void show_rec();

    DoorPanel panel_;
    NoticeBoxes *notices_ = nullptr;
    Lamp *lamps_[3] = {};
    QLabel *lamp_captions_[3] = {};
    QLineEdit *message_line_ = nullptr;
    QPushButton *release_button_ = nullptr;
    QPushButton *special_button_ = nullptr;
    QLabel *alarm_ = nullptr;
    QLabel *motion_ = nullptr;
    QLabel *mic_ = nullptr;
    QLabel *rec_ = nullptr;
    QLabel *still_ = nullptr;
    QLabel *still_stamp_ = nullptr;
    QWidget *video_ = nullptr;
    bool follows_activation_ = false;
};

} // namespace vestra
