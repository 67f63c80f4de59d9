// Remote message service under load: 99 logged-in clients each send 10
// card and door queries a second to a station whose 16 doors poll simulated
// controllers. Prints the answer time (p50, p99) and the worst lateness of
// the doors' one-second poll timers, against the same station with no
// clients, and against a bare server that answers the same clients with a
// fixed reply, in the same run. Figures only; never a pass/fail test.
// Usage: message_service_bench [SECONDS]   (default 60 for each of the three runs)
#include "bench/latency_stats.h"
#include "sim/cardreader/card_reader_simulator.h"
#include "sim/msgclient/message_client.h"
#include "station/cards/card_registry.h"
#include "station/link/controller_link.h"
#include "station/message/message_buffer.h"
#include "station/message/message_service.h"
#include "station/station_state.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDoors = 16;
constexpr int kClients = 99;
constexpr int kQueryIntervalMs = 100;

double millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

QString card_number(int i)
{
    return QStringLiteral("%1").arg(100000 + i, 10, 10, QLatin1Char('0'));
}

QString holder(int i)
{
    return QStringLiteral("holder%1").arg(i);
}

// The remote clients, on a thread of their own as they would be on machines
// of their own, so the station's thread carries the station alone. Each
// client queries on its own phase of the period, as independent users do,
// and cycles through the four queries: a door's state, its alarm flag, a
// card slot, and the holder search from slot 0.
class Fleet : public QObject
{
public:
    Fleet(quint16 port, int clients)
        : port_(port)
        , count_(clients)
    {}

    void start()
    {
        for (int i = 0; i < count_; ++i) {
            auto client = std::make_unique<vestra::MessageClient>();
            auto timer = std::make_unique<QTimer>();
            timer->setTimerType(Qt::PreciseTimer);
            timer->setInterval(kQueryIntervalMs);
            auto queue = std::make_unique<std::deque<Clock::time_point>>();
            vestra::MessageClient *c = client.get();
            std::deque<Clock::time_point> *sent = queue.get();
            QObject::connect(timer.get(), &QTimer::timeout, c, [c, sent, i, n = 0]() mutable {
                sent->push_back(Clock::now());
                const int sub_code = n++ % 4;
                if (sub_code < 2)
                    c->query(sub_code, i % kDoors);
                else
                    c->query(sub_code, sub_code == 2 ? i : 0, holder(i));
            });
            // Queries start once the login is answered: earlier ones get no answer.
            QTimer *queries = timer.get();
            const int phase_ms = i * kQueryIntervalMs / count_;
            QObject::connect(c, &vestra::MessageClient::message_received, c,
                             [this, queries, sent, phase_ms](const vestra::RemoteMessage &message) {
                                 if (message.type == vestra::message_type::login)
                                     QTimer::singleShot(phase_ms, queries,
                                                        qOverload<>(&QTimer::start));
                                 if (message.type != vestra::message_type::query || sent->empty())
                                     return;
                                 answers_ms.push_back(millis(Clock::now() - sent->front()));
                                 sent->pop_front();
                             });
            c->connect_to(QStringLiteral("127.0.0.1"), port_);
            c->login(card_number(i), QStringLiteral("pw"), QStringLiteral("bench"));
            clients_.push_back(std::move(client));
            timers_.push_back(std::move(timer));
            queues_.push_back(std::move(queue));
        }
    }

    // In the fleet's thread, where its sockets and timers live.
    void stop()
    {
        timers_.clear();
        clients_.clear();
    }

    std::vector<double> answers_ms;

private:
    quint16 port_;
    int count_;
    std::vector<std::unique_ptr<vestra::MessageClient>> clients_;
    std::vector<std::unique_ptr<QTimer>> timers_;
    std::vector<std::unique_ptr<std::deque<Clock::time_point>>> queues_;
};

// The reference: a bare server on the station's thread that answers each
// whole message at once with a fixed reply of its type, without logins,
// tables or text conversion. Its answer times are what the machine, its
// loopback and the event loop cost; the service's are set against them.
class EchoStation : public QObject
{
public:
    EchoStation()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                auto buffer = std::make_shared<vestra::MessageBuffer>();
                QObject::connect(socket, &QTcpSocket::readyRead, this, [socket, buffer] {
                    QList<QByteArray> messages;
                    buffer->feed(socket->readAll(), messages);
                    for (const QByteArray &message : std::as_const(messages))
                        socket->write(message.size() > 3 && message[3] == '\x01' ? kLoginReply
                                                                                 : kQueryReply);
                    socket->flush();
                });
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }

