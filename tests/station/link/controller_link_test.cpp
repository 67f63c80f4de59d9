/*
 * Tests the link to a card reader controller in two ways. LinkTest hands frames straight to
 * handle_received() and moves a fake clock by hand, which pins down framing, the silence limit and
 * the rules for when a poll is held back. LinkWithSimulator runs the same link over loopback
 * sockets to check login, sending, loss of the connection and reconnecting. In both, RecordingSink
 * keeps what the link passes on to the door, and Watch keeps the signals it emits, so whole
 * sequences can be compared.
 */
#include "common/big5_text.h"
#include "common/clock.h"
#include "sim/cardreader/card_reader_simulator.h"
#include "sim/cardreader/controller_frames.h"
#include "station/link/controller_link.h"
#include "station/link/door_event_sink.h"
#include "station/link/frame.h"

#include <QLocale>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Turns each report into an entry that can be compared in order, and can also act on the link:
// hold it busy from inside a card report, or claim a tick for itself.
struct RecordingSink : DoorEventSink
{
    void door_status(DoorContact contact) override { contacts.append(contact); }
    void keypad_code(const QString &code) override { events.append(u"key " + code); }
    void card_read(const CardReport &card) override
    {
        // An entry such as "card 002A3039 12345 out" holds the code, the display number and the
        // direction. The display number is the lower 16 bits in five decimal digits: 0x3039 is
        // 12345.
        events.append(u"card " + card.card_code + u' ' + card.display_number
                      + (card.direction == ReaderDirection::entry ? u" in" : u" out"));
        if (hold_on_card)
            hold_on_card->hold_busy();
    }
    // True means the tick is used up, and the link then sends no poll on it.
    bool claim_tick() override { return claim; }
    void after_poll() override { ++polls_seen; }

    QList<DoorContact> contacts;
    QStringList events;
    ControllerLink *hold_on_card = nullptr;
    bool claim = false;
    int polls_seen = 0;
};

// The link's signals as plain lists.
struct Watch
{
    // The lambdas keep the address of this object, so it must not be copied or moved while the
    // link can still emit. It also has to exist before start(), or the first messages would be
    // missed.
    explicit Watch(ControllerLink &link)
    {
        QObject::connect(&link, &ControllerLink::message,
                         [this](const QString &m) { messages << m; });
        QObject::connect(&link, &ControllerLink::online_changed, [this](bool on) { online << on; });
        QObject::connect(&link, &ControllerLink::door_state_changed,
                         [this](int s) { door_states << s; });
        QObject::connect(&link, &ControllerLink::connection_changed,
                         [this](bool c) { connections << c; });
    }
    QStringList messages;
    QList<bool> online;
    QList<int> door_states;
    QList<bool> connections;
};

const QDateTime kStart(QDate(2026, 12, 13), QTime(10, 0, 0));

class LinkTest : public ::testing::Test
{
protected:
    // The constructor body runs after all members are built, so the sink is complete here although
    // it is declared last.
    LinkTest() { link.set_sink(&sink); }

    // One tick of the 1-second timer, one second after the previous one.
    void tick()
    {
        // The clock moves before the tick, so the nth tick after the start reads 10:00:00 plus n
        // seconds.
        clock.advance_ms(1000);
        link.poll_tick();
    }

    FakeClock clock{kStart};
    ScopedClock scoped{clock};
    // The settings are station, address, port and password. The tests on this fixture do not call
    // start(), so nothing is connected.
    ControllerLink link{LinkSettings{u"1"_s, u"127.0.0.1"_s, u"9"_s, QString()}};
    Watch watch{link};
    RecordingSink sink;
};

