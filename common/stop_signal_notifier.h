#pragma once

#include <QObject>

class QSocketNotifier;

namespace vestra {

// Turns the system's request to stop (SIGTERM from a service manager or a
// shutdown, SIGINT from a terminal) into a Qt signal, so the program can close
// its doors and file its recordings instead of dying mid-write. While one
// exists those signals no longer end the program by themselves; only one may
// exist at a time.
class StopSignalNotifier : public QObject
{
    Q_OBJECT

public:
    explicit StopSignalNotifier(QObject *parent = nullptr);
    ~StopSignalNotifier() override;

    // False when the signals could not be taken over; they then end the
    // program as they always do.
    bool listening() const { return listening_; }

signals:
    void stop_requested();

private:
    bool listening_ = false;
    int read_end_ = -1; // of the socket pair the handler writes to (POSIX)
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace vestra
