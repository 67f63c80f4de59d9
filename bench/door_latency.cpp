// Card-to-relay latency of the door panels: 16 doors polling simulated
// controllers over loopback, a 1000-card registry saved to disk on every
// accepted swipe, both event logs appended. Each swipe is timed inside the
// simulator, from handing the card frame to its socket to receiving the
// door's Relay_On. The simulator runs on its own thread, so its clock is
// not held up by the station's work after the relay. The reference is a
// bare loopback round trip of the same sizes between the same two threads,
// one before each swipe, so both see the same load and the same idle time
// before them. Prints figures; never a pass/fail test.
#include "bench/latency_stats.h"
#include "common/clock.h"
#include "doorparams/para_file.h"
#include "sim/cardreader/card_reader_simulator.h"
#include "sim/cardreader/controller_frames.h"
#include "station/cards/card_registry.h"
#include "station/door_panel.h"
#include "station/link/controller_link.h"
#include "station/link/frame.h"
#include "station/station_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDoors = 16;
constexpr int kCards = 1000;
constexpr int kSwipes = 5000;
// After each relay the driver waits, makes one reference round trip, waits
// again and sends the next swipe: the first wait is drawn from one to one and
// a half times the pace (so the station has saved the card file before the
// reference), the second from half the pace to the pace, so swipes fall at
// every point of the doors' poll cycles. Swipes go round the 16 doors, and a
// relay restarts its door's 1-second poll timer: were each door swiped about
// once a second, that poll would race the door's next swipe and the doors
// would hardly poll at all. The default pace swipes each door about every
// 1.3 s, so every door keeps polling between its swipes. A pace given on the
// command line (ms) replaces it; 0 shows swipes queueing behind the work the
// station does after each relay.
//   door_latency [PACE_MS [FOLDER]]
constexpr int kDefaultPaceMs = 40;
int pace_ms = kDefaultPaceMs;

using bench::micros;
using bench::Percentiles;
using bench::percentiles;

// Card n: code 0010xxxx, so the last six hex digits differ for every card.
std::uint32_t card_code(int n)
{
    return 0x00100000u + static_cast<std::uint32_t>(n);
}

QString card_no(int n)
{
    return QStringLiteral("00016%1").arg(n, 5, 10, QLatin1Char('0'));
}

