/*
 * Tests the card reader simulator from both ends: a plain TCP client plays the station, while
 * direct calls or console text lines make the controllers act. A connection starts with the
 * controller's login bytes, after which command frames go in and report frames come back.
 * Everything runs on one thread, so progress depends on the event loop that qWaitFor and qWait
 * keep turning. The tests therefore wait for a counter, a socket state or a number of frames
 * before they compare results.
 */
#include "common/big5_text.h"
#include "sim/cardreader/card_reader_simulator.h"
#include "sim/cardreader/controller_frames.h"
#include "sim/cardreader/simulator_console.h"
#include "station/link/frame.h"
#include "station/link/frame_assembler.h"

#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// A bare station: a socket and the frames it received.
struct RawStation
{
    // Blocking here works although the simulator shares the thread, because the system completes a
    // loopback connection to a listening port by itself. Login is left to the test.
    explicit RawStation(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(5000);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            // TCP keeps no frame boundaries: a read may hold part of a frame or several. The
            // assembler keeps the remainder, and the loop takes out whatever is complete.
            assembler.feed(socket.readAll());
            while (auto frame = assembler.next_frame())
                frames.append(*frame);
        });
    }
    // Sends the bytes as they are, with no login or framing added. flush() starts the write now
    // instead of at the next turn of the event loop.
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    // The count is the total since connecting, not the number of new frames, so a test that
    // already has one and expects two more waits for 3.
    bool wait_frames(qsizetype count)
    {
        return QTest::qWaitFor([&] { return frames.size() >= count; });
    }

    QTcpSocket socket;
    FrameAssembler assembler;
    QList<QByteArray> frames;
};

class Simulator : public ::testing::Test
{
protected:
    CardReaderSimulator sim;
    // Refers to sim, so it must be declared after it.
    SimulatorConsole console{sim};
};

