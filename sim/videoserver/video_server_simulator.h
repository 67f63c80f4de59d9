#pragma once

#include <QObject>

#include "sim/videoserver/video_server.h"

#include <memory>
#include <vector>

namespace vestra {

// Many simulated video servers in one process, each on its own port.
class VideoServerSimulator : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~VideoServerSimulator() override;

    // The new server, listening; nothing (and error set) when it cannot listen.
    VideoServer *add_server(const VideoServerOptions &options, QString *error = nullptr);
    // Servers are numbered from 1 in the order they were added.
    VideoServer *server(int id) const;
    int count() const { return int(servers_.size()); }

    // One picture on every server, as their timers would.
    void tick();
    // Each server's frame timer at its own rate.
    void start();

signals:
    void exchange(const QString &line);

private:
    std::vector<std::unique_ptr<VideoServer>> servers_;
};

} // namespace vestra
