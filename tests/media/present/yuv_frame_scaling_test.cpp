// Pictures built here byte by byte, in every planar layout and both ranges,
// at awkward sizes and with padded rows: the scaler must agree with what
// bilinear scaling of a known picture gives, and a scaler used again must
// give what a fresh one gives.
#include "media/present/picture_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace vestra {
namespace {

struct Layout
{
    AVPixelFormat format;
    int shift_x;
    int shift_y;
    bool full_range;
};

constexpr Layout yuv420{AV_PIX_FMT_YUV420P, 1, 1, false};
constexpr Layout yuvj420{AV_PIX_FMT_YUVJ420P, 1, 1, true};
constexpr Layout yuv422{AV_PIX_FMT_YUV422P, 1, 0, false};
constexpr Layout yuvj444{AV_PIX_FMT_YUVJ444P, 0, 0, true};
constexpr Layout yuv411{AV_PIX_FMT_YUV411P, 2, 0, false};

// A frame over planes held here; row padding is filled with 255 so that a
// read past a row's end shows in the picture.
struct Frame
{
    Frame(Layout layout, int width, int height, int padding)
        : frame(av_frame_alloc(), [](AVFrame *f) { av_frame_free(&f); })
    {
        frame->format = layout.format;
        frame->width = width;
        frame->height = height;
        for (int p = 0; p < 3; ++p) {
            const int shift_x = p == 0 ? 0 : layout.shift_x;
            const int shift_y = p == 0 ? 0 : layout.shift_y;
            widths[p] = (width + (1 << shift_x) - 1) >> shift_x;
            heights[p] = (height + (1 << shift_y) - 1) >> shift_y;
            frame->linesize[p] = widths[p] + padding;
            planes[p].assign(std::size_t(frame->linesize[p]) * std::size_t(heights[p]), 255);
            frame->data[p] = planes[p].data();
        }
    }
    uint8_t &at(int p, int x, int y)
    {
        return planes[p][std::size_t(y) * std::size_t(frame->linesize[p]) + std::size_t(x)];
    }

    std::unique_ptr<AVFrame, void (*)(AVFrame *)> frame;
    std::vector<uint8_t> planes[3];
    int widths[3] = {};
    int heights[3] = {};
};

// BT.601 in floating point, for what a pixel should be.
void expected_rgb(double y, double u, double v, bool full_range, double rgb[3])
{
    const double luma = full_range ? y : (y - 16) * 255 / 219;
    const double scale = full_range ? 1.0 : 255.0 / 224;
    const double cu = (u - 128) * scale;
    const double cv = (v - 128) * scale;
    rgb[0] = std::clamp(luma + 1.402 * cv, 0.0, 255.0);
    rgb[1] = std::clamp(luma - 0.344136 * cu - 0.714136 * cv, 0.0, 255.0);
    rgb[2] = std::clamp(luma + 1.772 * cu, 0.0, 255.0);
}

// Where target sample d stands in the source. Shrinking, pixel centres fall
// on the centres of the stretches they stand for (kept inside the picture);
// enlarging, libyuv lays the corner pixels on the corners and spreads the
// rest evenly between them.
double position(int d, int src, int dst)
{
    if (dst > src)
        return double(d) * (src - 1) / (dst - 1);
    return std::clamp((d + 0.5) * src / dst - 0.5, 0.0, double(src - 1));
}

struct Case
{
    Layout layout;
    QSize source;
    int padding;
    QSize box;
    QSize size;
    double limit; // in levels of a colour channel
};

// Luma rising evenly across and down, colour flat: bilinear scaling keeps an
// even slope, so each target pixel has the luma of the point it stands for.
TEST(YuvFrameScaling, EvenSlopesLandWhereTheirPixelsStand)
{
    // The limits allow for rounding (2 levels) and, where rows of odd width
    // are halved, the last sample's shift of up to a source pixel per halving;
    // an exact doubling places its pixels half a step off the corner rule.
    const Case cases[] = {
        {yuv420, {704, 480}, 0, {322, 251}, {322, 219}, 3.0},
        {yuv420, {704, 480}, 32, {206, 140}, {205, 140}, 3.0},
        {yuv420, {704, 480}, 0, {}, {704, 480}, 2.5},
        {yuvj420, {35, 23}, 5, {}, {35, 23}, 2.5},
        {yuvj420, {35, 23}, 5, {70, 70}, {70, 46}, 3.5},
        {yuv422, {101, 57}, 3, {33, 33}, {33, 18}, 6.0},
        {yuvj444, {64, 48}, 1, {17, 100}, {17, 12}, 3.0},
        {yuv411, {99, 41}, 7, {50, 50}, {50, 20}, 4.0},
        {yuv420, {37, 29}, 2, {1, 1}, {1, 1}, 8.0},
        {yuvj444, {3, 2}, 0, {9, 9}, {9, 6}, 3.0},
        {yuv420, {1, 1}, 0, {5, 5}, {5, 5}, 2.5},
    };
    const int u = 100;
    const int v = 170;
    for (const Case &c : cases) {
        const int width = c.source.width();
        const int height = c.source.height();
        const auto luma = [&](double x, double y) {
            return 20 + (width > 1 ? 110 * x / (width - 1) : 0)
                   + (height > 1 ? 90 * y / (height - 1) : 0);
        };
        Frame source(c.layout, width, height, c.padding);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                source.at(0, x, y) = uint8_t(std::lround(luma(x, y)));
        for (int p = 1; p < 3; ++p)
            for (int y = 0; y < source.heights[p]; ++y)
                for (int x = 0; x < source.widths[p]; ++x)
                    source.at(p, x, y) = uint8_t(p == 1 ? u : v);

        SCOPED_TRACE(testing::Message() << width << "x" << height << " into " << c.box.width()
                                        << "x" << c.box.height());
        PictureScaler scaler;
        const QImage picture = scaler.scale(*source.frame, c.box);
        ASSERT_EQ(picture.size(), c.size);
        double worst = 0;
        for (int y = 0; y < c.size.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = 0; x < c.size.width(); ++x) {
                double want[3];
                expected_rgb(
                    luma(position(x, width, c.size.width()), position(y, height, c.size.height())),
                    u, v, c.layout.full_range, want);
                const int got[] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
                for (int k = 0; k < 3; ++k)
                    worst = std::max(worst, std::abs(got[k] - want[k]));
                ASSERT_EQ(qAlpha(line[x]), 255);
            }
        }
        EXPECT_LE(worst, c.limit);
    }
}

