/*
 * Makes synthetic mp4v footage and times work on it, in this process or in a run of the ffmpeg
 * tool. make_bench_clip turns a command line into a length and size, and make_mp4v_clip draws and
 * encodes the pictures, then writes the same frames to a clip and to a bare stream. run_ffmpeg
 * reads the tool's figures from the text it prints, so its arguments must include -benchmark, as
 * those from ffmpeg_decode_args do. time_ffmpeg passes the figures to a BestTimes, which print_row
 * shows in milliseconds.
 */
#include "bench/bench_clip.h"

#include "media/clip/clip_writer.h"
#include "media/decode/video_encoder.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace vestra::bench {
namespace {

// Moving shapes with some texture, so the encoder has real work for deltas.
QImage picture(QSize size, int number)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 70, 100));
    QPainter painter(&image);
    // Each shape has its own speed and wraps at the edges. Shape 2 in picture 10 of 704x480 is at
    // x = (10 * 5 + 194) % 704 = 244 and y = (10 * 3 + 106) % 480 = 136. Width and height must not
    // be zero because of the remainders.
    for (int i = 0; i < 12; ++i) {
        const int x = (number * (3 + i) + i * 97) % size.width();
        const int y = (number * (1 + i % 4) + i * 53) % size.height();
        painter.fillRect(x, y, size.width() / 6, size.height() / 6,
                         QColor::fromHsv((i * 30 + number) % 360, 200, 220));
    }
    painter.setPen(Qt::white);
    // Drawing text needs Qt's fonts, so callers must have a QGuiApplication running.
    painter.drawText(10, 30, QString::number(number));
    return image;
}

} // namespace

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool make_mp4v_clip(const QString &clip_path, const QString &stream_path, QSize size, int seconds,
                    int repeats)
{
    QFile clip(clip_path);
    QFile stream(stream_path);
    if (!clip.open(QIODevice::WriteOnly) || !stream.open(QIODevice::WriteOnly))
        return false;
    VideoEncoder encoder("mp4v", size, clip_rate, clip_rate);
    if (!encoder.is_open())
        return false;
    // All frames stay in memory until written, so a repeat costs writing alone. Memory grows with
    // seconds, not with repeats.
    std::vector<VideoEncoder::Frame> frames;
    for (int n = 0; n < seconds * clip_rate; ++n) {
        auto frame = encoder.encode(picture(size, n));
        if (!frame)
            return false;
        frames.push_back(std::move(*frame));
    }
    ClipWriter writer(&clip);
    writer.write_header(ClipHeader{1, 1, 0, {}});
    // n runs on across repeats so that time never jumps back. With 60 s encoded, n = 1537 lies in
    // the second repeat: 1537 / 25 = 61 s after the first stamp, and 1537 % 25 * 40 = 480 ms. 1000
    // / clip_rate is an integer division, exact at 25.
    int n = 0;
    for (int round = 0; round < repeats; ++round) {
        for (const VideoEncoder::Frame &frame : frames) {
            PacketHeader header;
            header.codec = "mp4v";
            header.frame_type = frame.key ? 0 : 1;
            header.stamp = quint32(1700000000 + n / clip_rate);
            header.milliseconds = n % clip_rate * (1000 / clip_rate);
            writer.write_packet(header, frame.data);
            stream.write(frame.data);
            ++n;
        }
    }
    return true;
}

bool make_bench_clip(int argc, char **argv, const QTemporaryDir &dir, BenchClip *clip)
{
    if (argc > 1)
        clip->seconds = std::max(1, atoi(argv[1]));
    // A size that does not split into exactly two parts at the x leaves the default in place.
    const QStringList dims = argc > 2 ? QString::fromLatin1(argv[2]).split(u'x') : QStringList();
    if (dims.size() == 2)
        clip->size = QSize(dims[0].toInt(), dims[1].toInt());
    clip->clip = dir.filePath(QStringLiteral("bench.hgd"));
    clip->stream = dir.filePath(QStringLiteral("bench.m4v"));
    if (!make_mp4v_clip(clip->clip, clip->stream, clip->size, clip->seconds)) {
        std::fprintf(stderr, "cannot make the clip\n");
        return false;
    }
    std::printf("clip: %d s of %dx%d mp4v at %d/s, %lld bytes\n", clip->seconds, clip->size.width(),
                clip->size.height(), clip_rate, qint64(QFile(clip->clip).size()));
    return true;
}

void BestTimes::take(double wall_s, double cpu_s)
{
    wall = std::min(wall, wall_s);
    cpu = std::min(cpu, cpu_s);
}

void print_row(const QString &what, const BestTimes &times)
{
    std::printf("%-62s %9.1f %9.1f\n", qPrintable(what), times.wall * 1000, times.cpu * 1000);
}

QStringList ffmpeg_decode_args(const QString &stream, int threads, const QString &filter)
{
    // The tool applies options to the file named next, so -threads before -i governs decoding,
    // while -vf after it belongs to the output. The null format discards the pictures.
    QStringList args = {QStringLiteral("-hide_banner"), QStringLiteral("-benchmark")};
    if (threads > 0)
        args << QStringLiteral("-threads") << QString::number(threads);
    args << QStringLiteral("-f") << QStringLiteral("m4v") << QStringLiteral("-i") << stream;
    if (!filter.isEmpty())
        args << QStringLiteral("-vf") << filter;
    return args << QStringLiteral("-f") << QStringLiteral("null") << QStringLiteral("-");
}

bool time_ffmpeg(const QStringList &args, BestTimes &times)
{
    double wall = 0;
    double cpu = 0;
    const double loop = run_ffmpeg(args, &wall, &cpu);
    if (loop < 0)
        return false;
    times.take(loop, cpu);
    return true;
}

// The process clock adds up all threads, so several busy threads can make it exceed wall time. The
// ffmpeg child is not in it.
double cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double run_ffmpeg(const QStringList &args, double *wall, double *cpu)
{
    const auto start = Clock::now();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    // Waits up to ten minutes. A tool that cannot be started also ends here with -1, before wall
    // is written.
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
        return -1;
    *wall = seconds_since(start);
    // The figures come on standard error: utime=1.2s stime=0.1s rtime=0.7s gives 1.3 for cpu and
    // returns 0.7. Without that line the result is -1, though wall is already filled.
    const auto match =
        QRegularExpression(QStringLiteral("utime=([0-9.]+)s stime=([0-9.]+)s rtime=([0-9.]+)s"))
            .match(QString::fromUtf8(ffmpeg.readAllStandardError()));
    if (!match.hasMatch())
        return -1;
    if (cpu)
        *cpu = match.captured(1).toDouble() + match.captured(2).toDouble();
    return match.captured(3).toDouble();
}

} // namespace vestra::bench
