/*
 * Runs simulated video servers inside the test process and talks to them over real loopback
 * sockets, as a viewer would: streams, still pictures, digital outputs, talk sound and failures on
 * demand. Pictures are made by explicit ticks under a fake clock, so their number and time stamps
 * are exact. What arrives is read back with the clip reader and decoder and, where installed, the
 * ffmpeg tool. Servers and clients share one thread, so a client gets its answer while the event
 * loop runs; tests that count pictures wait for the stream to be registered before they tick.
 */
#include "common/clock.h"
#include "media/clip/clip_reader.h"
#include "media/clip/clip_stream.h"
#include "media/clip/clip_writer.h"
#include "media/decode/video_decoder.h"
#include "sim/videoserver/video_server_simulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

constexpr int wait_ms = 10000; // only reached when something is broken

// The latest decoded picture's size; empty before the first.
QSize picture_size(const VideoDecoder &decoder)
{
    const AVFrame *frame = decoder.frame();
    return frame ? QSize(frame->width, frame->height) : QSize();
}

// A plain HTTP client over loopback that keeps the raw answer.
class Client
{
public:
    // The request is written right after connectToHost; the socket buffers it until the connection
    // stands. An empty login leaves the Authorization header out altogether.
    Client(quint16 port, const QByteArray &target, const QByteArray &login = {})
    {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        QByteArray request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
        if (!login.isEmpty())
            request += "Authorization: Basic " + login.toBase64() + "\r\n";
        socket_.write(request + "\r\n");
    }
    // Everything received so far, waiting for the event loop to deliver it.
    QByteArray received()
    {
        // Reading drains the socket, so the bytes are kept here and every call returns the whole
        // answer from its start.
        bytes_ += socket_.readAll();
        return bytes_;
    }
    bool wait_for(const std::function<bool()> &done) { return QTest::qWaitFor(done, wait_ms); }
    QByteArray status()
    {
        // Waits for the blank line that ends the head, so that the status line is complete when it
        // is cut out.
        wait_for([&] { return received().contains("\r\n\r\n"); });
        return received().left(received().indexOf("\r\n"));
    }
    QByteArray body()
    {
        // Called for its wait: the blank line has to be there before its position is used. For a
        // stream the result is what has arrived so far and grows from call to call.
        status();
        return received().mid(received().indexOf("\r\n\r\n") + 4);
    }
    QTcpSocket &socket() { return socket_; }

private:
    QTcpSocket socket_;
    QByteArray bytes_;
};

class VideoServerTest : public ::testing::Test
{
protected:
    // Returns null when the server could not be added. EXPECT does not stop the caller, which is
    // why tests check the pointer before using it.
    VideoServer *add(VideoServerOptions options)
    {
        QString error;
        VideoServer *server = simulator_.add_server(options, &error);
        EXPECT_TRUE(server) << qPrintable(error);
        return server;
    }
    // One tick stands for one picture at rate 5: 1000 / 5 = 200 ms. The clock moves after the
    // tick, so the first picture carries the start time itself.
    void tick(int count)
    {
        for (int i = 0; i < count; ++i) {
            simulator_.tick();
            clock_.advance_ms(200);
        }
    }

    // The clock has to exist before it is put to use, and the simulator comes last so that its
    // servers live entirely under the fake clock.
    FakeClock clock_{QDateTime(QDate(2024, 3, 7), QTime(6, 5, 9), Qt::UTC)};
    ScopedClock use_clock_{clock_};
    VideoServerSimulator simulator_;
};