TEST_F(LinkTest, ValidFramesReachDoorLampAndSink)
{
    // Two frames arrive in one piece, and the card frame after them is cut after seven bytes. The
    // link must separate the first two and keep the cut one until its rest comes.
    link.handle_received(status_report_frame(1, 0x01) + keypad_report_frame(9, 1234));
    link.handle_received(card_report_frame(1, 0x002A3039, ReaderDirection::exit).left(7));
    link.handle_received(card_report_frame(1, 0x002A3039, ReaderDirection::exit).mid(7));
    link.handle_received(status_report_frame(1, 0x40));

    EXPECT_EQ(sink.contacts, (QList<DoorContact>{DoorContact::not_closed, DoorContact::open}));
    EXPECT_EQ(sink.events, (QStringList{u"key 01234"_s, u"card 002A3039 12345 out"_s}))
        << "the station byte of a report is not compared";
    // The states are 0 for closed, 1 for not closed and 2 for open, with -1 when nothing is known.
    EXPECT_EQ(watch.door_states, (QList<int>{1, 2}));
    EXPECT_EQ(link.door_state(), 2);
    EXPECT_TRUE(watch.messages.isEmpty());
}

TEST_F(LinkTest, DamagedFramesAreSilentAndShortReportsSayReceiveError)
{
    QByteArray bad_xor = status_report_frame(1, 0x01);
    // One flipped bit makes the check byte wrong, so the frame must be dropped without a message,
    // and so must the fragment behind it.
    bad_xor[16] = static_cast<char>(bad_xor.at(16) ^ 1);
    link.handle_received(bad_xor + QByteArray::fromHex("7E03011800"));
    EXPECT_TRUE(watch.messages.isEmpty());
    EXPECT_TRUE(watch.door_states.isEmpty());

    QByteArray six = build_frame(1, 0x05);
    six[5] = 0; // type 0 with no status byte
    clock.advance_ms(5000);
    link.handle_received(six);
    EXPECT_EQ(watch.messages, QStringList{u"10:00:05 卡機命令接收錯誤"_s});
    // A report that ends in an error must not leave the link busy, since a busy link does not
    // poll.
    EXPECT_FALSE(link.busy());
}

// The locale a test sets for dated lines, until its end.
class ScopedLocale
{
public:
    // previous_ is built before this body runs, and a default-built QLocale is the current
    // default, so the old locale is saved before it is replaced.
    explicit ScopedLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(previous_); }
    ScopedLocale(const ScopedLocale &) = delete;
    ScopedLocale &operator=(const ScopedLocale &) = delete;

private:
    QLocale previous_;
};

TEST_F(LinkTest, SilentControllerGoesOffLineAfterFifteenSecondsAndBackAtItsFirstAnswer)
{
    const ScopedLocale taiwan{QLocale(QLocale::Chinese, QLocale::Taiwan)};
    link.handle_received(status_report_frame(1, 0x00)); // at 10:00:00
    tick();
    EXPECT_TRUE(link.online());
    // These ticks read 10:00:02 to 10:00:15. At the last one the silence is exactly 15 s, which
    // still counts as alive; the limit is passed at 16 s.
    for (int s = 2; s <= 15; ++s)
        tick();
    EXPECT_TRUE(link.online()) << "15 s of silence is still alive";
    tick(); // 10:00:16
    EXPECT_FALSE(link.online());
    // The desktop's short date, a space and the time; never the two run together.
    EXPECT_EQ(watch.messages, QStringList{u"2026/12/13 10:00:16 卡機無回應"_s});
    EXPECT_EQ(link.door_state(), -1);
    tick();
    EXPECT_EQ(watch.messages.size(), 1) << "said once while silent";

    link.handle_received(status_report_frame(1, 0x00));
    EXPECT_FALSE(link.online()) << "the lamp changes at the next tick";
    tick();
    EXPECT_TRUE(link.online());
    EXPECT_EQ(watch.online, (QList<bool>{true, false, true}));
    // 15 ticks while alive, two while off line and one after the answer make 18: polling goes on
    // during the silence, or a returning controller would not be asked again.
    EXPECT_EQ(sink.polls_seen, 18);
}