// Noise shows any sample taken from the wrong place or left from an earlier
// picture: a scaler that converts picture after picture into the same image
// must give the bytes a fresh scaler gives, row ends and single pixels included.
TEST(YuvFrameScaling, AScalerUsedAgainGivesWhatAFreshOneGives)
{
    const Case cases[] = {
        {yuv420, {704, 480}, 0, {322, 251}, {}, 0}, {yuv420, {704, 480}, 16, {206, 140}, {}, 0},
        {yuvj420, {704, 480}, 0, {}, {}, 0},        {yuv420, {67, 45}, 9, {131, 200}, {}, 0},
        {yuv422, {200, 33}, 3, {41, 41}, {}, 0},    {yuvj444, {97, 61}, 0, {96, 61}, {}, 0},
        {yuv411, {123, 17}, 5, {77, 77}, {}, 0},    {yuv420, {37, 29}, 2, {1, 1}, {}, 0},
        {yuvj420, {2, 2}, 1, {33, 33}, {}, 0},
    };
    std::mt19937 random(15);
    PictureScaler reused;
    QImage picture;
    for (const Case &c : cases) {
        Frame first(c.layout, c.source.width(), c.source.height(), c.padding);
        Frame next(c.layout, c.source.width(), c.source.height(), c.padding);
        for (Frame *source : {&first, &next})
            for (int p = 0; p < 3; ++p)
                for (int y = 0; y < source->heights[p]; ++y)
                    for (int x = 0; x < source->widths[p]; ++x)
                        source->at(p, x, y) = uint8_t(random());
        const QImage want_first = PictureScaler().scale(*first.frame, c.box);
        const QImage want_next = PictureScaler().scale(*next.frame, c.box);
        ASSERT_FALSE(want_first.isNull());
        ASSERT_NE(want_first, want_next);
        SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height() << " into "
                                        << c.box.width() << "x" << c.box.height());
        ASSERT_TRUE(reused.scale_into(*first.frame, c.box, picture));
        EXPECT_EQ(picture, want_first);
        ASSERT_TRUE(reused.scale_into(*next.frame, c.box, picture));
        EXPECT_EQ(picture, want_next);
        ASSERT_TRUE(reused.scale_into(*first.frame, c.box, picture));
        EXPECT_EQ(picture, want_first);
    }
}

} // namespace
} // namespace vestra
