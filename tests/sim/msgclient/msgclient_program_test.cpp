/*
 * Runs the msgclient program as a child process against a message service living in the test
 * process, so both ends can be checked: what the program prints, and what its commands leave in
 * the station state. Commands go to the child's stdin and its output collects in one string that
 * the tests search. The service answers from this thread's event loop, so waits for an answer go
 * through QTest::qWaitFor; a blocking wait would keep the service from running. Exit codes and
 * usage errors are checked last, without a service.
 */
#include "station/cards/card_registry.h"
#include "station/message/message_service.h"
#include "station/station_state.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

constexpr int wait_ms = 30000; // only reached when something is broken

// The program has to lie in the same directory as the test binary; the working directory does not
// matter.
QString program()
{
    return QCoreApplication::applicationDirPath() + u"/msgclient"_s;
}

// The program as a guard would run it, against a station's service in this
// process: what it prints for each message and what its commands do.
class MsgclientProgram : public ::testing::Test
{
protected:
    // Doors are numbered from 0, so last_door is 1 for two doors. A card's third field sets its
    // rights: "51" logs in as level 5 with door mask 1, while "2" gives level 2 and no door.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        state.resize_doors(2);
        state.last_door = 1;
        state.door_info = {u"大門,10.0.0.1,80,1,admin,pw,1"_s, u"後門,10.0.0.2,80,1,u,p,2"_s};
        state.door_state = {2, 0};
        for (const Card &card : {Card{u"0000000007"_s, u"王小明"_s, u"51"_s, {}, u"pw"_s},
                                 Card{u"0000000100"_s, u"甲"_s, u"2"_s, {}, u"x"_s},
                                 Card{u"0000000101"_s, u"乙"_s, u"2"_s, {}, u"x"_s}})
            ASSERT_TRUE(cards.append(card));
        // Port 0 lets the system pick a free port, which the tests read back with service.port().
        ASSERT_TRUE(service.start(0, QHostAddress::LocalHost));
    }
    // A failed ASSERT leaves a test before its quit command, so a child that is still running is
    // killed here.
    void TearDown() override
    {
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(wait_ms);
        }
    }

    void start(const QStringList &args)
    {
        client.start(program(), args);
        ASSERT_TRUE(client.waitForStarted(wait_ms));
    }
    // Output so far holds text; the service runs in this thread meanwhile.
    bool printed(const QString &text)
    {
        return QTest::qWaitFor(
            [&] {
                out += QString::fromUtf8(client.readAllStandardOutput());
                return out.contains(text);
            },
            wait_ms);
    }

    // The order of these members matters: cards takes a path inside dir, and service is built on
    // state and cards, so it has to be destroyed before them.
    QTemporaryDir dir;
    StationState state;
    CardRegistry cards{dir.filePath(u"Card_Data.txt"_s)};
    MessageService service{state, cards};
    QProcess client;
    QString out;
};