// Follows pictures the whole way: from the server over HTTP into a clip file, back through the
// clip reader and decoder, and at last through an outside tool.
TEST_F(VideoServerTest, RecordedStreamDecodesFrameForFrame)
{
    // Port 0 asks for a free port, so tests can run side by side; the real one comes from
    // server->port().
    VideoServer *server = add({u"Front"_s, 0, "mp4v", QSize(176, 144), 5, u"admin"_s, u"pw"_s, {}});
    ASSERT_TRUE(server);
    server->set_input(1, true);
    server->set_input(3, true);
    const MotionWindow window{true, 50, {10, 20, 30, 40}};
    // Motion windows count from 1 here but from 0 in the packet header, so window 2 turns up below
    // as motion[1].
    server->set_motion(2, window);

    tick(2); // join mid-second: the stream must still open with a key frame
    Client client(server->port(), "/cgi-bin/stream.hgd?channel=1", "admin:pw");
    ASSERT_EQ(client.status(), "HTTP/1.0 200 OK");
    // The head can arrive before the server counts the stream, and a picture made in between might
    // be missed.
    ASSERT_TRUE(client.wait_for([&] { return server->stream_count() == 1; }));
    tick(13); // pictures 2-14; keys at 5 and 10

    std::vector<ClipPacket> packets;
    ASSERT_TRUE(client.wait_for([&] {
        ClipStreamReader probe;
        // The body is returned from its start each time, so a fresh reader goes through all of it
        // on every try.
        probe.feed(client.body());
        int count = 0;
        while (probe.next_packet())
            ++count;
        // Pictures 2 to 4 come before the first key frame after joining and are left out, so 5 to
        // 14 remain: ten packets.
        return count == 10;
    }));
    ClipStreamReader whole;
    ASSERT_TRUE(whole.feed(client.body()));
    while (auto packet = whole.next_packet())
        packets.push_back(*packet);
    ASSERT_EQ(packets.size(), 10u);
    EXPECT_EQ(whole.header().layout, 1);
    EXPECT_EQ(whole.header().description, "Front");

    // Record it as a clip file, the way the live control does.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"front.hgd"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ClipWriter writer(&file);
        ASSERT_TRUE(writer.write_bytes(whole.header_bytes()));
        for (const auto &packet : packets)
            ASSERT_TRUE(writer.write_bytes(packet.bytes));
    }

    ClipReader reader;
    ASSERT_TRUE(reader.open(path, 0));
    EXPECT_EQ(reader.kind(), ClipKind::video);
    EXPECT_EQ(reader.header().di_mask, 0b1111);
    const ClipScan scan = reader.scan();
    EXPECT_EQ(scan.packets, 10);
    // Picture 5 is made 5 * 200 = 1000 ms after the start at 06:05:09, hence 06:05:10. The last of
    // the ten follows 9 * 200 ms later, and the second key frame, picture 10, 5 * 200 ms later.
    const qint64 first_ms =
        QDateTime(QDate(2024, 3, 7), QTime(6, 5, 10), Qt::UTC).toMSecsSinceEpoch();
    EXPECT_EQ(scan.start_ms, first_ms);
    EXPECT_EQ(scan.end_ms, first_ms + 9 * 200);
    ASSERT_EQ(scan.seek_points.size(), 2u);
    EXPECT_EQ(scan.seek_points[1].time_ms, first_ms + 5 * 200);

    VideoDecoder decoder("mp4v");
    int index = 0;
    while (auto packet = reader.next_packet()) {
        // Inputs 1 and 3 are bits 0 and 2.
        EXPECT_EQ(packet->header.di_levels, 0b0101);
        EXPECT_FALSE(packet->header.motion[0]);
        EXPECT_EQ(packet->header.motion[1], window);
        // Exactly one picture for each packet: the decoder may neither hold a frame back nor drop
        // one.
        EXPECT_EQ(decoder.decode(packet->header, packet->payload()), 1) << index;
        ++index;
    }
    EXPECT_EQ(index, 10);
    EXPECT_EQ(picture_size(decoder), QSize(176, 144));
    EXPECT_TRUE(decoder.error().isEmpty()) << qPrintable(decoder.error());

    // The ffmpeg tool takes the extracted elementary stream without a complaint.
    const QString ffmpeg = QStandardPaths::findExecutable(u"ffmpeg"_s);
    // The checks above have run by now, so a machine without ffmpeg loses just the last part.
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "no ffmpeg tool";
    const QString extracted = dir.filePath(u"front.m4v"_s);
    QProcess tool;
    // Needs hgdtool next to the test binary.
    tool.start(QCoreApplication::applicationDirPath() + u"/hgdtool"_s,
               {u"extract"_s, path, extracted});
    ASSERT_TRUE(tool.waitForFinished(wait_ms));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    QProcess check;
    // With "-v error" the tool is silent unless something is wrong, so any text on stderr counts
    // as a failure.
    check.start(ffmpeg, {u"-v"_s, u"error"_s, u"-f"_s, u"m4v"_s, u"-i"_s, extracted, u"-f"_s,
                         u"framecrc"_s, u"-"_s});
    ASSERT_TRUE(check.waitForFinished(wait_ms));
    EXPECT_EQ(check.exitCode(), 0);
    EXPECT_EQ(check.readAllStandardError(), "");
    // framecrc prints one line per decoded picture after its comment lines.
    const QList<QByteArray> lines = check.readAllStandardOutput().trimmed().split('\n');
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const QByteArray &line) { return !line.startsWith('#'); }),
              10);
}

