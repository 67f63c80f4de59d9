// Card-read latency of the controller link: 16 doors polling simulated
// controllers over loopback; each swipe is timed from the simulator handing
// the card frame to its socket to the decoded report reaching the door
// logic. The reference is the same 18 bytes over a bare loopback socket pair
// in the same run. Prints figures; never a pass/fail test.
#include "bench/latency_stats.h"
#include "sim/cardreader/card_reader_simulator.h"
#include "sim/cardreader/controller_frames.h"
#include "station/link/controller_link.h"
#include "station/link/door_event_sink.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDoors = 16;
// Swipes go round the doors in turn, so each of the 16 doors gets 10000 / 16 = 625 of them.
constexpr int kSwipes = 10000;
constexpr int kReferenceWrites = 2000;
// Swipes follow one another 1 ms after the previous arrival, so the run spans
// several seconds of polling instead of one busy burst.
constexpr int kPaceMs = 1;

using bench::micros;
using bench::Percentiles;
using bench::percentiles;

// Times each card report from the simulator's write to the sink.
class LatencyRun : public vestra::DoorEventSink
{
public:
    // Each controller is added with port 0, and the port that comes back is both the one its link
    // connects to and the key for later swipes and statistics. Door 0 is station 1 with login
    // "door0", since stations count from 1.
    LatencyRun()
    {
        sim_.set_trace(false);
        QObject::connect(&sim_, &vestra::CardReaderSimulator::frame_sent,
                         [this](quint16, const QByteArray &frame) {
                             // Only frames whose byte 5 is 2 restart the clock. Other frames sent
                             // while a swipe is under way must leave its start time alone. The
                             // lookup needs frames of at least six bytes.
                             if (static_cast<std::uint8_t>(frame.at(5)) == 2)
                                 sent_at_ = Clock::now();
                         });
        for (int i = 0; i < kDoors; ++i) {
            const auto station = static_cast<std::uint8_t>(i + 1);
            const QByteArray login = "door" + QByteArray::number(i);
            ports_.push_back(sim_.add_controller(0, station, login));
            auto link = std::make_unique<vestra::ControllerLink>(
                vestra::LinkSettings{QString::number(station), QStringLiteral("127.0.0.1"),
                                     QString::number(ports_.back()), QString::fromLatin1(login)});
            link->set_sink(this);
            link->start();
            links_.push_back(std::move(link));
        }
    }

    bool all_polling() const
    {
        return std::all_of(links_.begin(), links_.end(),
                           [](const auto &l) { return l->polling(); });
    }

    // Call once, after all_polling() holds. The poll count is taken as a baseline here, so polls
    // answered while the links were coming up stay out of the figure.
    void run()
    {
        started_ = Clock::now();
        polls_at_start_ = total_polls();
        next_swipe();
    }

    int total_polls() const
    {
        int polls = 0;
        for (const quint16 port : ports_)
            polls += sim_.stats(port)->polls;
        return polls;
    }

    void door_status(vestra::DoorContact) override {}
    void keypad_code(const QString &) override {}
    // One swipe is under way at a time: the next is scheduled only from here, so a single sent_at_
    // and expected_ are enough. A wrong code still counts as a sample, and the run ends on the
    // number of samples.
    void card_read(const vestra::CardReport &card) override
    {
        latencies_.push_back(micros(Clock::now() - sent_at_));
        if (card.card_code != expected_)
            ++mismatches_;
        if (static_cast<int>(latencies_.size()) == kSwipes) {
            elapsed_ = Clock::now() - started_;
            polls_ = total_polls() - polls_at_start_;
            QCoreApplication::quit();
            return;
        }
        // Going through the timer returns to the event loop first, so polling carries on between
        // swipes and no card is sent from inside the link's callback.
        QTimer::singleShot(kPaceMs, Qt::PreciseTimer, [this] { next_swipe(); });
    }