// Follows one session from login to quit. Each step waits for its result before the next begins,
// because the later checks build on the state left by the earlier ones.
TEST_F(MsgclientProgram, LogsInPrintsWhatComesAndSendsCommands)
{
    start({u"127.0.0.1"_s, QString::number(service.port()), u"0000000007"_s, u"pw"_s, u"守衛"_s});
    ASSERT_TRUE(printed(u"client1: logged in: level 5, door mask 1"_s)) << out.toStdString();
    EXPECT_EQ(service.online_list(), QStringList{u"01  0000000007  守衛  127.0.0.1"_s});
    EXPECT_TRUE(QRegularExpression(u"^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} client1: connected$"_s,
                                   QRegularExpression::MultilineOption)
                    .match(out)
                    .hasMatch())
        << "each line starts with a time stamp and the client's name: " << out.toStdString();

    // Five commands go out in one write and must be answered one by one. Door 7 does not exist and
    // gets "none"; the search for 乙 from index 0 ends at index 2, the third card added in SetUp.
    client.write("door 1\nstate 0\ndoor 7\ncard 0\nfind 乙 0\n");
    for (const QString &answer :
         {u"client1: door 1: 後門,10.0.0.2,80,1,u,p,2"_s, u"client1: query 0 #0: 2"_s,
          u"client1: door 7: none"_s, u"client1: query 2 #0: 0000000007-王小明-51-"_s,
          u"client1: query 3 #2: 0000000101-乙-2-"_s})
        EXPECT_TRUE(printed(answer)) << answer.toStdString() << "\n" << out.toStdString();

    client.write("open 0\n");
    // The effect is awaited in the station state, not in the output. The card stored with the
    // command is the one the client logged in with.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.remote_cmd[0].isEmpty(); }, wait_ms));
    EXPECT_EQ(state.remote_card[0], u"0000000007");
    EXPECT_EQ(state.remote_cmd[0], u"0");

    // Two more clients in the same process, level 2 with no door in their
    // mask; notices reach all three, door events only the one whose mask
    // covers the door.
    client.write("spawn 2 100 x\n");
    // The new clients take consecutive card numbers from 100 on, so client3 logs in with
    // 0000000101. The program's own count does not prove that the service has seen the logins,
    // hence the second wait.
    ASSERT_TRUE(printed(u"3 clients"_s)) << out.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.online_list().size() == 3; }, wait_ms));
    EXPECT_EQ(service.online_list()[2], u"03  0000000101  client3  127.0.0.1");
    client.write("subscribe\n");
    for (const QString &answer :
         {u"client1: subscribed: doors 11"_s, u"client2: subscribed: doors 00"_s,
          u"client3: subscribed: doors 00"_s})
        EXPECT_TRUE(printed(answer)) << answer.toStdString() << "\n" << out.toStdString();
    // Fed after the three subscriptions are confirmed, so a client that misses the event does so
    // because of its mask and not because it joined late.
    state.feed_message(0, u"大門"_s, u"09:15:00 遙控開門:0000000007"_s);
    // One flag for each door: {0, 1} is printed as "doorbell 01".
    state.bell_flag = {0, 1};
    service.second_tick();
    // An operator's text that looks like a door's line is still a broadcast.
    ASSERT_TRUE(service.broadcast(u"0:大門/09:15:00 停電演習"_s));
    for (const QString &name : {u"client1"_s, u"client2"_s, u"client3"_s}) {
        for (const QString &line :
             {u": doorbell 01"_s, u": broadcast: 0:大門/09:15:00 停電演習"_s}) {
            const QString expected = name + line;
            EXPECT_TRUE(printed(expected)) << expected.toStdString();
        }
    }
    EXPECT_TRUE(printed(u"client1: event: door 0: 大門/09:15:00 遙控開門:0000000007"_s));
    // Counted after the later broadcast has been looked for at all three clients. An event shown
    // by client2 or client3, or the broadcast taken for an event, would raise the count above 1.
    EXPECT_EQ(out.count(u": event: "_s), 1) << out.toStdString();

    client.write("quit\n");
    ASSERT_TRUE(client.waitForFinished(wait_ms));
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.client_count() == 0; }, wait_ms));
}

// A refused login leaves the program running and reading commands, so the service itself has to
// turn the command down.
TEST_F(MsgclientProgram, RefusedLoginAndBadCommandLines)
{
    start({u"127.0.0.1"_s, QString::number(service.port()), u"0000000007"_s, u"wrong"_s, u"x"_s});
    ASSERT_TRUE(printed(u"client1: login refused"_s)) << out.toStdString();
    client.write("open 0\nopen\n");
    EXPECT_TRUE(printed(u"commands:"_s)) << "a command without its number gets the help";
    // Waits until the service reports the refusal. Without this, the empty remote_card below could
    // just mean that the command had not arrived yet.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return service.connection_message().contains(u"未登入或權限不足"); }, wait_ms));
    EXPECT_TRUE(state.remote_card[0].isEmpty()) << "no command without a login";
    client.write("quit\n");
    ASSERT_TRUE(client.waitForFinished(wait_ms));
    EXPECT_EQ(client.exitCode(), 0);

    struct Case
    {
        QStringList args;
        int exit_code;
    };
    // The bad lines are, in order: no arguments, no port, a port that is not a number, a card with
    // nothing after it, and an unknown option.
    for (const Case &c :
         {Case{{u"--help"_s}, 0}, Case{{}, 2}, Case{{u"127.0.0.1"_s}, 2},
          Case{{u"127.0.0.1"_s, u"port"_s}, 2}, Case{{u"127.0.0.1"_s, u"1001"_s, u"card"_s}, 2},
          Case{{u"--bogus"_s}, 2}}) {
        QProcess run;
        run.start(program(), c.args);
        ASSERT_TRUE(run.waitForFinished(wait_ms));
        EXPECT_EQ(run.exitCode(), c.exit_code) << c.args.join(u' ').toStdString();
        const QByteArray printed = run.readAllStandardOutput();
        const QByteArray err = run.readAllStandardError();
        if (c.exit_code == 0) {
            EXPECT_TRUE(printed.startsWith("usage: msgclient HOST PORT")) << printed.constData();
        } else {
            // A wrong command line: one line on stderr, nothing else.
            EXPECT_TRUE(printed.isEmpty()) << c.args.join(u' ').toStdString();
            EXPECT_EQ(err.count('\n'), 1) << err.constData();
            EXPECT_TRUE(err.startsWith("msgclient: ")) << err.constData();
        }
    }
}

} // namespace
} // namespace vestra