private:
    static inline const QByteArray kLoginReply{"@\r\n\x01\r\n3\r\n\r\n%"};
    static inline const QByteArray kQueryReply{"@\r\n\x06\r\n0\r\n0\r\n0\r\n%"};
    QTcpServer server_;
};

enum class Station { service, echo };

struct Figures
{
    std::vector<double> answers_ms;
    double worst_poll_late_ms = 0;
};

Figures run(int seconds, int clients, Station kind = Station::service)
{
    QTemporaryDir dir;
    vestra::StationState state;
    state.resize_doors(kDoors);
    state.last_door = kDoors - 1;
    vestra::CardRegistry cards(dir.filePath(QStringLiteral("Card_Data.txt")));
    for (int i = 0; i < kClients; ++i)
        cards.append({card_number(i), holder(i), QStringLiteral("3"), {}, QStringLiteral("pw")});
    vestra::MessageService service(state, cards);
    service.start(0, QHostAddress::LocalHost);

    vestra::CardReaderSimulator sim;
    sim.set_trace(false);
    std::vector<std::unique_ptr<vestra::ControllerLink>> links;
    std::vector<std::unique_ptr<QTimer>> polls;
    Figures figures;
    for (int door = 0; door < kDoors; ++door) {
        const quint16 port = sim.add_controller(0, static_cast<std::uint8_t>(door + 1), {});
        state.door_info[door] = QStringLiteral("door%1,,,,,,%2").arg(door).arg(door + 1);
        links.push_back(std::make_unique<vestra::ControllerLink>(vestra::LinkSettings{
            QString::number(door + 1), QStringLiteral("127.0.0.1"), QString::number(port), {}}));
        links.back()->start();
        // The door's one-second tick, timed against its schedule.
        auto timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(1000);
        auto last = std::make_shared<Clock::time_point>(Clock::now());
        vestra::ControllerLink *link = links.back().get();
        QObject::connect(timer.get(), &QTimer::timeout, [link, last, &figures] {
            const Clock::time_point now = Clock::now();
            figures.worst_poll_late_ms =
                std::max(figures.worst_poll_late_ms, millis(now - *last) - 1000.0);
            *last = now;
            link->poll_tick();
        });
        timer->start();
        polls.push_back(std::move(timer));
    }

    QThread thread;
    std::unique_ptr<EchoStation> echo;
    if (kind == Station::echo)
        echo = std::make_unique<EchoStation>();
    Fleet fleet(echo ? echo->port() : service.port(), clients);
    fleet.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&fleet, [&fleet] { fleet.start(); });

    QTimer::singleShot(seconds * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    QMetaObject::invokeMethod(
        &fleet, [&fleet] { fleet.stop(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    figures.answers_ms = std::move(fleet.answers_ms);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const Figures quiet = run(seconds, 0);
    const Figures reference = run(seconds, kClients, Station::echo);
    const Figures loaded = run(seconds, kClients);
    std::printf("message service: %d doors polling, %d clients x 10 queries/s (door state, alarm, "
                "card slot, holder search in turn), %d s\n",
                kDoors, kClients, seconds);
    const bench::Percentiles answers = bench::percentiles(loaded.answers_ms);
    std::printf("  answers: %zu, p50 %.3f ms, p99 %.3f ms\n", loaded.answers_ms.size(), answers.p50,
                answers.p99);
    const bench::Percentiles bare = bench::percentiles(reference.answers_ms);
    std::printf("  bare fixed-reply server, same clients and doors: %zu answers, p50 %.3f ms, "
                "p99 %.3f ms (service/bare: p50 %.2f, p99 %.2f)\n",
                reference.answers_ms.size(), bare.p50, bare.p99,
                bare.p50 > 0 ? answers.p50 / bare.p50 : 0.0,
                bare.p99 > 0 ? answers.p99 / bare.p99 : 0.0);
    std::printf("  worst poll lateness: %.1f ms with clients, %.1f ms without (ratio %.2f)\n",
                loaded.worst_poll_late_ms, quiet.worst_poll_late_ms,
                quiet.worst_poll_late_ms > 0 ? loaded.worst_poll_late_ms / quiet.worst_poll_late_ms
                                             : 0.0);
    return 0;
}
