#pragma once

#include "ipsetter/codec/search_protocol.h"

#include <QHostAddress>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace vestra {

// Where the engine listens and whom it asks; tests use loopback.
struct SearchEndpoints
{
    QHostAddress bind_address = QHostAddress::AnyIPv4;
    quint16 local_port = kSearchReplyPort;
    QHostAddress target = QHostAddress::Broadcast;
    quint16 device_port = kSearchDevicePort;
};

// The active search: a worker thread that broadcasts search requests on
// command and hands each reply carrying the current search id to the owner
// (through a queued signal), acknowledging it to its sender.
class SearchEngine : public QObject
{
    Q_OBJECT
public:
    enum Command { kSearch = 1, kStop = 2 };
    static constexpr std::size_t kQueueLimit = 10;
    static constexpr int kRequestsPerSearch = 3;

    explicit SearchEngine(SearchEndpoints endpoints = {}, QObject *parent = nullptr);
    ~SearchEngine() override; // stops the worker and waits for it

    // Binds the socket and starts the worker; false with the reason when the
    // port cannot be bound.
    bool start(QString *error = nullptr);
    // A full queue drops the command.
    void queue(Command command);
    quint16 local_port() const { return bound_port_; }

signals:
    void result(const vestra::SearchReply &reply);

private:
    void run(std::promise<QString> bound);
    bool next_command(Command &command);

    SearchEndpoints endpoints_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable commands_ready_;
    std::deque<Command> commands_;
    std::atomic<bool> running_{false};
    quint16 bound_port_ = 0;
};

} // namespace vestra