TEST_F(LinkTest, SilenceIsCountedAcrossMidnight)
{
    clock.set(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 55)));
    link.handle_received(status_report_frame(1, 0x00));
    // The second condition ends the loop if the link never goes off line, for example because the
    // time of day alone was compared and midnight made the silence negative.
    while (!watch.online.contains(false) && clock.now() < kStart.addDays(2))
        tick();
    // 16 s after 23:59:55, the same limit as by day.
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 12, 14), QTime(0, 0, 11)));
}

TEST_F(LinkTest, BusyClaimedTicksAndClosingKeepThePollAway)
{
    // The sink calls hold_busy() while the card is being handled, and the link must still be busy
    // when handle_received() returns.
    sink.hold_on_card = &link;
    link.handle_received(card_report_frame(1, 0x1, ReaderDirection::entry));
    EXPECT_TRUE(link.busy()) << "a repeated-card window keeps busy";
    tick();
    EXPECT_EQ(sink.polls_seen, 0);
    link.release_busy();
    tick();
    EXPECT_EQ(sink.polls_seen, 1);

    sink.claim = true;
    tick();
    EXPECT_EQ(sink.polls_seen, 1);
    sink.claim = false;

    link.set_closing();
    tick();
    // Once closing, the link must ignore what it receives as well as stop polling, so the sink
    // sees no contact.
    link.handle_received(status_report_frame(1, 0x01));
    EXPECT_EQ(sink.polls_seen, 1);
    EXPECT_TRUE(sink.contacts.isEmpty());
}

// The server listens so that a wrong connect would be seen as a pending connection. Station 300
// does not fit the single station byte of a frame and is treated like no station.
TEST(LinkNoReader, StationZeroOrEmptyNeverConnectsAndSaysReaderDisabled)
{
    FakeClock clock(kStart);
    ScopedClock scoped(clock);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    for (const QString &station : {u"0"_s, QString(), u"300"_s}) {
        ControllerLink link(
            LinkSettings{station, u"127.0.0.1"_s, QString::number(server.serverPort()), u"pw"_s});
        Watch watch(link);
        link.start();
        // Lets the event loop run, so a connect started by mistake would have time to arrive.
        QTest::qWait(50);
        EXPECT_EQ(watch.messages, QStringList{u"10:00:00卡機停用"_s}) << station.toStdString();
        EXPECT_FALSE(link.polling());
        EXPECT_FALSE(link.reconnecting());
        EXPECT_FALSE(link.online());
        EXPECT_FALSE(server.hasPendingConnections()) << station.toStdString();
    }
}

// The link against simulated controllers over loopback.
class LinkWithSimulator : public ::testing::Test
{
protected:
    // The controller is added first because the link needs its port. It expects the password as
    // cp950 bytes, while the link gets it as text and has to encode it itself.
    LinkWithSimulator()
    {
        sim.set_split_delay_ms(20);
        port = sim.add_controller(0, 3, login);
        link = std::make_unique<ControllerLink>(
            LinkSettings{u"3"_s, u"127.0.0.1"_s, QString::number(port), u"門禁 pw"_s});
        link->set_sink(&sink);
        watch = std::make_unique<Watch>(*link);
    }

    void start_and_log_in()
    {
        link->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.logged_in(port) && link->polling(); }));
    }

    // One tick, and the poll seen by the controller.
    void tick()
    {
        const int before = sim.stats(port)->polls;
        clock.advance_ms(1000);
        link->poll_tick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.stats(port)->polls == before + 1; }));
    }

    bool wait_for_events(qsizetype count)
    {
        return QTest::qWaitFor([&] { return sink.events.size() >= count; });
    }

    const QByteArray login = encode_cp950(u"門禁 pw");
    FakeClock clock{kStart};
    ScopedClock scoped{clock};
    CardReaderSimulator sim;
    quint16 port = 0;
    RecordingSink sink;
    std::unique_ptr<ControllerLink> link;
    std::unique_ptr<Watch> watch;
};

