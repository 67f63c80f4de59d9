#include "station/child_window.h"

#include <QApplication>
#include <QCloseEvent>

namespace vestra {

ChildWindow::ChildWindow(QWidget *content, CloseBox close_box, QWidget *parent)
    : QMdiSubWindow(parent)
    , user_closable_(close_box == CloseBox::shown)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(content);
    hide_close_box();
}

void ChildWindow::hide_close_box()
{
    if (!user_closable_) {
        setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | Qt::WindowMinimizeButtonHint);
    }
}

bool ChildWindow::event(QEvent *event)
{
    const bool handled = QMdiSubWindow::event(event);
    // The title bar's buttons are settled only once the window is in its area.
    if (event->type() == QEvent::ParentChange && !settling_flags_) {
        settling_flags_ = true; // setting the flags changes the parent again
        hide_close_box();
        settling_flags_ = false;
    }
    return handled;
}

void ChildWindow::unload()
{
    unloading_ = true;
    close();
}

bool ChildWindow::busy() const
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->isModal())
            continue;
        for (const QWidget *owner = window->parentWidget(); owner; owner = owner->parentWidget()) {
            if (owner == this)
                return true;
        }
    }
    return false;
}

void ChildWindow::closeEvent(QCloseEvent *event)
{
    if (!user_closable_ && !unloading_) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    // Refused by its content: it stays, and a later unload may try again.
    if (!event->isAccepted())
        unloading_ = false;
}

} // namespace vestra
