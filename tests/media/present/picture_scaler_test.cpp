#include "media/decode/video_decoder.h"
#include "media/present/picture_scaler.h"
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavutil/frame.h>

using namespace Qt::StringLiterals;
}

namespace vestra {
namespace {

using testing::read_bytes;
using testing::run_tool;

// One picture of the ffmpeg tool's colour test pattern, encoded by the tool.
struct Source
{
    const char *name;
    const char *codec;   // our codec tag
    const char *encoder; // the tool's encoder
    const char *pix_fmt; // what it encodes from
    const char *file;
};

class PictureScalerTest : public ::testing::TestWithParam<Source>
{
protected:
    void SetUp() override
    {
        const Source &source = GetParam();
        path = dir.filePath(QString::fromLatin1(source.file));
        const auto run = run_tool(
            u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s,
                          u"-i"_s, u"testsrc2=s=352x288:r=1"_s, u"-frames:v"_s, u"1"_s, u"-c:v"_s,
                          QString::fromLatin1(source.encoder), u"-q:v"_s, u"2"_s, u"-pix_fmt"_s,
                          QString::fromLatin1(source.pix_fmt), u"-f"_s,
                          source.codec == QByteArrayView("jpeg") ? u"mjpeg"_s : u"m4v"_s, path});
        ASSERT_EQ(run.exit_code, 0) << run.err.constData();
        PacketHeader header;
        header.codec = source.codec;
        header.stream = StreamKind::video;
        header.frame_type = 0;
        ASSERT_TRUE(decoder.is_open());
        if (decoder.decode(header, read_bytes(path)) == 0)
            decoder.flush();
        ASSERT_NE(decoder.frame(), nullptr);
    }

    // The tool's own decoding of the file, scaled with the filter, as BGRA bytes.
    QByteArray reference(QSize size, const QString &filter) const
    {
        const auto run = run_tool(
            u"ffmpeg"_s,
            {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-i"_s, path, u"-vf"_s,
             u"scale=%1:%2:flags=%3,format=bgra"_s.arg(size.width()).arg(size.height()).arg(filter),
             u"-f"_s, u"rawvideo"_s, u"-"_s});
        return run.exit_code == 0 ? run.out : QByteArray();
    }

    QTemporaryDir dir;
    QString path;
    VideoDecoder decoder{GetParam().codec};
};

// How far a picture is from BGRA bytes of the same size: the mean difference
// of the colour channels over the whole picture, and the worst over one of its
// four edge lines (an edge left unconverted or taken from the wrong place shows
// there; the filters' differences at sharp edges inside do not).
struct Difference
{
    double mean = 0;
    double worst_edge = 0;
};

Difference difference(const QImage &picture, const QByteArray &bgra)
{
    const int width = picture.width();
    const int height = picture.height();
    qint64 sum = 0;
    qint64 edges[4] = {}; // top, bottom, left, right
    for (int y = 0; y < height; ++y) {
        const auto *line = picture.constScanLine(y);
        const auto *want = reinterpret_cast<const uchar *>(bgra.constData()) + y * width * 4;
        for (int x = 0; x < width; ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(int(line[x * 4 + c]) - int(want[x * 4 + c]));
            sum += d;
            edges[0] += y == 0 ? d : 0;
            edges[1] += y == height - 1 ? d : 0;
            edges[2] += x == 0 ? d : 0;
            edges[3] += x == width - 1 ? d : 0;
        }
    }
    Difference result;
    result.mean = double(sum) / (double(width) * height * 3);
    result.worst_edge = std::max(double(std::max(edges[0], edges[1])) / (width * 3),
                                 double(std::max(edges[2], edges[3])) / (height * 3));
    return result;
}

TEST_P(PictureScalerTest, MatchesTheToolsBilinearScalingAtEverySize)
{
    struct Case
    {
        QSize box;
        QSize size;
        const char *filter;
        double mean_limit;
    };
    // Own size; the replayer's view (an odd height); halved, which averages
    // pairs as the tool's area filter does; shrunk almost threefold to an odd
    // width, where the tool smooths colour across the row and we keep it in
    // pixel pairs as at even widths; enlarged to an odd height.
    for (const Case c :
         {Case{{}, {352, 288}, "bilinear", 1.0}, Case{{322, 251}, {306, 251}, "bilinear", 2.0},
          Case{{176, 144}, {176, 144}, "area", 2.0}, Case{{121, 100}, {121, 99}, "bilinear", 8.0},
          Case{{600, 491}, {600, 491}, "bilinear", 2.0}}) {
        const QByteArray want = reference(c.size, QString::fromLatin1(c.filter));
        ASSERT_EQ(want.size(), qsizetype(c.size.width()) * c.size.height() * 4);
        PictureScaler scaler;
        const QImage picture = scaler.scale(*decoder.frame(), c.box);
        ASSERT_EQ(picture.size(), c.size) << c.box.width() << "x" << c.box.height();
        const Difference d = difference(picture, want);
        EXPECT_LT(d.mean, c.mean_limit) << c.size.width() << "x" << c.size.height();
        EXPECT_LT(d.worst_edge, 20.0) << c.size.width() << "x" << c.size.height();
    }
}

TEST_P(PictureScalerTest, ReusesThePicturesMemoryOnlyWhenNothingElseHoldsIt)
{
    const QSize box(61, 80);
    PictureScaler scaler;
    QImage picture;
    ASSERT_TRUE(scaler.scale_into(*decoder.frame(), box, picture));
    const QImage first = picture.copy();

    picture.fill(Qt::black);
    const uchar *memory = picture.constBits();
    ASSERT_TRUE(scaler.scale_into(*decoder.frame(), box, picture));
    EXPECT_EQ(picture.constBits(), memory);
    EXPECT_EQ(picture, first);

    // A copy handed out keeps its pixels while the next picture is made.
    picture.fill(Qt::black);
    const QImage held = picture;
    ASSERT_TRUE(scaler.scale_into(*decoder.frame(), box, picture));
    EXPECT_EQ(picture, first);
    EXPECT_EQ(held.pixel(30, 24), qRgb(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureScalerTest,
    ::testing::Values(Source{"mp4v", "mp4v", "mpeg4", "yuv420p", "one.m4v"},
                      Source{"jpeg422", "jpeg", "mjpeg", "yuvj422p", "one.jpg"},
                      Source{"jpeg444", "jpeg", "mjpeg", "yuvj444p", "two.jpg"}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
} // namespace vestra
