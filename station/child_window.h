#pragma once

#include <QMdiSubWindow>

namespace vestra {

// A child window of the main window. Door panels and the message window
// keep per-door tables and the message service alive, so they have no close
// box and ignore close requests from the system: only the main window
// unloads them. Closing deletes the window later, never in the middle of one
// of its own handlers.
class ChildWindow : public QMdiSubWindow
{
    Q_OBJECT

public:
    enum class CloseBox { shown, none };

    ChildWindow(QWidget *content, CloseBox close_box, QWidget *parent = nullptr);

    // Closes the window for the main window, whatever its close box says.
    void unload();
    bool unloading() const { return unloading_; }
    // A dialog of this window is open; unloading it now would pull the
    // window out from under that dialog.
    bool busy() const;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void hide_close_box();

    bool user_closable_;
    bool unloading_ = false;
    bool settling_flags_ = false;
};

} // namespace vestra
