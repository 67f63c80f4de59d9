/*
 * Builds the clips and packet streams the playback tests read. One path runs a
 * VideoServerSimulator under a fake clock, fetches its stream over a loopback socket and cuts the
 * bytes back into header and packets, which record_simulator_clip joins into a file. The other has
 * ffmpeg write numbered jpegs and wraps each in a hand-made packet. Failures come back as text
 * rather than as test assertions, so callers check for an empty error.
 */
#include "tests/media/playback/test_clips.h"

#include "common/clock.h"
#include "media/clip/clip_stream.h"
#include "sim/videoserver/video_server_simulator.h"
#include "tests/media/clip/clip_bytes.h"
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <QDir>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace vestra::testing {

QDateTime simulator_start()
{
    return QDateTime(QDate(2024, 3, 7), QTime(6, 5, 9), Qt::UTC);
}

RecordedStream record_simulator_stream(const QList<Burst> &bursts, int rate, QSize size)
{
    RecordedStream recorded;
    // Installed before the simulator is created and kept until it is gone, since the simulator's
    // picture times are driven by this clock.
    FakeClock clock(bursts.isEmpty() ? simulator_start() : bursts.front().start);
    ScopedClock use_clock(clock);
    VideoServerSimulator simulator;
    VideoServer *server =
        simulator.add_server({u"Door"_s, 0, "mp4v", size, rate, {}, {}, {}}, &recorded.error);
    if (!server)
        return recorded;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server->port());
    socket.write("GET /cgi-bin/stream.hgd?channel=1 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    if (!QTest::qWaitFor([&] { return server->stream_count() == 1; }, 10000)) {
        recorded.error = u"the simulator took no stream"_s;
        return recorded;
    }
    int pictures = 0;
    for (const Burst &burst : bursts) {
        clock.set(burst.start);
        // Every input and window is set for every burst, so nothing stays on from the one before.
        // Levels 0b1001 switch on inputs 1 and 4.
        for (int input = 1; input <= digital_input_count; ++input)
            server->set_input(input, (burst.input_levels >> (input - 1)) & 1);
        for (int window = 1; window <= motion_window_count; ++window)
            server->set_motion(window, MotionWindow{window == burst.motion_window, 20, {}});
        for (int i = 0; i < burst.pictures; ++i) {
            // The tick comes before the step, so a burst's first picture is stamped at its start:
            // ten pictures at rate 5 run from 0 to 1800 ms.
            simulator.tick();
            clock.advance_ms(1000 / rate);
        }
        pictures += burst.pictures;
    }
    // The stream is endless: wait until the last picture's packet is whole.
    QByteArray received;
    ClipStreamReader stream;
    const auto complete = [&] {
        received += socket.readAll();
        const qsizetype head_end = received.indexOf("\r\n\r\n");
        if (head_end < 0)
            return false;
        // Each poll parses all bytes so far with a new reader, so packets from the poll before are
        // dropped and not counted twice.
        stream = ClipStreamReader();
        stream.feed(QByteArrayView(received).sliced(head_end + 4));
        recorded.packets.clear();
        while (auto packet = stream.next_packet())
            recorded.packets.append(packet->bytes);
        return recorded.packets.size() == pictures;
    };
    if (!QTest::qWaitFor(complete, 10000)) {
        recorded.error = u"the simulator's stream stopped short"_s;
        return recorded;
    }
    recorded.header = stream.header_bytes();
    return recorded;
}

QString record_simulator_clip(const QString &path, int pictures, int rate, QSize size)
{
    const RecordedStream recorded =
        record_simulator_stream({Burst{simulator_start(), pictures}}, rate, size);
    if (!recorded.error.isEmpty())
        return recorded.error;
    write_bytes(path, recorded.header + recorded.packets.join());
    return {};
}

QString ffmpeg_grey_ramp_clip(const QString &path, int frames, int rate, quint32 start_s)
{
    QTemporaryDir dir;
    const ToolRun run = run_tool(
        u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"color=c=black:s=64x48:r=%1"_s.arg(rate), u"-frames:v"_s,
                      QString::number(frames), u"-vf"_s, u"geq=lum='16+11*N':cb=128:cr=128"_s,
                      u"-f"_s, u"image2"_s, dir.filePath(u"f%03d.jpg"_s)});
    if (run.exit_code != 0)
        return u"ffmpeg failed: "_s + QString::fromUtf8(run.err);
    // Sorting by name gives frame order because the numbers are padded to three digits, which
    // holds up to 999 frames.
    const QStringList names = QDir(dir.path()).entryList({u"f*.jpg"_s}, QDir::Files, QDir::Name);
    if (names.size() != frames)
        return u"ffmpeg wrote %1 frames"_s.arg(names.size());
    // Layout 1, one stream; frames are key frames (type 0) with local stamps (byte 10 bit 5).
    QByteArray clip = header_box(0, layout_byte(1));
    for (int n = 0; n < frames; ++n) {
        // Taken from n rather than summed, so rounding does not add up: at rate 30, frame 31 is at
        // 1033 ms, stamped one second and 33 ms after start_s.
        const qint64 ms = qint64(n) * 1000 / rate;
        clip += packet("jpeg", 0x00, 0x20, start_s + quint32(ms / 1000), quint16(ms % 1000), {},
                       read_bytes(dir.filePath(names[n])));
    }
    write_bytes(path, clip);
    return {};
}

} // namespace vestra::testing
