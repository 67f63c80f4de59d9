// Decoding an mp4v clip with our decoder against the ffmpeg tool decoding the
// same frames (the clip's video extracted as an elementary stream), in the
// same run. Prints figures; never a pass/fail test.
//   clip_decode_bench [SECONDS] [WIDTHxHEIGHT]   (default 60 704x480, 25 pictures/s)
#include "bench/bench_clip.h"
#include "media/clip/clip_reader.h"
#include "media/decode/video_decoder.h"
#include "media/present/picture_scaler.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using namespace vestra;
using namespace vestra::bench;

// Decodes every packet; returns the pictures.
qint64 decode_clip(const QString &path, int threads, bool to_image, BestTimes &times)
{
    // Opening the clip and setting up the decoder fall inside the timing, as does the flush at the
    // end.
    const auto start = Clock::now();
    const double cpu_start = cpu_seconds();
    ClipReader reader;
    if (!reader.open(path, 0))
        return -1;
    VideoDecoder decoder("mp4v", threads);
    PictureScaler own_size;
    qint64 checksum = 0;
    while (auto packet = reader.next_packet()) {
        // With to_image, the picture is also converted and one pixel's lowest bit is summed, so
        // the conversion's result is used.
        if (decoder.decode(packet->header, packet->payload()) > 0 && to_image)
            checksum += own_size.scale(*decoder.frame(), QSize()).pixel(0, 0) & 1;
    }
    // Flushing comes before the clock is read and the pictures are counted, so its work shows in
    // both.
    decoder.flush();
    times.take(seconds_since(start), cpu_seconds() - cpu_start);
    // Masking with 0 adds nothing to the count; it just keeps checksum in use.
    return decoder.pictures() + (checksum & 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    BenchClip clip;
    if (!make_bench_clip(argc, argv, dir, &clip))
        return 1;
    // 0 leaves -threads out of the arguments, which pairs with our automatic run; 1 pairs with our
    // single-threaded one.
    const QStringList default_threads = ffmpeg_decode_args(clip.stream, 0);
    const QStringList one_thread = ffmpeg_decode_args(clip.stream, 1);

    BestTimes ours_1, ours_auto, ours_image, ff_default, ff_1;
    qint64 pictures = 0;
    // The runs alternate within a round, so a passing load on the machine is less likely to hit
    // one side alone. A round in which the tool fails leaves its row's best times unchanged.
    for (int round = 0; round < 3; ++round) {
        pictures = decode_clip(clip.clip, 1, false, ours_1);
        decode_clip(clip.clip, 0, false, ours_auto);
        decode_clip(clip.clip, 1, true, ours_image);
        time_ffmpeg(default_threads, ff_default);
        time_ffmpeg(one_thread, ff_1);
    }
    std::printf("%-62s %9s %9s\n", "best of 3", "wall ms", "cpu ms");
    print_row(u"ours, 1 thread, %1 frames only"_s.arg(pictures), ours_1);
    print_row(u"ours, auto threads, frames only"_s, ours_auto);
    print_row(u"ours, 1 thread, frames to QImage"_s, ours_image);
    print_row(u"ffmpeg -f m4v -i ... -f null - (loop)"_s, ff_default);
    print_row(u"ffmpeg -threads 1 ... -f null - (loop)"_s, ff_1);
    // Ours is on top here, so below 1 means ours is faster: 300 ms against 400 ms prints 0.750.
    std::printf("ours 1 thread / ffmpeg -threads 1, wall:  %.3f\n", ours_1.wall / ff_1.wall);
    std::printf("ours auto / ffmpeg default, wall:         %.3f\n",
                ours_auto.wall / ff_default.wall);
    return 0;
}