// A server with a source file sends the file's frames in a loop, each key
// frame decodable by itself, whether the file keeps the stream's
// configuration in front of its first frame (raw) or apart from it (MP4).
TEST_F(VideoServerTest, SourceFileFramesLoopAndEachKeyFrameDecodesAlone)
{
    const QString ffmpeg = QStandardPaths::findExecutable(u"ffmpeg"_s);
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "no ffmpeg tool";
    QTemporaryDir dir;
    for (const QString &format : {u"m4v"_s, u"mp4"_s}) {
        SCOPED_TRACE(qPrintable(format));
        const QString file = dir.filePath(u"camera."_s + format);
        QProcess make;
        // Six frames with a key frame every third one and no B-frames, so keys are frames 0 and 3
        // and the order in the file is also the order of display.
        make.start(ffmpeg,
                   {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                    u"testsrc=size=176x144:rate=5"_s, u"-frames:v"_s, u"6"_s, u"-c:v"_s, u"mpeg4"_s,
                    u"-g"_s, u"3"_s, u"-bf"_s, u"0"_s, u"-f"_s, format, u"-y"_s, file});
        ASSERT_TRUE(make.waitForFinished(wait_ms));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().constData();

        const VideoServerOptions options{u"Lobby"_s, 0, "mp4v", QSize(64, 48), 5, {}, {}, file};
        VideoServer *server = add(options);
        ASSERT_TRUE(server);
        // The size of the file's video wins over the 64x48 asked for in the options.
        EXPECT_EQ(server->options().size, QSize(176, 144));
        Client client(server->port(), "/cgi-bin/stream.hgd?channel=1");
        ASSERT_EQ(client.status(), "HTTP/1.0 200 OK");
        ASSERT_TRUE(client.wait_for([&] { return server->stream_count() == 1; }));
        tick(9);
        std::vector<ClipPacket> packets;
        // Each try parses the body anew, so packets is cleared first; otherwise earlier tries
        // would be counted again.
        ASSERT_TRUE(client.wait_for([&] {
            ClipStreamReader reader;
            reader.feed(client.body());
            packets.clear();
            while (auto packet = reader.next_packet())
                packets.push_back(*packet);
            return packets.size() == 9;
        }));
        for (std::size_t i = 0; i < packets.size(); ++i) {
            // Nine ticks play the six frames and then the first three again, which puts keys at 0,
            // 3 and 6.
            EXPECT_EQ(packets[i].header.key(), i % 3 == 0) << i;
            if (i >= 6) {
                // Packets 6 to 8 are the second round and must equal packets 0 to 2 byte for byte.
                EXPECT_EQ(packets[i].payload(), packets[i - 6].payload()) << i;
            }
        }
        // A new decoder for each start knows nothing of earlier packets, so this works only if the
        // key frame brings the stream's configuration with it.
        for (const std::size_t start : {0u, 3u, 6u}) {
            VideoDecoder decoder("mp4v");
            for (std::size_t i = start; i < packets.size(); ++i)
                EXPECT_EQ(decoder.decode(packets[i].header, packets[i].payload()), 1) << i;
            EXPECT_EQ(picture_size(decoder), QSize(176, 144));
        }
    }

    // A file without mp4v video starts no server and says why.
    const QString text = dir.filePath(u"notes.txt"_s);
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a video\n");
    notes.close();
    const VideoServerOptions options{u"Broken"_s, 0, "mp4v", QSize(64, 48), 5, {}, {}, text};
    QString error;
    // The error names the file, so that the user can tell which source was refused.
    EXPECT_FALSE(simulator_.add_server(options, &error));
    EXPECT_TRUE(error.contains(text)) << qPrintable(error);
}

