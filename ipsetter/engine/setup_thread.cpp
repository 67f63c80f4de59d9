/*
 * Runs one set-up on its own thread while its dialogs and messages run on the thread of the
 * context object. Each host call blocks the worker until the other thread has carried it out, so
 * that thread must keep serving events, also while a SetupThread is being destroyed.
 */
#include "ipsetter/engine/setup_thread.h"

#include <QCoreApplication>

namespace vestra {

QueuedSetupHost::QueuedSetupHost(QObject *context, SetupHost &target)
    : context_(context)
    , target_(target)
{}

template <typename Call> void QueuedSetupHost::on_host_thread(Call call)
{
    // Checked here and again inside the posted call, because detach may come while the call waits
    // in the other thread's queue.
    if (detached_)
        return;
    // Blocking keeps the caller's locals alive while the lambda uses them by reference. Calling
    // this from the context's own thread would deadlock.
    QMetaObject::invokeMethod(
        context_,
        [this, &call] {
            if (!detached_)
                call();
        },
        Qt::BlockingQueuedConnection);
}

std::optional<WlanSettings> QueuedSetupHost::ask_wireless()
{
    // Stays empty when the host is detached, which the worker takes as a skipped dialog.
    std::optional<WlanSettings> answer;
    on_host_thread([&] { answer = target_.ask_wireless(); });
    return answer;
}

std::optional<FtpLogin> QueuedSetupHost::ask_server_settings(const FtpLogin &tried)
{
    std::optional<FtpLogin> answer;
    on_host_thread([&] { answer = target_.ask_server_settings(tried); });
    return answer;
}

void QueuedSetupHost::show_status(const QString &text)
{
    on_host_thread([&] { target_.show_status(text); });
}

void QueuedSetupHost::set_status_text(const QString &text)
{
    on_host_thread([&] { target_.set_status_text(text); });
}

void QueuedSetupHost::set_progress(int percent)
{
    on_host_thread([&] { target_.set_progress(percent); });
}

void QueuedSetupHost::close_status()
{
    on_host_thread([&] { target_.close_status(); });
}

void QueuedSetupHost::end_wait_cursor()
{
    on_host_thread([&] { target_.end_wait_cursor(); });
}

void QueuedSetupHost::message(const QString &text, const QString &caption)
{
    on_host_thread([&] { target_.message(text, caption); });
}

void QueuedSetupHost::mark_row(const QString &mac_text, const QString &address)
{
    on_host_thread([&] { target_.mark_row(mac_text, address); });
}

SetupThread::SetupThread(SetupRequest request, QObject *context, SetupHost &host)
    : host_(context, host)
    , worker_(std::move(request), host_, network_)
{}

SetupThread::~SetupThread()
{
    // The worker may be waiting for the host's thread, which is this one:
    // serve those calls (they now do nothing) until the worker is done.
    host_.detach();
    worker_.request_stop();
    while (!wait(20))
        QCoreApplication::processEvents();
}

void SetupThread::run()
{
    // A plain bool, so read succeeded() only after the thread has finished.
    succeeded_ = worker_.run();
}

} // namespace vestra
