#pragma once

#include "ipsetter/engine/setup_worker.h"
#include "ipsetter/engine/system_network.h"

#include <QThread>

namespace vestra {

// Passes each call of the worker to a host living on another thread and
// waits for it there, so dialogs answer and messages keep their order.
class QueuedSetupHost : public SetupHost
{
public:
    QueuedSetupHost(QObject *context, SetupHost &target);

    std::optional<WlanSettings> ask_wireless() override;
    std::optional<FtpLogin> ask_server_settings(const FtpLogin &tried) override;
    void show_status(const QString &text) override;
    void set_status_text(const QString &text) override;
    void set_progress(int percent) override;
    void close_status() override;
    void end_wait_cursor() override;
    void message(const QString &text, const QString &caption) override;
    void mark_row(const QString &mac_text, const QString &address) override;

    // The host is going away: calls return at once with no answer.
    void detach() { detached_ = true; }

private:
    template <typename Call> void on_host_thread(Call call);

    QObject *context_;
    SetupHost &target_;
    std::atomic<bool> detached_{false};
};

// One set-up on its own thread, with this machine's network.
class SetupThread : public QThread
{
    Q_OBJECT
public:
    // host lives on the thread of context (the window or the tool's loop).
    SetupThread(SetupRequest request, QObject *context, SetupHost &host);
    ~SetupThread() override; // asks the set-up to give up and waits for it

    bool succeeded() const { return succeeded_; }

protected:
    void run() override;

private:
    QueuedSetupHost host_;
    SystemNetwork network_;
    SetupWorker worker_;
    bool succeeded_ = false;
};

} // namespace vestra
