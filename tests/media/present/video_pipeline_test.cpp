/*
 * Runs a video pipeline over single pictures that the ffmpeg tool encodes afresh for each test.
 * The fixture makes one MPEG-4 and one JPEG picture in a temporary folder, and the tests feed them
 * to decode() under headers that name the codec and say whether the packet is a key frame. The
 * count decode() returns, the picture snapshot() gives at its own size and the one present() fits
 * into a box are then checked across codec changes, a restart and a close.
 */
#include "media/present/video_pipeline.h"
#include "tests/media/decode/video_header.h"
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::read_bytes;
using testing::run_tool;
using testing::video_header;

// One picture of the tool's test pattern, encoded by the ffmpeg tool.
QByteArray tool_picture(const QTemporaryDir &dir, const QString &size, const QString &encoder,
                        const QString &format, const QString &file)
{
    const QString path = dir.filePath(file);
    const auto run =
        run_tool(u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s,
                               u"-i"_s, u"testsrc2=s="_s + size + u":r=1"_s, u"-frames:v"_s, u"1"_s,
                               u"-c:v"_s, encoder, u"-f"_s, format, path});
    // A failed run gives empty bytes, which SetUp turns into a failure before a test body decodes
    // them.
    return run.exit_code == 0 ? read_bytes(path) : QByteArray();
}

class VideoPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mp4v.isEmpty());
        ASSERT_FALSE(jpeg.isEmpty());
    }

    // Members are built in the order they stand, so the folder has to come before the two pictures
    // that are written into it.
    QTemporaryDir dir;
    const QByteArray mp4v = tool_picture(dir, u"352x288"_s, u"mpeg4"_s, u"m4v"_s, u"one.m4v"_s);
    const QByteArray jpeg = tool_picture(dir, u"160x120"_s, u"mjpeg"_s, u"mjpeg"_s, u"one.jpg"_s);
    VideoPipeline pipeline;
};

TEST_F(VideoPipelineTest, DecodesEachStreamWithItsOwnCodecAndPresentsTheLatestPicture)
{
    // Nothing decoded yet: nothing to present, and the picture shown stays.
    QImage shown(1, 1, QImage::Format_RGB32);
    shown.fill(Qt::red);
    EXPECT_FALSE(pipeline.present(QSize(100, 100), shown));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_TRUE(pipeline.snapshot().isNull());

    // A camera switching codec between packets: each packet decodes with its own.
    const struct
    {
        const char *tag;
        const QByteArray &payload;
        QSize own_size;
        QSize in_box; // fitted into 176 x 176
    } steps[] = {{"mp4v", mp4v, {352, 288}, {176, 144}},
                 {"jpeg", jpeg, {160, 120}, {176, 132}},
                 {"mp4v", mp4v, {352, 288}, {176, 144}}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.tag);
        ASSERT_EQ(pipeline.decode(video_header(step.tag, true), step.payload), 1);
        EXPECT_EQ(pipeline.snapshot().size(), step.own_size);
        ASSERT_TRUE(pipeline.present(QSize(176, 176), shown));
        // The shape is kept and the tighter side fills the box: 352 x 288 halves to 176 x 144,
        // while 160 x 120 is enlarged by 1.1 to 176 x 132.
        EXPECT_EQ(shown.size(), step.in_box);
    }
}

TEST_F(VideoPipelineTest, AfterARestartWaitsForAKeyFrameShowingTheLastPicture)
{
    ASSERT_EQ(pipeline.decode(video_header("mp4v", true), mp4v), 1);
    const QImage before = pipeline.snapshot();
    ASSERT_FALSE(before.isNull());

    pipeline.restart();
    // The payload is the same whole picture that decoded above, so the 0 comes from the header's
    // key frame flag and not from the data.
    EXPECT_EQ(pipeline.decode(video_header("mp4v", false), mp4v), 0);
    EXPECT_EQ(pipeline.snapshot(), before);
    EXPECT_EQ(pipeline.decode(video_header("mp4v", true), mp4v), 1);

    // Closed, the picture goes with the decoder, and a new one waits for a key frame too.
    pipeline.close();
    EXPECT_FALSE(pipeline.has_picture());
    EXPECT_TRUE(pipeline.snapshot().isNull());
    EXPECT_EQ(pipeline.decode(video_header("mp4v", false), mp4v), 0);
    EXPECT_EQ(pipeline.decode(video_header("mp4v", true), mp4v), 1);
}

} // namespace
} // namespace vestra
