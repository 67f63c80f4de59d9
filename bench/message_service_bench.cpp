// Remote message service under load: 99 logged-in clients each send 10 card
// queries a second to a station whose 16 doors poll simulated controllers.
// Prints the answer time (p50, p99) and the worst lateness of the doors'
// one-second poll timers, against the same station with no clients in the
// same run. Figures only; never a pass/fail test.
// Usage: message_service_bench [SECONDS]   (default 60 for each of the two runs)
#include "bench/latency_stats.h"
#include "sim/cardreader/card_reader_simulator.h"
#include "sim/msgclient/message_client.h"
#include "station/cards/card_registry.h"
#include "station/link/controller_link.h"
#include "station/message/message_service.h"
#include "station/station_state.h"

#include <QCoreApplication>
#include <QTemporaryDir>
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

struct Figures
{
    std::vector<double> answers_ms;
    double worst_poll_late_ms = 0;
};

Figures run(int seconds, int clients)
{
    QTemporaryDir dir;
    vestra::StationState state;
    state.resize_doors(kDoors);
    state.last_door = kDoors - 1;
    vestra::CardRegistry cards(dir.filePath(QStringLiteral("Card_Data.txt")));
    for (int i = 0; i < kClients; ++i)
        cards.append({QStringLiteral("%1").arg(100000 + i, 10, 10, QLatin1Char('0')),
                      QStringLiteral("holder%1").arg(i),
                      QStringLiteral("3"),
                      {},
                      QStringLiteral("pw")});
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

    std::vector<std::unique_ptr<vestra::MessageClient>> users;
    std::vector<std::deque<Clock::time_point>> sent(static_cast<std::size_t>(clients));
    std::vector<std::unique_ptr<QTimer>> senders;
    for (int i = 0; i < clients; ++i) {
        users.push_back(std::make_unique<vestra::MessageClient>());
        vestra::MessageClient *client = users.back().get();
        std::deque<Clock::time_point> *queue = &sent[static_cast<std::size_t>(i)];
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(kQueryIntervalMs);
        QObject::connect(timer.get(), &QTimer::timeout, [client, queue, i] {
            queue->push_back(Clock::now());
            client->query(2, i % kClients);
        });
        // Queries start once the login is answered: earlier ones get no answer.
        QTimer *queries = timer.get();
        QObject::connect(client, &vestra::MessageClient::message_received,
                         [queue, queries, &figures](const vestra::RemoteMessage &message) {
                             if (message.type == vestra::message_type::login)
                                 queries->start();
                             if (message.type != vestra::message_type::query || queue->empty())
                                 return;
                             figures.answers_ms.push_back(millis(Clock::now() - queue->front()));
                             queue->pop_front();
                         });
        client->connect_to(QStringLiteral("127.0.0.1"), service.port());
        client->login(cards.card(i).card_no, QStringLiteral("pw"), QStringLiteral("bench"));
        senders.push_back(std::move(timer));
    }

    QTimer::singleShot(seconds * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const Figures quiet = run(seconds, 0);
    const Figures loaded = run(seconds, kClients);
    std::printf("message service: %d doors polling, %d clients x 10 card queries/s, %d s\n", kDoors,
                kClients, seconds);
    const bench::Percentiles answers = bench::percentiles(loaded.answers_ms);
    std::printf("  answers: %zu, p50 %.3f ms, p99 %.3f ms\n", loaded.answers_ms.size(), answers.p50,
                answers.p99);
    std::printf("  worst poll lateness: %.1f ms with clients, %.1f ms without (ratio %.2f)\n",
                loaded.worst_poll_late_ms, quiet.worst_poll_late_ms,
                quiet.worst_poll_late_ms > 0 ? loaded.worst_poll_late_ms / quiet.worst_poll_late_ms
                                             : 0.0);
    return 0;
}
