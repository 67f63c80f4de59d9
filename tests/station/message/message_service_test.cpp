/*
 * Drives a MessageService over real loopback sockets and checks its answers byte by byte, along
 * with the state it changes, such as the client list, the connection message and the command
 * tables in StationState. Service and clients share one thread, so nothing moves until a test
 * turns the event loop, which take(), ask() and the waits do. The fixture fills doors and cards
 * before the service starts, and a fake clock stands at 09:15:00 until a test advances it. Tests
 * call the tick methods directly instead of waiting for timers.
 */
#include "common/clock.h"
#include "station/cards/card_registry.h"
#include "station/message/message_codec.h"
#include "station/message/message_service.h"
#include "station/station_state.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// A client speaking raw bytes, so the test sees exactly what crosses the wire.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        connected = QTest::qWaitFor(
            [&] { return socket.state() == QAbstractSocket::ConnectedState; }, 3000);
    }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    // Everything received until nothing more comes for a moment; the
    // service runs in this thread, so the event loop turns meanwhile.
    QByteArray take(int quiet_ms = 60)
    {
        QByteArray bytes;
        QElapsedTimer quiet;
        quiet.start();
        // The quiet time starts anew with each arrival, so a reply in several pieces is collected
        // whole; an expected silence costs the full quiet_ms.
        while (quiet.elapsed() < quiet_ms) {
            QTest::qWait(2);
            if (socket.bytesAvailable() > 0) {
                bytes += socket.readAll();
                quiet.restart();
            }
        }
        return bytes;
    }
    QByteArray ask(const QByteArray &bytes)
    {
        send(bytes);
        return take();
    }
    bool closed_by_peer()
    {
        // Unread bytes are dropped during the wait, so an answer that matters has to be taken
        // first.
        return QTest::qWaitFor([&] {
            socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        });
    }

    QTcpSocket socket;
    bool connected = false;
};

QByteArray msg(int type, const QStringList &fields)
{
    return encode_message(type, fields);
}

class MessageServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Four doors; doors 0 and 1 have reader stations 1 and 3.
        state.resize_doors(4);
        state.last_door = 3;
        // The last value of each entry is the reader station: 1, 3, none (0) and 4.
        state.door_info = {u"大門,10.0.0.1,80,1,admin,pw,1"_s, u"後門,10.0.0.2,80,1,u,p,3"_s,
                           u"倉庫,10.0.0.3,80,1,u,p,0"_s, u"側門,10.0.0.4,80,1,u,p,4"_s};
        state.door_state = {0, 1, 2, -1};
        // The third value of a card joins level and station mask: "4101" is level 4 with mask
        // "101", whose first and third digits allow stations 1 and 3. "5" carries no mask and is
        // not held to one, while "2" without a mask is left with no door.
        for (const Card &card : {Card{u"0000012345"_s, u"王小明"_s, u"4101"_s, {}, u"pw4"_s},
                                 Card{u"0000012346"_s, u"陳恒"_s, u"5"_s, u"10"_s, u"pw5"_s},
                                 Card{u"0000012347"_s, u"林"_s, u"3"_s, {}, u"pw3"_s},
                                 Card{u"0000012348"_s, u"停用"_s, u"0"_s, {}, u"pw0"_s},
                                 Card{u"0000012349"_s, u"無密碼"_s, u"5"_s, {}, {}},
                                 Card{u"0000012350"_s, u"看"_s, u"2"_s, {}, u"pw2"_s},
                                 Card{u"0000012351"_s, u"訪"_s, u"1111"_s, {}, u"pw1"_s}})
            ASSERT_TRUE(cards.append(card));
        // Port 0 lets the system pick a free one; client() asks the service which it got.
        ASSERT_TRUE(service.start(0, QHostAddress::LocalHost));
    }

    std::unique_ptr<RawClient> client()
    {
        auto c = std::make_unique<RawClient>(service.port());
        EXPECT_TRUE(c->connected);
        return c;
    }
    // A client logged in with card number 1234n and password "pw" + level.
    std::unique_ptr<RawClient> logged_in(const QString &card_no, const QString &password)
    {
        auto c = client();
        // ask() also uses up the login answer, so the first take() in a test sees only what came
        // later.
        const QByteArray reply = c->ask(msg(message_type::login, {card_no, password, u"guard"_s}));
        EXPECT_NE(reply, msg(message_type::login, {u"0"_s})) << card_no.toStdString();
        return c;
    }

    // The order matters: the card file lives in dir, use_clock is built from clock, and service
    // works on state and cards, so it is declared last and destroyed first.
    QTemporaryDir dir;
    FakeClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 15, 0))};
    ScopedClock use_clock{clock};
    StationState state;
    CardRegistry cards{dir.filePath(u"Card_Data.txt"_s)};
    MessageService service{state, cards};
};

