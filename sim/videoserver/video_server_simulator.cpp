/*
 * Owns the servers and passes ticks, starts and exchange lines through; a server's number is its
 * place in servers_ plus one, which holds because entries are only appended.
 */
#include "sim/videoserver/video_server_simulator.h"

namespace vestra {

VideoServerSimulator::~VideoServerSimulator() = default;

VideoServer *VideoServerSimulator::add_server(const VideoServerOptions &options, QString *error)
{
    // A server that cannot listen is destroyed on return without being stored, so its number goes
    // to the next one added.
    auto server = std::make_unique<VideoServer>(count() + 1, options);
    if (!server->listen()) {
        if (error)
            *error = server->error();
        return nullptr;
    }
    connect(server.get(), &VideoServer::exchange, this, &VideoServerSimulator::exchange);
    servers_.push_back(std::move(server));
    return servers_.back().get();
}

VideoServer *VideoServerSimulator::server(int id) const
{
    return id >= 1 && id <= count() ? servers_[std::size_t(id - 1)].get() : nullptr;
}

void VideoServerSimulator::tick()
{
    for (const auto &server : servers_)
        server->tick();
}

void VideoServerSimulator::start()
{
    for (const auto &server : servers_)
        server->start();
}

} // namespace vestra