TEST_F(LinkWithSimulator, LogsInOnceByteForByteThenPollsOncePerTick)
{
    ASSERT_NE(port, 0);
    start_and_log_in();
    EXPECT_EQ(watch->messages, QStringList{u"10:00:00 卡機伺服器已連線"_s});
    EXPECT_EQ(watch->connections, QList<bool>{true});
    for (int i = 0; i < 3; ++i)
        tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.contacts.size() == 3; }));

    const ControllerStats &stats = *sim.stats(port);
    // The session holds all bytes received on one connection, so this also rules out a second
    // login or stray bytes between the polls.
    EXPECT_EQ(stats.sessions, QList<QByteArray>{login + poll_frame(3).repeated(3)});
    EXPECT_EQ(stats.logins, 1);
    EXPECT_TRUE(link->online());
    EXPECT_EQ(link->door_state(), 0);
}

TEST_F(LinkWithSimulator, SendOperationsReachTheController)
{
    // There is no connection yet, so the call must return false.
    EXPECT_FALSE(link->Key_Beep(3)) << "a failed send is reported";
    start_and_log_in();
    EXPECT_TRUE(link->Key_Beep(3));
    link->Error_Beep(3);
    link->Relay_On(3);
    link->Alarm_On(3, alarm_code::on);
    link->Alarm_On(3, alarm_code::special);
    const ControllerStats &stats = *sim.stats(port);
    // One connection delivers in order and the alarm codes go out last, so once both have arrived
    // the beeps and the relay command have too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stats.alarm_codes.size() == 2; }));
    EXPECT_EQ(stats.key_beeps, 1);
    EXPECT_EQ(stats.error_beeps, 1);
    EXPECT_EQ(stats.relay_ons, 1);
    EXPECT_EQ(stats.alarm_codes, (QList<std::uint8_t>{0x85, 0x87}));
    EXPECT_TRUE(link->polling()) << "the poll timer is restarted after Relay_On and Alarm_On";
}

TEST_F(LinkWithSimulator, RestartedControllerIsReconnectedWithANewLogin)
{
    start_and_log_in();
    tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->door_state() == 0; }));

    sim.remove_controller(port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->reconnecting(); }));
    // One tick has passed since the start, hence 10:00:01; the 20 s added below give 10:00:21 for
    // the second login.
    EXPECT_EQ(watch->messages.last(), u"10:00:01 卡機伺服器連線中斷");
    EXPECT_FALSE(link->polling());
    EXPECT_FALSE(link->online());
    EXPECT_EQ(link->door_state(), -1);
    EXPECT_EQ(watch->connections, (QList<bool>{true, false}));

    // The same port must be used again, as the link still has the old one in its settings.
    ASSERT_EQ(sim.add_controller(port, 3, login), port);
    clock.advance_ms(20000);
    link->reconnect_tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.logged_in(port) && link->polling(); }));
    EXPECT_FALSE(link->reconnecting());
    // The new controller starts with an empty record, so a single login proves that nothing left
    // from the old connection was sent on.
    EXPECT_EQ(sim.stats(port)->sessions, QList<QByteArray>{login});
    EXPECT_EQ(watch->messages.last(), u"10:00:21 卡機伺服器已連線");
    EXPECT_EQ(watch->messages.size(), 3);
}

TEST_F(LinkWithSimulator, RefusedConnectIsAnErrorAndRetried)
{
    // With nobody listening on the port, the connect is refused instead of left waiting.
    sim.remove_controller(port);
    link->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watch->messages.isEmpty(); }));
    EXPECT_EQ(watch->messages, QStringList{u"10:00:00 卡機伺服器連線錯誤"_s});
    EXPECT_TRUE(link->reconnecting());
    EXPECT_EQ(link->door_state(), -1);
}