TEST_F(MessageServiceTest, LoginGetsLevelAndMaskAndAListLine)
{
    auto c = client();
    // A client can be connected before the service has accepted it, so the count is waited for,
    // not read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.client_count() == 1; }));
    EXPECT_EQ(service.connection_message(), u"09:15:00 127.0.0.1 登入");
    EXPECT_EQ(c->ask(msg(1, {u"0000012345"_s, u"pw4"_s, u"守衛"_s})),
              QByteArray("@\r\n\x01\r\n4\r\n101\r\n%"));
    EXPECT_EQ(service.online_list(), QStringList{u"01  0000012345  守衛  127.0.0.1"_s});

    c->socket.disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.client_count() == 0; }));
    EXPECT_EQ(service.connection_message(), u"09:15:00 01  0000012345  守衛  127.0.0.1中斷");
    EXPECT_TRUE(service.online_list().isEmpty());
}

TEST_F(MessageServiceTest, RefusedLoginsAnswerZeroAndFiveCloseTheConnection)
{
    // Stays online throughout, so the first attempt below fails although its password is right.
    auto first = logged_in(u"0000012345"_s, u"pw4"_s);
    const QByteArray refused = msg(1, {u"0"_s});
    auto c = client();
    const QList<QStringList> attempts = {
        {u"0000012345"_s, u"pw4"_s, u"again"_s}, // the same card twice
        {u"0000012348"_s, u"pw0"_s, u"x"_s},     // level 0
        {u"0000012349"_s, u""_s, u"x"_s},        // empty password
        {u"0000012346"_s, u"PW5"_s, u"x"_s},     // wrong password
        {u"9999999999"_s, u"pw"_s, u"x"_s},      // no such card
    };
    for (const QStringList &attempt : attempts)
        EXPECT_EQ(c->ask(msg(1, attempt)), refused) << attempt.join(u' ').toStdString();
    // The fifth refusal is still answered: the loop has read its reply before the close is waited
    // for.
    EXPECT_TRUE(c->closed_by_peer());
    EXPECT_EQ(service.online_list().size(), 1);
}

TEST_F(MessageServiceTest, DoorDataAndQueriesFollowTheTables)
{
    auto c = logged_in(u"0000012346"_s, u"pw5"_s);
    EXPECT_EQ(c->ask(msg(2, {u"1"_s})), msg(2, {u"1"_s, u"後門,10.0.0.2,80,1,u,p,3"_s}));
    // A door number outside the table, or text that is no number, is echoed with the single
    // character U+0002 in place of the door data.
    EXPECT_EQ(c->ask(msg(2, {u"4"_s})), msg(2, {u"4"_s, QString(QChar(2))}));
    EXPECT_EQ(c->ask(msg(2, {u"abc"_s})), msg(2, {u"abc"_s, QString(QChar(2))}));
    // First field 0 asks for a door's state: door 2 has 2. Door 20 doesn't exist and gets -2,
    // which differs from the -1 held by door 3.
    EXPECT_EQ(c->ask(msg(6, {u"0"_s, u"2"_s})), msg(6, {u"0"_s, u"2"_s, u"2"_s}));
    EXPECT_EQ(c->ask(msg(6, {u"1"_s, u"20"_s})), msg(6, {u"1"_s, u"20"_s, u"-2"_s}));
    EXPECT_EQ(c->ask(msg(6, {u"2"_s, u"1"_s})),
              msg(6, {u"2"_s, u"1"_s, u"0000012346-陳恒-5-10"_s}));
    EXPECT_EQ(c->ask(msg(6, {u"2"_s, u"999"_s})), QByteArray()) << "an empty slot";
    // First field 3 searches by name from the given index and answers with the index of the hit.
    // 陳恒 sits at 1, so a search from 0 finds it, and one from 2 runs past it to the closing 1000
    // answer.
    EXPECT_EQ(c->ask(msg(6, {u"3"_s, u"0"_s, u"陳恒"_s})),
              msg(6, {u"3"_s, u"1"_s, u"0000012346-陳恒-5-10"_s}));
    EXPECT_EQ(c->ask(msg(6, {u"3"_s, u"2"_s, u"陳恒"_s})),
              msg(6, {u"3"_s, u"1000"_s, u"查詢結束"_s}));
    EXPECT_EQ(c->ask(msg(6, {u"3"_s, u"0"_s, u"nobody"_s})),
              msg(6, {u"3"_s, u"1000"_s, u"查詢結束"_s}));
    EXPECT_EQ(c->ask(msg(6, {u"9"_s, u"0"_s})), QByteArray());
    EXPECT_EQ(c->ask(msg(6, {})), QByteArray()) << "short: no answer, no crash";
}

