#include "common/clock.h"
#include "media/live/live_stream_client.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

constexpr int wait_ms = 10000; // only reached when something is broken

void append_be(QByteArray &out, quint32 value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// The header box of a one-stream clip with input 1 and the data box header,
// field by field as a video server sends them.
QByteArray clip_head()
{
    QByteArray out;
    append_be(out, 13, 4);
    out.append("dbhd", 4);
    append_be(out, 0, 4);
    out.append(char(0x0c)); // bit 2: mask present; layout 1 in bits 3-6
    out.append(char(0x40)); // mask low bits: input 1
    append_be(out, 0, 2);
    out.append('\0'); // no description
    append_be(out, 0, 4);
    out.append("data", 4);
    return out;
}

// A key picture of payload bytes at stamp, a local time, with no motion windows.
QByteArray key_picture(quint32 stamp, int milliseconds, QByteArrayView payload)
{
    QByteArray out;
    append_be(out, quint32(16 + payload.size()), 4);
    out.append("mp4v", 4);
    out.append('\0'); // key frame, all inputs low
    out.append('\0');
    out.append(char(0x20)); // local stamp
    append_be(out, 0, 2);
    append_be(out, stamp, 4);
    append_be(out, quint32(milliseconds), 2);
    out.append('\0'); // no extension
    out.append(payload);
    return out;
}

const QByteArray ok_head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n";

// A video server that answers each connection with the next of its answers,
// sent whole once the request has come, then closes it or leaves it open.
class ScriptedServer
{
public:
    enum class Then { close, stay_open };

    explicit ScriptedServer(QList<QByteArray> answers, Then then = Then::close)
        : answers_(std::move(answers))
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this, then] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                const QByteArray answer = answers_.value(connections_++);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, answer, then] {
                    socket->readAll();
                    socket->write(answer);
                    if (then == Then::close)
                        socket->disconnectFromHost();
                });
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }
    int connections() const { return connections_; }

private:
    QTcpServer server_;
    QList<QByteArray> answers_;
    int connections_ = 0;
};

// A port on this machine where nobody listens.
quint16 refused_port()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

class LiveStreamClientTest : public ::testing::Test
{
protected:
    VideoServerChannel channel(quint16 port) { return {u"127.0.0.1"_s, port, 1, {}, {}}; }

    // The wait before the next try, once the try under way has failed.
    qint64 wait_after_failure()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return client_.retry_due_ms().has_value(); }, wait_ms));
        return client_.retry_due_ms().value_or(0) - current_msecs_since_epoch();
    }

    // Lets the clock reach the next try and makes it.
    void retry()
    {
        clock_.set(QDateTime::fromMSecsSinceEpoch(*client_.retry_due_ms(), Qt::UTC));
        client_.check_stream();
        EXPECT_FALSE(client_.retry_due_ms()) << "a try is under way";
    }

    FakeClock clock_{QDateTime(QDate(2024, 3, 7), QTime(6, 5, 9), Qt::UTC)};
    ScopedClock use_clock_{clock_};
    LiveStreamClient client_;
    QSignalSpy failed_{&client_, &LiveStreamClient::connect_failed};
    QSignalSpy connected_{&client_, &LiveStreamClient::connected};
};

TEST_F(LiveStreamClientTest, BacksOffFromTheFirstToTheLongestWaitAndSaysSoOnce)
{
    client_.open(channel(refused_port()));
    QList<qint64> waits{wait_after_failure()};
    for (int i = 0; i < 6; ++i) {
        retry();
        waits.append(wait_after_failure());
    }
    EXPECT_EQ(waits, (QList<qint64>{2000, 4000, 8000, 16000, 20000, 20000, 20000}));
    EXPECT_EQ(failed_.size(), 1);

    // A try not yet due is not made; closing stops the tries for good.
    clock_.advance_ms(19999);
    client_.check_stream();
    EXPECT_TRUE(client_.retry_due_ms());
    client_.close();
    EXPECT_FALSE(client_.retry_due_ms());
    clock_.advance_ms(60000);
    client_.check_stream();
    EXPECT_FALSE(client_.retry_due_ms());
    EXPECT_EQ(failed_.size(), 1);
}

TEST_F(LiveStreamClientTest, AStreamThatCameBackStartsTheBackOffAgain)
{
    const QByteArray picture = key_picture(1709791509, 250, "picture one");
    const QByteArray later = key_picture(1709791510, 750, "picture two");
    ScriptedServer server({"HTTP/1.1 401 Unauthorized\r\n\r\n", "HTTP/1.1 503 Busy\r\n\r\n",
                           ok_head + clip_head() + picture + later});
    QList<QByteArray> packets;
    QList<qint64> running;
    QObject::connect(&client_, &LiveStreamClient::packet_received,
                     [&](const ClipPacket &packet, qint64 running_s) {
                         packets.append(packet.bytes);
                         running.append(running_s);
                     });
    client_.open(channel(server.port()));
    EXPECT_EQ(wait_after_failure(), 2000);
    retry();
    EXPECT_EQ(wait_after_failure(), 4000);
    retry();
    // The third answer is a stream: two pictures, then the server closes it.
    EXPECT_EQ(wait_after_failure(), 2000);
    EXPECT_EQ(server.connections(), 3);
    EXPECT_EQ(connected_.size(), 1);
    EXPECT_EQ(failed_.size(), 2) << "once for the refusals, once for the loss";
    EXPECT_EQ(packets, (QList<QByteArray>{picture, later}));
    EXPECT_EQ(running, (QList<qint64>{0, 1}));
    EXPECT_EQ(client_.header_bytes(), clip_head());
}

// Whatever a server answers that is not a stream fails the connect, once,
// and is tried again later; nothing of it counts as a packet. The server
// keeps the connection open, so only the reading can fail it (the fake
// clock stands still: the watchdog never finds it silent).
TEST_F(LiveStreamClientTest, AnAnswerThatIsNotAStreamFailsTheConnect)
{
    QByteArray bad_size = key_picture(1709791509, 0, "x");
    bad_size[0] = bad_size[1] = bad_size[2] = bad_size[3] = '\0';
    const struct
    {
        const char *what;
        QByteArray answer;
    } cases[] = {
        {"a refused login", "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic\r\n\r\n"},
        {"no status line", "hello\r\n\r\n" + clip_head()},
        {"a head that never ends", "HTTP/1.1 200 OK\r\n" + QByteArray(9000, 'x')},
        {"a body that is no clip", ok_head + QByteArray(64, '\x7f')},
        {"a packet of size 0", ok_head + clip_head() + bad_size},
        {"a packet larger than allowed",
         ok_head + clip_head() + QByteArray::fromHex("7fffffff6d703476") + QByteArray(24, '\0')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LiveStreamClient client;
        QSignalSpy failed(&client, &LiveStreamClient::connect_failed);
        QSignalSpy packets(&client, &LiveStreamClient::packet_received);
        ScriptedServer server({c.answer}, ScriptedServer::Then::stay_open);
        client.open(channel(server.port()));
        ASSERT_TRUE(failed.wait(wait_ms));
        EXPECT_EQ(failed.size(), 1);
        EXPECT_TRUE(client.retry_due_ms());
        EXPECT_FALSE(client.is_connected());
        EXPECT_TRUE(packets.isEmpty());
    }
}

} // namespace
} // namespace vestra
