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

namespace vestra::testing {

QDateTime simulator_start()
{
    return QDateTime(QDate(2024, 3, 7), QTime(6, 5, 9), Qt::UTC);
}

QString record_simulator_clip(const QString &path, int pictures, int rate, QSize size)
{
    FakeClock clock(simulator_start());
    ScopedClock use_clock(clock);
    VideoServerSimulator simulator;
    QString error;
    VideoServer *server = simulator.add_server({u"Door"_qs, 0, "mp4v", size, rate, {}, {}}, &error);
    if (!server)
        return error;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server->port());
    socket.write("GET /cgi-bin/stream.hgd?channel=1 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    if (!QTest::qWaitFor([&] { return server->stream_count() == 1; }, 10000))
        return u"the simulator took no stream"_qs;
    QByteArray received;
    for (int i = 0; i < pictures; ++i) {
        simulator.tick();
        clock.advance_ms(1000 / rate);
    }
    // The stream is endless: wait until the last picture's packet is whole.
    const auto complete = [&] {
        received += socket.readAll();
        const qsizetype head_end = received.indexOf("\r\n\r\n");
        if (head_end < 0)
            return false;
        ClipStreamReader stream;
        stream.feed(QByteArrayView(received).sliced(head_end + 4));
        int count = 0;
        while (stream.next_packet())
            ++count;
        return count == pictures;
    };
    if (!QTest::qWaitFor(complete, 10000))
        return u"the simulator's stream stopped short"_qs;
    write_bytes(path, received.mid(received.indexOf("\r\n\r\n") + 4));
    return {};
}

QString ffmpeg_grey_ramp_clip(const QString &path, int frames, int rate, quint32 start_s)
{
    QTemporaryDir dir;
    const ToolRun run = run_tool(
        u"ffmpeg"_qs, {u"-hide_banner"_qs, u"-loglevel"_qs, u"error"_qs, u"-f"_qs, u"lavfi"_qs,
                       u"-i"_qs, u"color=c=black:s=64x48:r=%1"_qs.arg(rate), u"-frames:v"_qs,
                       QString::number(frames), u"-vf"_qs, u"geq=lum='16+11*N':cb=128:cr=128"_qs,
                       u"-f"_qs, u"image2"_qs, dir.filePath(u"f%03d.jpg"_qs)});
    if (run.exit_code != 0)
        return u"ffmpeg failed: "_qs + QString::fromUtf8(run.err);
    const QStringList names = QDir(dir.path()).entryList({u"f*.jpg"_qs}, QDir::Files, QDir::Name);
    if (names.size() != frames)
        return u"ffmpeg wrote %1 frames"_qs.arg(names.size());
    // Layout 1, one stream; frames are key frames (type 0) with local stamps (byte 10 bit 5).
    QByteArray clip = header_box(0, layout_byte(1));
    for (int n = 0; n < frames; ++n) {
        const qint64 ms = qint64(n) * 1000 / rate;
        clip += packet("jpeg", 0x00, 0x20, start_s + quint32(ms / 1000), quint16(ms % 1000), {},
                       read_bytes(dir.filePath(names[n])));
    }
    write_bytes(path, clip);
    return {};
}

} // namespace vestra::testing