TEST_F(MessageServiceTest, LevelsDecideWhatIsAnsweredAndDone)
{
    auto anonymous = client();
    auto viewer = logged_in(u"0000012350"_s, u"pw2"_s);     // level 2
    auto querier = logged_in(u"0000012347"_s, u"pw3"_s);    // level 3
    auto controller = logged_in(u"0000012345"_s, u"pw4"_s); // level 4, stations 1 and 3 (mask 101)
    const QByteArray query = msg(6, {u"0"_s, u"0"_s});

    EXPECT_EQ(anonymous->ask(msg(2, {u"0"_s})), QByteArray());
    EXPECT_EQ(service.connection_message(), u"09:15:00 127.0.0.1 未登入或權限不足，訊息不予處理");
    EXPECT_EQ(anonymous->ask(query), QByteArray());
    EXPECT_EQ(anonymous->ask(msg(3, {u"0"_s, u"x"_s, u"0"_s})), QByteArray());
    EXPECT_TRUE(state.remote_card[0].isEmpty()) << "no command before a login";

    EXPECT_NE(viewer->ask(msg(2, {u"0"_s})), QByteArray());
    EXPECT_EQ(viewer->ask(query), QByteArray());
    EXPECT_NE(querier->ask(query), QByteArray());
    // Ignored for level 3: door 0 stays empty in the tables checked below.
    querier->send(msg(3, {u"0"_s, u"x"_s, u"0"_s}));
    controller->send(msg(3, {u"3"_s, u"x"_s, u"1"_s})); // station 4: outside the mask
    // Door 1 has station 3, which mask 101 allows. The card text sent by the client is not used:
    // the command is stored under the card of the login.
    controller->send(msg(3, {u"1"_s, u"someone else"_s, u"2"_s}));
    // The result is not looked at; the call turns the event loop long enough for the service to
    // handle the commands of both clients.
    controller->take();
    EXPECT_EQ(state.remote_card, QStringList({{}, u"0000012345"_s, {}, {}}));
    EXPECT_EQ(state.remote_cmd, QStringList({{}, u"2"_s, {}, {}}));

    auto unlimited = logged_in(u"0000012346"_s, u"pw5"_s);
    unlimited->send(msg(3, {u"3"_s, u"x"_s, u"0"_s}));
    unlimited->send(msg(3, {u"2"_s, u"x"_s, u"9"_s})); // no such command
    unlimited->send(msg(3, {u"7"_s, u"x"_s, u"0"_s})); // no such door
    unlimited->take();
    // Only door 3 is new. Level 5 is not bound to a mask, while command 9 leaves door 2 empty and
    // door 7 leaves the lists at four entries.
    EXPECT_EQ(state.remote_card, QStringList({{}, u"0000012345"_s, {}, u"0000012346"_s}));
    EXPECT_EQ(state.remote_cmd, QStringList({{}, u"2"_s, {}, u"0"_s}));
}