TEST_F(LinkWithSimulator, ConnectUnansweredForAPeriodIsAnErrorAndTriedAgain)
{
    link->start();
    EXPECT_TRUE(link->reconnecting()) << "the 20 s timer watches the first connect";
    // The tick comes while the connect is still under way (no event was served).
    clock.advance_ms(20000);
    link->reconnect_tick();
    EXPECT_EQ(watch->messages, QStringList{u"10:00:20 卡機伺服器連線錯誤"_s});
    EXPECT_EQ(link->door_state(), -1);
    // The tick has given up the first connect and begun another, which now completes because the
    // event loop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.logged_in(port) && link->polling(); }));
    EXPECT_EQ(watch->messages.last(), u"10:00:20 卡機伺服器已連線");
    EXPECT_FALSE(link->reconnecting());
}

TEST_F(LinkWithSimulator, ResetIsAnErrorAndOrderlyCloseIsADisconnect)
{
    struct Case
    {
        bool (CardReaderSimulator::*breaks)(quint16);
        const char16_t *message;
    };
    start_and_log_in();
    for (const Case &c : {Case{&CardReaderSimulator::reset, u"10:00:00 卡機伺服器連線錯誤"},
                          Case{&CardReaderSimulator::drop, u"10:00:00 卡機伺服器連線中斷"}}) {
        // Clears the message of the last login, so only the one for this break is compared.
        watch->messages.clear();
        ASSERT_TRUE((sim.*c.breaks)(port));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watch->messages.isEmpty(); }));
        EXPECT_EQ(watch->messages, QStringList{QString::fromUtf16(c.message)});
        EXPECT_TRUE(link->reconnecting());
        link->reconnect_tick();
        // Logged in: the controller has read all it was sent, so its close is orderly.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.logged_in(port) && link->polling(); }));
    }
}

TEST_F(LinkWithSimulator, SilentControllerShowsOffLineAndReturns)
{
    start_and_log_in();
    tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.contacts.size() == 1; }));
    sim.set_silent(port, true);
    int ticks = 0;
    while (link->online() && ticks < 30) {
        tick();
        ++ticks;
    }
    // The last answer came at 10:00:01 and silence is noticed after more than 15 s, so at
    // 10:00:17, the 16th tick. The limit of 30 ends the loop if it is not noticed.
    EXPECT_EQ(ticks, 16) << "off line at the first tick more than 15 s after the last answer";
    EXPECT_TRUE(watch->messages.last().endsWith(u"10:00:17 卡機無回應"));

    sim.set_silent(port, false);
    tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.contacts.size() == 2; }));
    // The answer arrives after the tick that asked for it, so only the next tick can show the link
    // on line again.
    tick();
    EXPECT_TRUE(link->online());
    EXPECT_TRUE(link->connected()) << "a silent controller is not reconnected";
}

TEST_F(LinkWithSimulator, MergedAndSplitFramesAreAllHandled)
{
    start_and_log_in();
    // Merged, both reports come in one piece; split, each comes in parts 20 ms apart. All four
    // must arrive whole and in order.
    sim.set_merge(port, true);
    sim.send_card(port, 0x002A3039, ReaderDirection::entry);
    sim.send_keypad(port, 1234);
    ASSERT_TRUE(wait_for_events(2));

    sim.set_merge(port, false);
    sim.set_split(port, true);
    sim.send_card(port, 0x01020304, ReaderDirection::exit);
    sim.send_keypad(port, 65535);
    ASSERT_TRUE(wait_for_events(4));
    // 0x0304 is 772, shown as 00772, and 65535 is the largest 16-bit code and fills all five
    // digits.
    EXPECT_EQ(sink.events, (QStringList{u"card 002A3039 12345 in"_s, u"key 01234"_s,
                                        u"card 01020304 00772 out"_s, u"key 65535"_s}));
    EXPECT_TRUE(watch->messages.size() == 1) << "nothing but the connect message";
}

} // namespace
} // namespace vestra