// Runs on the simulator's thread: sends the reference round trips and the
// swipes, and times them.
class SwipeDriver : public QObject
{
public:
    SwipeDriver()
    {
        sim_.set_trace(false);
        connect(&sim_, &vestra::CardReaderSimulator::frame_sent, this,
                [this](quint16, const QByteArray &frame) {
                    if (static_cast<std::uint8_t>(frame.at(5)) == vestra::report_type::card)
                        sent_at_ = Clock::now();
                });
        connect(&sim_, &vestra::CardReaderSimulator::relay_received, this,
                [this](quint16) { on_relay(); });
        connect(&reference_, &QTcpSocket::connected, this,
                [this] { reference_.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
        connect(&reference_, &QTcpSocket::readyRead, this, [this] { on_reference_reply(); });
    }

    quint16 add_controller(int station)
    {
        const quint16 port = sim_.add_controller(0, static_cast<std::uint8_t>(station), {});
        ports_.push_back(port);
        return port;
    }
    void connect_reference(quint16 port)
    {
        reference_.connectToHost(QHostAddress::LocalHost, port);
    }
    bool ready() const
    {
        return reference_.state() == QAbstractSocket::ConnectedState
               && std::all_of(ports_.begin(), ports_.end(),
                              [this](quint16 p) { return sim_.logged_in(p); });
    }
    void start()
    {
        polls_at_start_ = total_polls();
        started_ = Clock::now();
        send_reference();
    }
    // Polls the controllers answered while the swipes ran.
    int polls() const { return polls_at_end_ - polls_at_start_; }

    std::vector<double> latencies;
    std::vector<double> reference;
    Clock::duration elapsed{};

private:
    void on_relay()
    {
        latencies.push_back(micros(Clock::now() - sent_at_));
        if (static_cast<int>(latencies.size()) == kSwipes) {
            elapsed = Clock::now() - started_;
            polls_at_end_ = total_polls();
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
            return;
        }
        wait(pace_ms, pace_ms + pace_ms / 2, [this] { send_reference(); });
    }
    void send_reference()
    {
        reference_.write(vestra::card_report_frame(1, 0x002A3039, vestra::ReaderDirection::entry));
        reference_.flush();
        reference_sent_at_ = Clock::now();
    }
    void on_reference_reply()
    {
        reply_ += reference_.readAll();
        if (reply_.size() < 6)
            return;
        reference.push_back(micros(Clock::now() - reference_sent_at_));
        reply_.clear();
        wait(pace_ms / 2, pace_ms, [this] { next_swipe(); });
    }
    template <typename F> void wait(int from_ms, int to_ms, F then)
    {
        std::uniform_int_distribution<int> ms(from_ms, to_ms);
        QTimer::singleShot(ms(random_), Qt::PreciseTimer, this, then);
    }
    int total_polls() const
    {
        int count = 0;
        for (const quint16 port : ports_)
            count += sim_.stats(port)->polls;
        return count;
    }
    void next_swipe()
    {
        const int n = static_cast<int>(latencies.size());
        sim_.send_card(ports_[static_cast<std::size_t>(n % kDoors)], card_code(n % kCards),
                       n % 2 ? vestra::ReaderDirection::exit : vestra::ReaderDirection::entry);
    }

    vestra::CardReaderSimulator sim_{this}; // children, so they move with the driver
    QTcpSocket reference_{this};
    QByteArray reply_;
    std::vector<quint16> ports_;
    Clock::time_point sent_at_;
    Clock::time_point reference_sent_at_;
    Clock::time_point started_;
    std::mt19937 random_{20241207}; // the same waits in every run
    int polls_at_start_ = 0;
    int polls_at_end_ = 0;
};

template <typename F> auto on_thread(QObject *context, F f)
{
    decltype(f()) result{};
    QMetaObject::invokeMethod(
        context, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        pace_ms = std::max(0, std::atoi(argv[1]));
    // A second argument names the folder the card file and the logs go to
    // (a temporary folder inside it), to compare disks.
    const auto dir = argc > 2 ? std::make_unique<QTemporaryDir>(
                         QString::fromLocal8Bit(argv[2]) + QStringLiteral("/door_latency-XXXXXX"))
                              : std::make_unique<QTemporaryDir>();
    QDir(dir->path()).mkdir(QStringLiteral("logs"));

    vestra::CardRegistry cards(dir->filePath(vestra::CardRegistry::kFileName));
    for (int n = 0; n < kCards; ++n)
        cards.append({card_no(n), QStringLiteral("持卡人%1").arg(n),
                      QStringLiteral("1") + QString(kDoors, u'1'), QString(), QString()});
    cards.card_save();

    QThread sim_thread;
    sim_thread.start();
    auto *driver = new SwipeDriver;
    driver->moveToThread(&sim_thread);

    vestra::StationState state;
    state.resize_doors(kDoors);
    std::vector<std::unique_ptr<vestra::DoorPanel>> panels;
    for (int i = 0; i < kDoors; ++i) {
        const quint16 port =
            on_thread(driver, [driver, i] { return driver->add_controller(i + 1); });
        vestra::DoorParameters params = vestra::DoorParameters::new_file_defaults();
        params.set_text(vestra::DoorSlot::location, QStringLiteral("門%1").arg(i));
        params.set_text(vestra::DoorSlot::reader_station, QString::number(i + 1));
        params.set_text(vestra::DoorSlot::reader_ip, QStringLiteral("127.0.0.1"));
        params.set_text(vestra::DoorSlot::reader_port, QString::number(port));
        params.set_text(vestra::DoorSlot::reader_data_folder,
                        dir->filePath(QStringLiteral("logs")));
        params.set_number(vestra::DoorSlot::one_in_one_out, 0);
        state.last_door = i;
        state.current_parameter_file = dir->filePath(QStringLiteral("d%1.zel").arg(i));
        vestra::para_write(state.current_parameter_file, params);
        panels.push_back(std::make_unique<vestra::DoorPanel>(state, cards));
        panels.back()->load();
    }

    // The reference peer answers each 18-byte frame with a 6-byte one at once,
    // on the station's thread.
    QTcpServer reference_peer;
    reference_peer.listen(QHostAddress::LocalHost);
    QObject::connect(&reference_peer, &QTcpServer::newConnection, [&] {
        QTcpSocket *peer = reference_peer.nextPendingConnection();
        peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto pending = std::make_shared<QByteArray>();
        QObject::connect(peer, &QTcpSocket::readyRead, [peer, pending] {
            *pending += peer->readAll();
            while (pending->size() >= 18) {
                pending->remove(0, 18);
                peer->write(vestra::relay_on_frame(1));
                peer->flush();
            }
        });
    });
    QMetaObject::invokeMethod(
        driver, [driver, port = reference_peer.serverPort()] { driver->connect_reference(port); });

    QTimer wait_for_links;
    QObject::connect(&wait_for_links, &QTimer::timeout, [&] {
        const bool linked = std::all_of(panels.begin(), panels.end(),
                                        [](const auto &p) { return p->link()->polling(); });
        if (linked && on_thread(driver, [driver] { return driver->ready(); })) {
            wait_for_links.stop();
            QMetaObject::invokeMethod(driver, [driver] { driver->start(); });
        }
    });
    wait_for_links.start(10);
    QCoreApplication::exec();

    const std::vector<double> swipes =
        on_thread(driver, [driver] { return std::vector<double>(driver->latencies); });
    const double seconds = on_thread(
        driver, [driver] { return std::chrono::duration<double>(driver->elapsed).count(); });
    const int polls = on_thread(driver, [driver] { return driver->polls(); });
    const std::vector<double> reference =
        on_thread(driver, [driver] { return std::vector<double>(driver->reference); });
    QMetaObject::invokeMethod(
        driver, [driver] { delete driver; }, Qt::BlockingQueuedConnection);
    sim_thread.quit();
    sim_thread.wait();

    int opened = 0;
    for (const vestra::Card &card : cards.cards())
        opened += card.in_out.count(u'1') + card.in_out.count(u'0');
    const Percentiles door = percentiles(swipes);
    const Percentiles raw = percentiles(reference);
    std::printf("door_latency: %d doors polling, %d-card registry saved per swipe, %d swipes in "
                "%.2f s (pace %d ms), %d in/out flags set\n",
                kDoors, kCards, kSwipes, seconds, pace_ms, opened);
    std::printf("  card frame -> Relay_On        p50 %8.1f us   p99 %8.1f us\n", door.p50,
                door.p99);
    std::printf("  bare loopback round trip      p50 %8.1f us   p99 %8.1f us   (%zu trips, one "
                "before each swipe)\n",
                raw.p50, raw.p99, reference.size());
    std::printf("  ratio door/reference          p50 %8.2f      p99 %8.2f\n", door.p50 / raw.p50,
                door.p99 / raw.p99);
    std::printf("  polls answered while timing   %d (%.2f per door and second; at most 1)\n", polls,
                polls / seconds / kDoors);
    return 0;
}