TEST_F(MessageServiceTest, MessagesSplitOrJoinedByTcpAreTakenWhole)
{
    auto c = logged_in(u"0000012346"_s, u"pw5"_s);
    const QByteArray a = msg(6, {u"0"_s, u"1"_s});
    // The 13 bytes go out as 3, 4 and 6, and no answer may come until the closing "%" is there.
    c->send(a.left(3));
    EXPECT_EQ(c->take(), QByteArray());
    c->send(a.mid(3, 4));
    EXPECT_EQ(c->take(), QByteArray());
    EXPECT_EQ(c->ask(a.mid(7)), msg(6, {u"0"_s, u"1"_s, u"1"_s}));
    EXPECT_EQ(c->ask(a + msg(6, {u"0"_s, u"2"_s})),
              msg(6, {u"0"_s, u"1"_s, u"1"_s}) + msg(6, {u"0"_s, u"2"_s, u"2"_s}));

    // A line end after "%" closes the connection, as does a stray byte.
    c->send(a + "\r\n");
    EXPECT_TRUE(c->closed_by_peer());
    auto d = client();
    d->send("hello");
    EXPECT_TRUE(d->closed_by_peer());
}

TEST_F(MessageServiceTest, DoorbellsAndAlarmsReachLoggedInClients)
{
    auto c = logged_in(u"0000012346"_s, u"pw5"_s);
    auto anonymous = client();
    QSignalSpy sounds(&service, &MessageService::sound);
    state.bell_flag = {0, 1, 0, 1};
    service.second_tick();
    EXPECT_EQ(c->take(), msg(4, {u"0101"_s}));
    // The flags are cleared once reported, which is why the next tick has nothing to send.
    EXPECT_EQ(state.bell_flag, QList<int>({0, 0, 0, 0}));
    clock.advance_ms(1000);
    service.second_tick();
    EXPECT_EQ(c->take(), QByteArray());
    EXPECT_EQ(anonymous->take(), QByteArray());
    ASSERT_EQ(sounds.size(), 1);
    EXPECT_EQ(sounds[0][0].toString(), u"doorbell.wav");

    struct Step
    {
        QList<int> flags;
        bool sent;
    };
    // An alarm message is due only when some door's flag rises: 0100 at first, then 0110 as door 2
    // joins. Falling back to 0100 or to 0000 sends nothing, and after that reset 0100 counts as
    // new.
    for (const Step &step :
         {Step{{0, 1, 0, 0}, true}, Step{{0, 1, 1, 0}, true}, Step{{0, 1, 0, 0}, false},
          Step{{0, 0, 0, 0}, false}, Step{{0, 1, 0, 0}, true}}) {
        clock.advance_ms(1000);
        state.alarm_flag = step.flags;
        service.second_tick();
        EXPECT_EQ(service.alarm_timer_running(), step.sent);
        if (service.alarm_timer_running())
            service.alarm_tick();
        QString text;
        for (int flag : step.flags)
            text += QString::number(flag);
        EXPECT_EQ(c->take(), step.sent ? msg(5, {text}) : QByteArray()) << text.toStdString();
    }
}

TEST_F(MessageServiceTest, DoorEventsGoOnlyToSubscribersForTheDoorsTheirMaskAllows)
{
    // Its mask 111 would allow stations 1 to 3, so the silence below is due to the level alone.
    auto visitor = logged_in(u"0000012351"_s, u"pw1"_s);    // level 1
    auto viewer = logged_in(u"0000012350"_s, u"pw2"_s);     // level 2, no door in its mask
    auto controller = logged_in(u"0000012345"_s, u"pw4"_s); // level 4, stations 1 and 3
    auto unlimited = logged_in(u"0000012346"_s, u"pw5"_s);  // level 5
    auto quiet = logged_in(u"0000012347"_s, u"pw3"_s);      // logged in, never asks
    auto anonymous = client();

    // The answer names the doors that will be followed; doors 0 to 3 have
    // reader stations 1, 3, none and 4.
    const QByteArray subscribe("@\r\n\x07\r\n%");
    EXPECT_EQ(visitor->ask(subscribe), QByteArray()) << "level 1 may not";
    EXPECT_EQ(anonymous->ask(subscribe), QByteArray()) << "nor may a client not logged in";
    EXPECT_EQ(viewer->ask(subscribe), QByteArray("@\r\n\x07\r\n0000\r\n%"));
    EXPECT_EQ(controller->ask(subscribe), QByteArray("@\r\n\x07\r\n1100\r\n%"));
    EXPECT_EQ(unlimited->ask(subscribe), QByteArray("@\r\n\x07\r\n1111\r\n%"));

    // 後門 AB E1 AA F9, 遙控開門 BB BB B1 B1 B6 7D AA F9.
    state.feed_message(1, u"後門"_s, u"09:15:00 遙控開門:0000012345"_s);
    const QByteArray back_door("@\r\n\x07\r\n1\r\n\xAB\xE1\xAA\xF9/09:15:00 "
                               "\xBB\xBB\xB1\xB1\xB6\x7D\xAA\xF9:0000012345\r\n%");
    EXPECT_EQ(controller->take(), back_door);
    EXPECT_EQ(unlimited->take(), back_door);
    // A door without a reader, for level 5 only. 倉庫 AD DC AE 77, 卡機停用
    // A5 64 BE F7 B0 B1 A5 CE.
    state.feed_message(2, u"倉庫"_s, u"09:15:01 卡機停用"_s);
    EXPECT_EQ(unlimited->take(), QByteArray("@\r\n\x07\r\n2\r\n\xAD\xDC\xAE\x77/09:15:01 "
                                            "\xA5\x64\xBE\xF7\xB0\xB1\xA5\xCE\r\n%"));
    EXPECT_EQ(controller->take(), QByteArray());
    // Each is left out for a different reason: level too low, empty mask, no subscription, no
    // login.
    for (RawClient *other : {visitor.get(), viewer.get(), quiet.get(), anonymous.get()})
        EXPECT_EQ(other->take(), QByteArray());
}