// Both user and password must match; an empty login stands for a request without the header.
TEST_F(VideoServerTest, StreamAsksForTheLoginWhenAUserIsSet)
{
    VideoServer *server = add({u"Gate"_s, 0, "jpeg", QSize(64, 48), 5, u"admin"_s, u"pw"_s, {}});
    ASSERT_TRUE(server);
    const struct
    {
        QByteArray login;
        VideoServerFault fault;
        QByteArray status;
    } cases[] = {
        {"", VideoServerFault::none, "HTTP/1.0 401 Unauthorized"},
        {"admin:wrong", VideoServerFault::none, "HTTP/1.0 401 Unauthorized"},
        {"other:pw", VideoServerFault::none, "HTTP/1.0 401 Unauthorized"},
        {"admin:pw", VideoServerFault::none, "HTTP/1.0 200 OK"},
        {"admin:pw", VideoServerFault::wrong_password, "HTTP/1.0 401 Unauthorized"},
    };
    for (const auto &c : cases) {
        // Set anew for every case, since a fault stays on until it is changed. With wrong_password
        // even the right login gets 401.
        server->set_fault(c.fault);
        Client client(server->port(), "/cgi-bin/stream.hgd?channel=1", c.login);
        EXPECT_EQ(client.status(), c.status) << c.login.constData();
    }

    // Without a user the stream is open to all.
    VideoServer *open = add({u"Yard"_s, 0, "jpeg", QSize(64, 48), 5, {}, {}, {}});
    Client anyone(open->port(), "/cgi-bin/stream.hgd?channel=1");
    EXPECT_EQ(anyone.status(), "HTTP/1.0 200 OK");
}

// Sends talk sound in pieces that do not line up with the chunks, and checks the byte count while
// the talk runs and after it ends.
TEST_F(VideoServerTest, TalkCountsTheChunkedSoundAndAnswersAtTheEnd)
{
    VideoServer *server = add({u"Gate"_s, 0, "jpeg", QSize(64, 48), 5, u"admin"_s, u"pw"_s, {}});
    ASSERT_TRUE(server);
    QStringList lines;
    QObject::connect(server, &VideoServer::exchange,
                     [&](const QString &line) { lines.append(line); });
    const QByteArray head = "POST /cgi-bin/talk.cgi?channel=2 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Transfer-Encoding: chunked\r\nAuthorization: Basic "
                            + QByteArray("admin:pw").toBase64() + "\r\n\r\n";
    QTcpSocket talk;
    talk.connectToHost(QHostAddress::LocalHost, server->port());
    // The head and the first chunk's size line arrive together, the rest later.
    talk.write(head + "a\r\n0123456789\r\n3");
    // The first chunk's 10 bytes count at once, although the second size line has been cut off
    // after its "3".
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->talk_bytes() == 10; }, wait_ms));
    EXPECT_EQ(server->talk_count(), 1);
    // Completes the size line, sends the 3 bytes and closes with the empty chunk: 10 + 3 = 13. The
    // total stays readable after the talk is over.
    talk.write("\r\nabc\r\n0\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->talk_count() == 0; }, wait_ms));
    EXPECT_EQ(server->talk_bytes(), 13);
    ASSERT_TRUE(QTest::qWaitFor([&] { return talk.bytesAvailable() > 0; }, wait_ms));
    EXPECT_TRUE(talk.readAll().startsWith("HTTP/1.0 200 OK"));
    EXPECT_TRUE(lines.join(u'\n').contains(u"talk channel 2 ended, 13 bytes in all"_s))
        << lines.join(u'\n').toStdString();

    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, server->port());
    // No login is sent, so the 5 bytes behind the head must not be added to the total.
    refused.write("POST /cgi-bin/talk.cgi?channel=2 HTTP/1.1\r\n\r\n5\r\nhello\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.bytesAvailable() > 0; }, wait_ms));
    EXPECT_TRUE(refused.readAll().startsWith("HTTP/1.0 401"));
    EXPECT_EQ(server->talk_bytes(), 13);
}

