// Turning one decoded 704x480 picture into screen-ready RGB at the sizes the
// replayer and the live panel show: our scaler (libyuv) against swscale
// doing the same job (bilinear, BT.601) in the same run. Prints figures;
// never a pass/fail test.
//   picture_scaler_bench [PICTURES]   (default 2000 a size)
#include "bench/bench_clip.h"
#include "media/present/picture_scaler.h"

#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>

using namespace Qt::StringLiterals;
}

namespace {

using namespace vestra;
using namespace vestra::bench;

constexpr int width = 704;
constexpr int height = 480;

// The ffmpeg tool's colour test pattern as one yuv420p picture.
AVFrame *test_picture()
{
    QProcess tool;
    tool.start(u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s,
                             u"-i"_s, u"testsrc2=s=704x480:r=1"_s, u"-frames:v"_s, u"1"_s,
                             u"-pix_fmt"_s, u"yuv420p"_s, u"-f"_s, u"rawvideo"_s, u"-"_s});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return nullptr;
    const QByteArray raw = tool.readAllStandardOutput();
    if (raw.size() != width * height * 3 / 2)
        return nullptr;
    AVFrame *frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    const char *from = raw.constData();
    for (int p = 0; p < 3; ++p) {
        const int plane_width = p == 0 ? width : width / 2;
        const int plane_height = p == 0 ? height : height / 2;
        for (int y = 0; y < plane_height; ++y, from += plane_width)
            std::memcpy(frame->data[p] + y * frame->linesize[p], from, std::size_t(plane_width));
    }
    return frame;
}

// Processor microseconds a picture, the least of three rounds.
template <typename Job> double per_picture(int pictures, Job job)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const double start = cpu_seconds();
        for (int i = 0; i < pictures; ++i)
            job();
        best = std::min(best, (cpu_seconds() - start) * 1e6 / pictures);
    }
    return best;
}

double ours(const AVFrame &frame, QSize size, int pictures)
{
    PictureScaler scaler;
    QImage picture;
    return per_picture(pictures, [&] { scaler.scale_into(frame, size, picture); });
}

double swscale(const AVFrame &frame, QSize size, int pictures)
{
    SwsContext *context =
        sws_getContext(width, height, AV_PIX_FMT_YUV420P, size.width(), size.height(),
                       AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!context)
        return -1;
    const int *coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    sws_setColorspaceDetails(context, coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    // Rows padded to whole blocks of 16 pixels, which its fast paths write.
    QImage picture((size.width() + 15) & ~15, size.height(), QImage::Format_RGB32);
    uint8_t *out[] = {picture.bits()};
    const int strides[] = {int(picture.bytesPerLine())};
    const double result = per_picture(
        pictures, [&] { sws_scale(context, frame.data, frame.linesize, 0, height, out, strides); });
    sws_freeContext(context);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    const int pictures = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    AVFrame *frame = test_picture();
    if (!frame) {
        std::fprintf(stderr, "the ffmpeg tool made no test picture\n");
        return 1;
    }
    std::printf("%d pictures of 704x480 yuv420p a size; processor us a picture, best of 3\n",
                pictures);
    std::printf("%-10s %12s %12s %12s\n", "size", "swscale", "ours", "ours/swscale");
    for (const QSize size : {QSize(322, 219), QSize(206, 140), QSize(width, height)}) {
        const double reference = swscale(*frame, size, pictures);
        const double own = ours(*frame, size, pictures);
        std::printf("%4dx%-5d %12.1f %12.1f %12.3f\n", size.width(), size.height(), reference, own,
                    own / reference);
    }
    av_frame_free(&frame);
    return 0;
}
