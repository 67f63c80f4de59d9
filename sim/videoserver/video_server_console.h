#pragma once

#include <QString>

#include "sim/videoserver/video_server_simulator.h"

namespace vestra {

// Line commands that drive the simulator; execute() returns the answer to print.
class VideoServerConsole
{
public:
    static const QString help;

    explicit VideoServerConsole(VideoServerSimulator &simulator)
        : simulator_(simulator)
    {}
    // Options for servers added later: the same keys as the add command.
    QString set_defaults(const QStringList &options);
    QString execute(const QString &line);
    bool quit_requested() const { return quit_; }

private:
    QString apply_options(const QStringList &options, VideoServerOptions &target) const;
    QString add(const QStringList &words);
    QString describe(const VideoServer &server) const;

    VideoServerSimulator &simulator_;
    VideoServerOptions defaults_;
    bool quit_ = false;
};

} // namespace vestra