TEST_F(VideoServerTest, StillPictureAndDigitalOutput)
{
    VideoServer *server = add({u"Lobby"_s, 0, "mp4v", QSize(160, 120), 5, {}, {}, {}});
    ASSERT_TRUE(server);
    tick(1);
    Client still(server->port(), "/cgi-bin/video.jpg");
    EXPECT_EQ(still.status(), "HTTP/1.0 200 OK");
    EXPECT_TRUE(still.received().contains("Content-Type: image/jpeg"));
    // The server closes the connection after the picture, so the body is complete once the socket
    // is unconnected; decoding earlier could meet half a JPEG.
    ASSERT_TRUE(still.wait_for(
        [&] { return still.socket().state() == QAbstractSocket::UnconnectedState; }));
    // A still picture comes without a packet header, so one naming just the codec is made up for
    // the decoder.
    PacketHeader jpeg;
    jpeg.codec = "jpeg";
    VideoDecoder decoder("jpeg");
    EXPECT_EQ(decoder.decode(jpeg, still.body()), 1);
    EXPECT_EQ(picture_size(decoder), QSize(160, 120));

    QSignalSpy changes(server, &VideoServer::output_changed);
    EXPECT_FALSE(server->output(1));
    for (const char *state : {"H", "L"}) {
        Client output(server->port(), QByteArray("/cgi-bin/setdo.cgi?do1=") + state);
        EXPECT_EQ(output.status(), "HTTP/1.0 200 OK");
        // output() gives an optional, which must hold a value before the next line reads it.
        ASSERT_TRUE(server->output(1));
        EXPECT_EQ(*server->output(1), QByteArrayView(state) == "H");
    }
    // One signal for each accepted request: on for H, then off for L.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0], (QVariantList{1, true}));
    EXPECT_EQ(changes[1], (QVariantList{1, false}));

    // First a bad level for a valid output, then a bad output name.
    for (const char *bad : {"/cgi-bin/setdo.cgi?do1=X", "/cgi-bin/setdo.cgi?dox=H"}) {
        Client output(server->port(), bad);
        EXPECT_EQ(output.status(), "HTTP/1.0 400 Bad Request") << bad;
    }
    Client missing(server->port(), "/index.html");
    EXPECT_EQ(missing.status(), "HTTP/1.0 404 Not Found");
}

