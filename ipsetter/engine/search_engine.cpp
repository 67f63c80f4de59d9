/*
 * Runs the device search on a worker thread that owns the UDP socket. Other threads pass commands
 * through a queue guarded by mutex_; the worker sends the search datagrams, reads at most one
 * reply per turn and emits those that carry the latest identifier. start blocks until the worker
 * reports the outcome of its bind through a promise.
 */
#include "ipsetter/engine/search_engine.h"

#include <QRandomGenerator>
#include <QThread>
#include <QUdpSocket>

namespace vestra {

namespace {

constexpr auto kCommandWait = std::chrono::milliseconds(20);
constexpr int kReplyWaitMs = 2000;
constexpr int kPauseMs = 100;

} // namespace

SearchEngine::SearchEngine(SearchEndpoints endpoints, QObject *parent)
    : QObject(parent)
    , endpoints_(std::move(endpoints))
{}

SearchEngine::~SearchEngine()
{
    if (worker_.joinable()) {
        {
            // Stop at once, whatever is queued.
            std::lock_guard lock(mutex_);
            commands_.push_front(kStop);
        }
        commands_ready_.notify_one();
        // The worker may be waiting for a reply, so the join can take about two seconds.
        worker_.join();
    }
}

bool SearchEngine::start(QString *error)
{
    std::promise<QString> bound;
    std::future<QString> outcome = bound.get_future();
    running_ = true;
    worker_ = std::thread(&SearchEngine::run, this, std::move(bound));
    const QString failure = outcome.get();
    if (!failure.isEmpty()) {
        // Joining here leaves worker_ not joinable, so the destructor has nothing left to stop.
        worker_.join();
        if (error)
            *error = failure;
        return false;
    }
    return true;
}

void SearchEngine::queue(Command command)
{
    {
        std::lock_guard lock(mutex_);
        // A command that finds the queue full is dropped silently; the destructor's stop does not
        // pass through this limit.
        if (commands_.size() >= kQueueLimit)
            return;
        commands_.push_back(command);
    }
    commands_ready_.notify_one();
}

bool SearchEngine::next_command(Command &command)
{
    std::unique_lock lock(mutex_);
    if (!commands_ready_.wait_for(lock, kCommandWait, [this] { return !commands_.empty(); }))
        return false;
    command = commands_.front();
    commands_.pop_front();
    return true;
}

void SearchEngine::run(std::promise<QString> bound)
{
    QUdpSocket socket;
    if (!socket.bind(endpoints_.bind_address, endpoints_.local_port)) {
        running_ = false;
        bound.set_value(socket.errorString());
        return;
    }
    // Set before the promise, so the port is known when start returns.
    bound_port_ = socket.localPort();
    bound.set_value({});

    quint32 search_id = 0;
    bool searching = false;
    while (running_) {
        Command command{};
        if (next_command(command)) {
            if (command == kStop) {
                running_ = false;
                break;
            }
            // Replacing the identifier makes late replies to an earlier search fail the comparison
            // below.
            search_id = QRandomGenerator::global()->generate();
            searching = true;
            const QByteArray request = encode_search_request(search_id);
            // A failed or short send ends the loop and clears searching, so replies are ignored
            // until the next search.
            for (int i = 0; i < kRequestsPerSearch && searching; ++i)
                searching = socket.writeDatagram(request, endpoints_.target, endpoints_.device_port)
                            == request.size();
        }
        // The second test picks up datagrams left over from earlier turns when the wait reports
        // nothing new.
        if (socket.waitForReadyRead(kReplyWaitMs) || socket.hasPendingDatagrams()) {
            // A datagram longer than any reply is no reply; it is read and dropped.
            const bool oversized = socket.pendingDatagramSize() > kSearchReplyMaxSize;
            QHostAddress sender;
            quint16 sender_port = 0;
            QByteArray datagram(kSearchReplyMaxSize, '\0');
            const qint64 size =
                socket.readDatagram(datagram.data(), datagram.size(), &sender, &sender_port);
            // A failed read returns -1 and becomes an empty datagram, which the parser refuses.
            datagram.truncate(std::max<qint64>(size, 0));
            const auto reply = oversized ? std::nullopt : parse_search_reply(datagram);
            if (searching && reply && reply->search_id == search_id_bytes(search_id)) {
                emit result(*reply);
                socket.writeDatagram(encode_search_acknowledgement(search_id), sender, sender_port);
            }
        }
        QThread::msleep(kPauseMs);
    }
}

} // namespace vestra
