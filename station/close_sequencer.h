#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace vestra {

class StationState;

// What the sequencer needs of the main window.
class ChildWindowHost
{
public:
    virtual ~ChildWindowHost() = default;
    // Some child is still open, busy or not.
    virtual bool has_child() const = 0;
    // Caption of the child that closes next; nothing while every child left
    // is busy (running a dialog of its own).
    virtual std::optional<QString> active_child_caption() const = 0;
    // Closes the child named by active_child_caption().
    virtual void close_active_child() = 0;
    virtual void set_caption(const QString &caption) = 0;
    // Asks the main window to close again; it comes back through request_close().
    virtual void close_main_window() = 0;
    // Shows the door list editor modally, then starts the doors again.
    virtual void edit_door_list() = 0;
};

// Closes the main window's children one at a time, 800 ms apart, so that each
// panel's unload, with its connection, finishes before the next one begins;
// a busy child is passed over until a later tick. Then it shows the door list editor
// (re-configuration) or lets the program end (shutdown).
class CloseSequencer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kStepMs = 800;
    static const QString kMainCaption;

    CloseSequencer(ChildWindowHost &host, StationState &state, QObject *parent = nullptr);

    // "伺服器設定".
    void reconfigure();
    // The user closes the main window: true when the close may go through.
    bool request_close();

    // The 800 ms timer's handler.
    void on_timer();
    bool timer_running() const { return timer_.isActive(); }
    int timer_interval_ms() const { return timer_.interval(); }

private:
    ChildWindowHost &host_;
    StationState &state_;
    QTimer timer_;
};

} // namespace vestra
