// Decoding an mp4v clip with our decoder against the ffmpeg tool decoding the
// same frames (the clip's video extracted as an elementary stream), in the
// same run. Prints figures; never a pass/fail test.
//   clip_decode_bench [SECONDS] [WIDTHxHEIGHT]   (default 60 704x480, 25 pictures/s)
#include "bench/bench_clip.h"
#include "media/clip/clip_reader.h"
#include "media/decode/video_decoder.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace vestra;
using namespace vestra::bench;

// Decodes every packet; returns pictures and fills the seconds spent.
qint64 decode_clip(const QString &path, int threads, bool to_image, double *seconds)
{
    const auto start = Clock::now();
    ClipReader reader;
    if (!reader.open(path, 0))
        return -1;
    VideoDecoder decoder("mp4v", threads);
    qint64 checksum = 0;
    while (auto packet = reader.next_packet()) {
        if (decoder.decode(packet->header, packet->payload()) > 0 && to_image)
            checksum += decoder.image().pixel(0, 0) & 1;
    }
    decoder.flush();
    *seconds = seconds_since(start);
    return decoder.pictures() + (checksum & 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const QStringList dims = argc > 2 ? QString::fromLatin1(argv[2]).split(u'x') : QStringList();
    const QSize size = dims.size() == 2 ? QSize(dims[0].toInt(), dims[1].toInt()) : QSize(704, 480);

    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("bench.hgd"));
    const QString stream = dir.filePath(QStringLiteral("bench.m4v"));
    if (!make_mp4v_clip(clip, stream, size, seconds)) {
        std::fprintf(stderr, "cannot make the clip\n");
        return 1;
    }
    std::printf("clip: %d s of %dx%d mp4v at %d/s, %lld bytes\n", seconds, size.width(),
                size.height(), clip_rate, qint64(QFile(clip).size()));

    const QStringList common = {
        QStringLiteral("-hide_banner"), QStringLiteral("-benchmark"), QStringLiteral("-f"),
        QStringLiteral("m4v"),          QStringLiteral("-i"),         stream,
        QStringLiteral("-f"),           QStringLiteral("null"),       QStringLiteral("-")};
    QStringList one_thread = {QStringLiteral("-threads"), QStringLiteral("1")};
    one_thread += common;

    struct Row
    {
        const char *what;
        double best = 1e9;
        double wall = 1e9;
        qint64 pictures = 0;
    };
    Row ours_1{"ours, 1 thread, frames only"};
    Row ours_auto{"ours, auto threads, frames only"};
    Row ours_image{"ours, 1 thread, frames to QImage"};
    Row ff_default{"ffmpeg -f m4v -i ... -f null - (rtime)"};
    Row ff_1{"ffmpeg -threads 1 ... -f null - (rtime)"};
    for (int round = 0; round < 3; ++round) {
        double time = 0;
        ours_1.pictures = decode_clip(clip, 1, false, &time);
        ours_1.best = std::min(ours_1.best, time);
        ours_auto.pictures = decode_clip(clip, 0, false, &time);
        ours_auto.best = std::min(ours_auto.best, time);
        ours_image.pictures = decode_clip(clip, 1, true, &time);
        ours_image.best = std::min(ours_image.best, time);
        double wall = 0;
        ff_default.best = std::min(ff_default.best, run_ffmpeg(common, &wall));
        ff_default.wall = std::min(ff_default.wall, wall);
        ff_1.best = std::min(ff_1.best, run_ffmpeg(one_thread, &wall));
        ff_1.wall = std::min(ff_1.wall, wall);
    }
    for (const Row *row : {&ours_1, &ours_auto, &ours_image})
        std::printf("%-42s %8.1f ms  %lld pictures\n", row->what, row->best * 1000, row->pictures);
    for (const Row *row : {&ff_default, &ff_1})
        std::printf("%-42s %8.1f ms  (whole process %.1f ms)\n", row->what, row->best * 1000,
                    row->wall * 1000);
    std::printf("ours 1 thread / ffmpeg -threads 1:  %.3f\n", ours_1.best / ff_1.best);
    std::printf("ours auto / ffmpeg default:         %.3f\n", ours_auto.best / ff_default.best);
    return 0;
}