// Takes one server through refusing, stalling and dropping, and back to normal in between, to show
// that the faults can be lifted.
TEST_F(VideoServerTest, FailuresOnCommand)
{
    VideoServer *server = add({u"Dock"_s, 0, "jpeg", QSize(64, 48), 5, {}, {}, {}});
    ASSERT_TRUE(server);
    const quint16 port = server->port();

    server->set_fault(VideoServerFault::refuse);
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, port);
    // This blocking wait works without the event loop, because the refusal comes from the system
    // and not from the server's code.
    EXPECT_FALSE(refused.waitForConnected(wait_ms));
    EXPECT_EQ(refused.error(), QAbstractSocket::ConnectionRefusedError);
    server->set_fault(VideoServerFault::none);
    // A client that reconnects must find the server at its old address, so the port may not change
    // across the fault.
    EXPECT_EQ(server->port(), port);
    Client back(port, "/cgi-bin/video.jpg");
    EXPECT_EQ(back.status(), "HTTP/1.0 200 OK");

    // Stalled: the request is taken and never answered, the stream goes quiet.
    Client streaming(port, "/cgi-bin/stream.hgd?channel=1");
    ASSERT_EQ(streaming.status(), "HTTP/1.0 200 OK");
    server->set_fault(VideoServerFault::stall);
    Client stalled(port, "/cgi-bin/video.jpg");
    // Taken after the stall begins and before the ticks, so any growth would come from a picture
    // sent during the stall.
    const qsizetype before = streaming.received().size();
    tick(3);
    // Loopback delivers anything written at once; two event rounds would show it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(stalled.received(), "");
    EXPECT_EQ(streaming.received().size(), before);

    server->set_fault(VideoServerFault::none);
    tick(1);
    // The stream goes on over the same connection once the fault is lifted; the client does not
    // have to ask again.
    ASSERT_TRUE(streaming.wait_for([&] { return streaming.received().size() > before; }));
    server->drop_connections();
    EXPECT_TRUE(streaming.wait_for(
        [&] { return streaming.socket().state() == QAbstractSocket::UnconnectedState; }));
    // The connection whose request was never answered has to be closed too, not just the running
    // stream.
    EXPECT_TRUE(stalled.wait_for(
        [&] { return stalled.socket().state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(server->stream_count(), 0);
}

// Two servers with different codecs run in one simulator; name, codec and input levels must not
// leak from one to the other.
TEST_F(VideoServerTest, ManyServersEachWithItsOwnPicture)
{
    VideoServer *front = add({u"Front"_s, 0, "jpeg", QSize(64, 48), 5, {}, {}, {}});
    VideoServer *back = add({u"Back"_s, 0, "mp4v", QSize(64, 48), 5, {}, {}, {}});
    ASSERT_TRUE(front && back);
    EXPECT_NE(front->port(), back->port());
    // Input 4 is bit 3, so the back server's packets show level 8 while the front server stays at
    // 0.
    back->set_input(4, true);
    Client front_stream(front->port(), "/cgi-bin/stream.hgd?channel=1");
    Client back_stream(back->port(), "/cgi-bin/stream.hgd?channel=1");
    ASSERT_TRUE(front_stream.wait_for(
        [&] { return front->stream_count() == 1 && back->stream_count() == 1; }));
    tick(1);
    for (auto [client, name, codec, levels] : {std::tuple{&front_stream, "Front", "jpeg", 0},
                                               std::tuple{&back_stream, "Back", "mp4v", 8}}) {
        ClipStreamReader reader;
        std::optional<ClipPacket> packet;
        // Waits with a throwaway reader until a whole packet has arrived; the reader used for the
        // checks then gets the complete body in one go.
        ASSERT_TRUE(client->wait_for([&] {
            ClipStreamReader probe;
            probe.feed(client->body());
            return probe.next_packet().has_value();
        }));
        reader.feed(client->body());
        packet = reader.next_packet();
        ASSERT_TRUE(packet);
        EXPECT_EQ(reader.header().description, name);
        EXPECT_EQ(packet->header.codec, codec);
        EXPECT_EQ(packet->header.di_levels, levels);
        // A stream has to open with a key frame, or the viewer could not decode its first picture.
        EXPECT_TRUE(packet->header.key());
    }
}

} // namespace
} // namespace vestra