TEST_F(Simulator, WrongLoginIsRefusedAndDropped)
{
    // The login is two bytes long in code page 950, the same length as the xy sent below, so the
    // refusal rests on content and not on length.
    const quint16 port = sim.add_controller(0, 1, encode_cp950(u"門"));
    RawStation station(port);
    station.send(QByteArray("xy"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return station.socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(sim.stats(port)->refused_logins, 1);
    EXPECT_EQ(sim.stats(port)->logins, 0);
}

TEST_F(Simulator, AnswersPollsOfItsStationAndReportsOnCommand)
{
    const quint16 port = sim.add_controller(0, 3, QByteArray("pw"));
    RawStation station(port);
    // Login and two polls in one write; only station 3's poll is answered.
    station.send(QByteArray("pw") + poll_frame(4) + poll_frame(3));
    ASSERT_TRUE(station.wait_frames(1));
    EXPECT_EQ(station.frames[0], status_report_frame(3, 0x00));
    EXPECT_EQ(sim.stats(port)->other_station_frames, 1);

    sim.set_silent(port, true);
    station.send(poll_frame(3));
    // Polls are counted even when unanswered. Waiting for the count shows the poll was handled
    // before the reports are triggered, so an answer to it would appear ahead of them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.stats(port)->polls == 2; }));
    EXPECT_TRUE(sim.set_door(port, 0x40));
    EXPECT_TRUE(sim.send_keypad(port, 1234));
    ASSERT_TRUE(station.wait_frames(3));
    EXPECT_EQ(station.frames.mid(1),
              (QList<QByteArray>{status_report_frame(3, 0x40), keypad_report_frame(3, 1234)}))
        << "a silent controller answers no poll but still reports";

    station.send(relay_on_frame(3) + alarm_on_frame(3, 0x86) + key_beep_frame(3));
    // The key beep is the last of the three frames, so once it is counted the relay and alarm
    // frames have been handled too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.stats(port)->key_beeps == 1; }));
    EXPECT_EQ(sim.stats(port)->relay_ons, 1);
    EXPECT_EQ(sim.stats(port)->alarm_codes, QList<std::uint8_t>{0x86});
}

TEST_F(Simulator, DescribesEveryCommandFrame)
{
    const struct
    {
        QByteArray frame;
        const char16_t *meaning;
    } cases[] = {
        {poll_frame(1), u"poll station 1"},
        {key_beep_frame(1), u"Key_Beep station 1"},
        {error_beep_frame(2), u"Error_Beep station 2"},
        {relay_on_frame(3), u"Relay_On station 3"},
        {alarm_on_frame(3, 0x85), u"Alarm_On 85 alarm on station 3"},
        {alarm_on_frame(3, 0x86), u"Alarm_On 86 alarm off station 3"},
        {alarm_on_frame(3, 0x87), u"Alarm_On 87 special function station 3"},
        {build_frame(9, 0x77), u"unknown command 77 station 9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe_command(c.frame), QString::fromUtf16(c.meaning));
    // The card is shown as eight hex digits and then as its low 16 bits in decimal: 0x3039 is
    // 12345.
    EXPECT_EQ(describe_report(card_report_frame(1, 0x002A3039, ReaderDirection::exit)),
              u"card 002A3039 12345 exit");
}

TEST_F(Simulator, ConsoleDrivesControllers)
{
    // Port 0 lets the system choose one, which is why it is read back below. The login is the rest
    // of the line, space included.
    const QString added = console.execute(u"add 0 2 門禁 pw"_s);
    ASSERT_TRUE(added.startsWith(u"controller on port ")) << added.toStdString();
    const quint16 port = sim.ports().value(0);
    const QString p = QString::number(port);

    RawStation station(port);
    station.send(encode_cp950(u"門禁 pw"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.logged_in(port); }));

    const struct
    {
        // Card numbers need all eight hex digits, so 2A3039 is refused; door values are hex, so 41
        // means 0x41; keypad values end at 65535.
        QString line;
        bool ok;
    } lines[] = {
        {u"card " + p + u" 002A3039 out", true},
        {u"key " + p + u" 65535", true},
        {u"door " + p + u" ajar", true},
        {u"door " + p + u" 41", true},
        {u"key " + p + u" 65536", false},
        {u"card " + p + u" 2A3039 in", false},
        {u"card " + p + u" 002A3039 sideways", false},
        {u"silent " + p + u" maybe", false},
        {u"key 1 5"_s, false}, // no such controller
        {u"frobnicate " + p, false},
    };
    for (const auto &l : lines)
        EXPECT_EQ(console.execute(l.line) == u"ok", l.ok) << l.line.toStdString();
    ASSERT_TRUE(station.wait_frames(4));
    // Four frames for the four accepted lines, in order; ajar arrives as status 0x01.
    EXPECT_EQ(station.frames,
              (QList<QByteArray>{card_report_frame(2, 0x002A3039, ReaderDirection::exit),
                                 keypad_report_frame(2, 65535), status_report_frame(2, 0x01),
                                 status_report_frame(2, 0x41)}));

    EXPECT_EQ(console.execute(u"remove " + p), u"ok");
    EXPECT_TRUE(sim.ports().isEmpty());
    // The quit command only raises a flag; acting on it is left to whoever runs the console.
    EXPECT_FALSE(console.quit_requested());
    console.execute(u"quit"_s);
    EXPECT_TRUE(console.quit_requested());
}

TEST_F(Simulator, BurstSwipesAtEveryLoggedInController)
{
    const quint16 first = sim.add_controller(0, 1, {});
    const quint16 second = sim.add_controller(0, 2, {});
    ASSERT_NE(sim.add_controller(0, 3, {}), 0); // nobody logs in here
    RawStation one(first);
    RawStation two(second);
    one.send(poll_frame(1));
    two.send(poll_frame(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.logged_in(first) && sim.logged_in(second); }));

    EXPECT_EQ(console.execute(u"burst 002A3039 in"_s), u"card sent to 2 controllers");
    EXPECT_TRUE(console.execute(u"burst 2A3039 in"_s).startsWith(u"bad command"));
    EXPECT_TRUE(console.execute(u"burst 002A3039"_s).startsWith(u"bad command"));
    // Two frames each: the answer to the poll and the card. The check looks for the card anywhere
    // in the list, not at a fixed place.
    ASSERT_TRUE(one.wait_frames(2));
    ASSERT_TRUE(two.wait_frames(2));
    EXPECT_TRUE(one.frames.contains(card_report_frame(1, 0x002A3039, ReaderDirection::entry)));
    EXPECT_TRUE(two.frames.contains(card_report_frame(2, 0x002A3039, ReaderDirection::entry)));
}

// A rebooting controller: the station's connection breaks, a new one is
// refused while it is away, and afterwards the same port answers with the
// counts of before the restart kept.
TEST_F(Simulator, RestartRefusesForAWhileAndKeepsItsCounts)
{
    const quint16 port = sim.add_controller(0, 4, QByteArray("pw"));
    const QString p = QString::number(port);
    {
        RawStation station(port);
        station.send(QByteArray("pw") + poll_frame(4));
        ASSERT_TRUE(station.wait_frames(1));
        EXPECT_EQ(console.execute(u"card " + p + u" 002A3039 in"), u"ok");
        EXPECT_EQ(console.execute(u"key " + p + u" 1234"), u"ok");
        station.send(relay_on_frame(4) + relay_on_frame(4));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.stats(port)->relay_ons == 2; }));

        // The controller stays away for one second. A second restart in that time is refused and
        // leaves the restart count at 1.
        EXPECT_EQ(console.execute(u"restart " + p + u" 1"), u"ok");
        EXPECT_NE(console.execute(u"restart " + p + u" 1"), u"ok") << "already away";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return station.socket.state() == QAbstractSocket::UnconnectedState; }));
        // Shows that the controller's side closed the connection.
        EXPECT_EQ(station.socket.error(), QAbstractSocket::RemoteHostClosedError);
    }
    EXPECT_NE(console.execute(u"card " + p + u" 002A3039 in"), u"ok") << "nobody logged in";
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, port);
    // The 300 ms limit keeps this attempt inside the one second of absence.
    EXPECT_FALSE(refused.waitForConnected(300));

    QTest::qWait(1200); // the second it was away, and some
    RawStation again(port);
    again.send(QByteArray("pw") + poll_frame(4));
    ASSERT_TRUE(again.wait_frames(1));
    EXPECT_EQ(console.execute(u"card " + p + u" 00BC614E out"), u"ok");
    ASSERT_TRUE(again.wait_frames(2));
    EXPECT_EQ(again.frames[1], card_report_frame(4, 0x00BC614E, ReaderDirection::exit));
    // Totals span the restart: one card before and one after make 2, as do the polls and logins.
    // The card refused while nobody was logged in isn't counted.
    EXPECT_EQ(console.execute(u"count " + p),
              u"port " + p
                  + u" cards 2 keys 1 relays 2 key_beeps 0 error_beeps 0 alarms 0 polls 2 logins 2 "
                    u"restarts 1");

    // Covers a missing, a non-numeric and a too large number of seconds, an unknown port and a bad
    // switch word.
    const QString bad[] = {u"restart " + p, u"restart " + p + u" soon", u"restart " + p + u" 3601",
                           u"count 1"_s, u"trace maybe"_s};
    for (const QString &line : bad)
        EXPECT_NE(console.execute(line), u"ok") << line.toStdString();
    int traced = 0;
    QObject::connect(&sim, &CardReaderSimulator::trace, [&traced] { ++traced; });
    EXPECT_EQ(console.execute(u"trace off"_s), u"ok");
    // The command still succeeds with tracing off; only the signal stays away. With tracing on,
    // one key press gives exactly one trace.
    EXPECT_EQ(console.execute(u"key " + p + u" 1"), u"ok");
    EXPECT_EQ(traced, 0);
    EXPECT_EQ(console.execute(u"trace on"_s), u"ok");
    EXPECT_EQ(console.execute(u"key " + p + u" 2"), u"ok");
    EXPECT_EQ(traced, 1);
}

} // namespace
} // namespace vestra
