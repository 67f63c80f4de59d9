#pragma once

#include "station/cards/card_registry.h"
#include "station/close_sequencer.h"
#include "station/message/message_service.h"
#include "station/station_state.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

class QMdiArea;

namespace vestra {

class ChildWindow;

// The station's main window: the door panels and the message window as
// child windows, the menu, re-configuration and the orderly shutdown.
class MainForm : public QMainWindow, private ChildWindowHost
{
    Q_OBJECT

public:
    explicit MainForm(QWidget *parent = nullptr);
    ~MainForm() override;

    // Opens the doors of the door list and the message window, then loads
    // the card registry.
    void start();

    StationState &state() { return state_; }
    CardRegistry &cards() { return cards_; }
    CloseSequencer &sequencer() { return sequencer_; }
    QList<QMdiSubWindow *> panel_windows() const;
    QMdiSubWindow *message_window() const { return message_window_; }
    QMdiArea *mdi_area() const { return mdi_; }

    // Start_Door: one panel per door list entry, at most 16.
    void start_doors();
    // The message service's port, taken when its window is next created.
    void set_message_port(quint16 port) { message_port_ = port; }
    void show_message_window();
    void show_card_window();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build_menu();
    void start_program(const QString &program);
    void place_message_window();
    void tile_panels();

    bool has_child() const override;
    std::optional<QString> active_child_caption() const override;
    void close_active_child() override;
    void set_caption(const QString &caption) override;
    void close_main_window() override;
    void edit_door_list() override;

    // The child that closes next: the active one, else the last opened,
    // passing over busy ones.
    ChildWindow *next_child() const;

    StationState state_;
    CardRegistry cards_;
    CloseSequencer sequencer_;
    QMdiArea *mdi_ = nullptr;
    QList<QPointer<ChildWindow>> panels_;
    QPointer<QMdiSubWindow> message_window_;
    QPointer<QMdiSubWindow> card_window_;
    quint16 message_port_ = MessageService::kDefaultPort;
};

} // namespace vestra