    // In microseconds and in order of arrival; the size is also the number of the next swipe.
    std::vector<double> latencies_;
    int mismatches_ = 0;
    int polls_ = 0;
    Clock::duration elapsed_{};

private:
    // Swipe 17, for example, goes to ports_[1] (station 2) as card 0x10000011, expected as
    // "10000011", direction exit. With an even number of doors, each door keeps the same direction
    // throughout.
    void next_swipe()
    {
        const auto n = static_cast<std::uint32_t>(latencies_.size());
        const quint16 port = ports_[n % kDoors];
        const auto card = 0x10000000u + n;
        expected_ = QStringLiteral("%1").arg(card, 8, 16, QLatin1Char('0')).toUpper();
        sim_.send_card(port, card,
                       n % 2 ? vestra::ReaderDirection::exit : vestra::ReaderDirection::entry);
    }

    // Declared before links_, so the links are destroyed while the simulator still exists.
    vestra::CardReaderSimulator sim_;
    std::vector<quint16> ports_;
    std::vector<std::unique_ptr<vestra::ControllerLink>> links_;
    Clock::time_point sent_at_;
    Clock::time_point started_;
    int polls_at_start_ = 0;
    QString expected_;
};

// The same bytes over a bare socket pair: write, flush, read on arrival.
std::vector<double> raw_loopback()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    QTcpSocket writer;
    writer.connectToHost(QHostAddress::LocalHost, server.serverPort());
    writer.waitForConnected();
    server.waitForNewConnection(5000);
    // The server owns this socket, so it is not deleted here.
    QTcpSocket *reader = server.nextPendingConnection();

    const QByteArray frame =
        vestra::card_report_frame(1, 0x002A3039, vestra::ReaderDirection::entry);
    std::vector<double> latencies;
    QByteArray received;
    Clock::time_point sent_at;
    const auto send = [&] {
        writer.write(frame);
        writer.flush();
        sent_at = Clock::now(); // taken where the simulator takes it
    };
    // TCP may deliver the frame in pieces, so bytes are gathered until it is whole and only then
    // timed. The next write waits for that, so two frames never mix.
    QObject::connect(reader, &QTcpSocket::readyRead, [&] {
        received += reader->readAll();
        if (received.size() < frame.size())
            return;
        latencies.push_back(micros(Clock::now() - sent_at));
        received.clear();
        if (static_cast<int>(latencies.size()) == kReferenceWrites)
            QCoreApplication::quit();
        else
            QTimer::singleShot(kPaceMs, Qt::PreciseTimer, send);
    });
    // The first write comes before the event loop starts; its bytes wait in the socket until
    // exec() delivers readyRead.
    send();
    QCoreApplication::exec();
    return latencies;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    LatencyRun run;
    QTimer wait_for_links;
    QObject::connect(&wait_for_links, &QTimer::timeout, [&] {
        if (run.all_polling()) {
            // Stopped before the run starts, so later ticks cannot start it again or add work to
            // the timed swipes.
            wait_for_links.stop();
            run.run();
        }
    });
    wait_for_links.start(10);
    QCoreApplication::exec();

    const std::vector<double> reference = raw_loopback();
    // The samples are passed by value, so sorting leaves run.latencies_ as it was. Ranks are cut
    // down to whole indexes: with 10000 samples p99 is index 9899 (0.99 * 9999 = 9899.01), with
    // the 2000 reference samples index 1979.
    const Percentiles link = percentiles(run.latencies_);
    const Percentiles raw = percentiles(reference);
    const double seconds = std::chrono::duration<double>(run.elapsed_).count();

    std::printf("link_latency: %d doors polling, %d swipes in %.2f s, %d wrong codes\n", kDoors,
                kSwipes, seconds, run.mismatches_);
    std::printf("  simulator write -> door logic   p50 %8.1f us   p99 %8.1f us\n", link.p50,
                link.p99);
    std::printf("  bare loopback (reference)       p50 %8.1f us   p99 %8.1f us   (%d writes)\n",
                raw.p50, raw.p99, kReferenceWrites);
    std::printf("  ratio link/reference            p50 %8.2f      p99 %8.2f\n", link.p50 / raw.p50,
                link.p99 / raw.p99);
    std::printf(
        "  polls answered during the run   %d (%.1f per second, %d doors at 1 per second)\n",
        run.polls_, run.polls_ / seconds, kDoors);
    return 0;
}