TEST_F(MessageServiceTest, StillPlayHoldsASoundForItsPeriod)
{
    // A false answer itself starts the period, so the call is more than a question: two seconds
    // from 09:15:00 hold back 09:15:01 and 09:15:02, and 09:15:03 is free.
    EXPECT_FALSE(service.StillPlay(2)); // 09:15:00 starts a period
    clock.advance_ms(1000);
    EXPECT_TRUE(service.StillPlay(2));
    clock.advance_ms(1000);
    EXPECT_TRUE(service.StillPlay(2)); // 09:15:02: the period has run out
    clock.advance_ms(1000);
    EXPECT_FALSE(service.StillPlay(5)); // the next tick may play
}

TEST_F(MessageServiceTest, BroadcastReachesEverySlotAndSlotsAreReused)
{
    EXPECT_FALSE(service.broadcast(u"x"_s)) << "no client";
    auto a = client();
    auto b = logged_in(u"0000012345"_s, u"pw4"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.client_count() == 2; }));
    EXPECT_FALSE(service.broadcast({}));
    EXPECT_TRUE(service.broadcast(u"停電演習"_s));
    // A broadcast also goes to a client that has not logged in.
    EXPECT_EQ(a->take(), encode_broadcast(u"停電演習"_s));
    EXPECT_EQ(b->take(), encode_broadcast(u"停電演習"_s));

    a->socket.disconnectFromHost();
    // Without this wait slot 01 could still be occupied, and with 02 held by the other client the
    // new login would not get it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.client_count() == 1; }));
    auto c = logged_in(u"0000012346"_s, u"pw5"_s);
    EXPECT_TRUE(service.online_list().contains(u"01  0000012346  guard  127.0.0.1"_s))
        << "the lowest free slot is taken again";
}

TEST_F(MessageServiceTest, NinetyNineClientsAtMost)
{
    // Keeps the sockets open; a client destroyed inside the loop would give its slot back.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < MessageService::kMaxClients; ++i)
        clients.push_back(client());
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.client_count() == 99; }));
    // The connection succeeds first and is then closed by the service, so client() still sees it
    // as connected.
    auto extra = client();
    EXPECT_TRUE(extra->closed_by_peer());
    EXPECT_EQ(service.connection_message(), u"連線數已到達上限");
    EXPECT_EQ(service.client_count(), 99);
}

TEST_F(MessageServiceTest, PortInUseIsSaidAndTheServiceRunsOn)
{
    // Shares state and cards with the fixture's service, which already holds the port.
    MessageService second(state, cards);
    EXPECT_FALSE(second.start(service.port(), QHostAddress::LocalHost));
    EXPECT_TRUE(second.connection_message().startsWith(u"訊息伺服器無法開啟埠 "
                                                       + QString::number(service.port()) + u"："))
        << second.connection_message().toStdString();
    state.bell_flag = {1, 0, 0, 0};
    second.second_tick(); // no client, no crash
}

} // namespace
} // namespace vestra
