#include "common/stop_signal_notifier.h"

#include <QMetaObject>

#include <windows.h>

namespace vestra {
namespace {

// The console's handler runs on a thread of its own; it hands the request to
// the notifier's thread.
StopSignalNotifier *instance = nullptr;

BOOL WINAPI on_console_event(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    QMetaObject::invokeMethod(instance, &StopSignalNotifier::stop_requested, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

StopSignalNotifier::StopSignalNotifier(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(!instance);
    instance = this;
    listening_ = SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
}

StopSignalNotifier::~StopSignalNotifier()
{
    if (listening_)
        SetConsoleCtrlHandler(on_console_event, FALSE);
    instance = nullptr;
}

} // namespace vestra
