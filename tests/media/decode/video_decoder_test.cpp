/*
 * Checks VideoDecoder against pictures whose content is known: painted ones sent through
 * VideoEncoder, and an mp4v stream the ffmpeg tool made. The painted ones show where decoding may
 * begin, both on a new decoder and after reset(), and that colours survive. The tool's stream is
 * decoded twice, by the tool and by VideoDecoder, and the planes must match byte for byte.
 */
#include "media/decode/video_decoder.h"
#include "media/decode/video_encoder.h"
#include "media/present/picture_scaler.h"
#include "tests/media/decode/video_header.h"
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>

using namespace Qt::StringLiterals;
}

namespace vestra {
namespace {

using testing::video_header;

// Left half red, right half blue, a white bar moving down with the picture number.
QImage test_picture(QSize size, int number)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    // Takes the full remainder of the width, so an odd width leaves no unpainted column on the
    // right.
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
    // The bar moves 4 rows per picture and wraps at the bottom, so neighbouring pictures differ
    // and delta frames have something to carry.
    painter.fillRect(0, (number * 4) % size.height(), size.width(), 4, Qt::white);
    return picture;
}

// Lossy coding and the trip through YUV shift colours, so each component may be off by up to 39.
bool near(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 40 && std::abs(qGreen(a) - b.green()) < 40
           && std::abs(qBlue(a) - b.blue()) < 40;
}

class VideoRoundTrip : public ::testing::TestWithParam<std::pair<const char *, QSize>>
{};

TEST_P(VideoRoundTrip, DecodesFromTheFirstKeyFrameOn)
{
    const auto [tag, size] = GetParam();
    // The last argument is the distance between key frames, here 10, which the check on frame->key
    // relies on.
    VideoEncoder encoder(tag, size, 10, 10);
    ASSERT_TRUE(encoder.is_open()) << qPrintable(encoder.error());
    VideoDecoder decoder(tag);
    ASSERT_TRUE(decoder.is_open()) << qPrintable(decoder.error());

    // Start in the middle of the first second, as after joining a live stream.
    const int pictures = 25;
    // Feeding begins at picture 3. Every jpeg picture stands alone, so decoding starts right
    // there, while the other codecs must wait for the key frame at 10.
    const int start = QByteArrayView(tag) == "jpeg" ? 3 : 10;
    int decoded = 0;
    for (int i = 0; i < pictures; ++i) {
        // Pictures before 3 are encoded too, though the decoder never sees them; otherwise the key
        // frames would fall on other numbers.
        const auto frame = encoder.encode(test_picture(size, i));
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->key, QByteArrayView(tag) == "jpeg" || i % 10 == 0) << i;
        if (i < 3)
            continue;
        const int out = decoder.decode(video_header(tag, frame->key), frame->data);
        decoded += out;
        EXPECT_EQ(out, i >= start ? 1 : 0) << i;
    }
    // Each packet has already given its picture, so the flush must add nothing: 25 - 10 = 15
    // pictures for mp4v.
    decoded += decoder.flush();
    EXPECT_EQ(decoded, pictures - start);
    EXPECT_EQ(decoder.pictures(), pictures - start);
    EXPECT_TRUE(decoder.error().isEmpty()) << qPrintable(decoder.error());

    // An empty target size keeps the picture's own size, as the next check confirms.
    const QImage image = PictureScaler().scale(*decoder.frame(), QSize());
    ASSERT_EQ(image.size(), size);
    // The last picture is number 24, with its bar on rows 96 to 99. The sampled row is 130 at
    // height 240 and 154 at height 288, so the bar cannot cover it.
    EXPECT_TRUE(near(image.pixel(size.width() / 4, size.height() / 2 + 10), Qt::red));
    EXPECT_TRUE(near(image.pixel(size.width() * 3 / 4, size.height() / 2 + 10), Qt::blue));
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoRoundTrip,
                         ::testing::Values(std::pair{"mp4v", QSize(320, 240)},
                                           std::pair{"h263", QSize(352, 288)},
                                           std::pair{"jpeg", QSize(320, 240)}));

TEST(VideoDecoder, WaitsForAKeyFrameAfterReset)
{
    VideoEncoder encoder("mp4v", QSize(160, 120), 10, 5);
    VideoDecoder decoder("mp4v");
    // All pictures are encoded up front so that some can be left out below. With a key distance of
    // 5, frames 0 and 5 are the key frames.
    std::vector<VideoEncoder::Frame> frames;
    for (int i = 0; i < 8; ++i)
        frames.push_back(*encoder.encode(test_picture(QSize(160, 120), i)));
    EXPECT_EQ(decoder.decode(video_header("mp4v", true), frames[0].data), 1);
    EXPECT_EQ(decoder.decode(video_header("mp4v", false), frames[1].data), 1);
    decoder.reset();
    // Frame 2 builds on frame 1, which the reset threw away, so it must give no picture; decoding
    // resumes at key frame 5.
    EXPECT_EQ(decoder.decode(video_header("mp4v", false), frames[2].data), 0);
    EXPECT_EQ(decoder.decode(video_header("mp4v", true), frames[5].data), 1);
    EXPECT_EQ(decoder.decode(video_header("mp4v", false), frames[6].data), 1);
}

TEST(VideoDecoder, StartsAtAJpegFrameWhateverItsTypeBits)
{
    VideoEncoder encoder("jpeg", QSize(160, 120), 10, 1);
    VideoDecoder decoder("jpeg");
    // Cameras mark some jpeg frames as deltas; each is still a whole picture.
    PacketHeader header = video_header("jpeg", false);
    header.frame_type = 3;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(decoder.decode(header, encoder.encode(test_picture(QSize(160, 120), i))->data), 1)
            << i;
    // Even straight after a reset, a jpeg marked as a delta must decode at once; waiting for a key
    // mark could mean waiting forever.
    decoder.reset();
    EXPECT_EQ(decoder.decode(header, encoder.encode(test_picture(QSize(160, 120), 3))->data), 1);
}

// An mp4v elementary stream cut into one packet per picture at its picture
// start codes; the headers before the first picture go with it.
std::vector<QByteArray> pictures_of(const QByteArray &stream)
{
    // The length is passed because the code begins with zero bytes, which would end a plain C
    // string at once.
    const QByteArray start("\x00\x00\x01\xb6", 4);
    std::vector<QByteArray> packets;
    qsizetype from = 0;
    qsizetype at = stream.indexOf(start);
    while (at >= 0) {
        const qsizetype next = stream.indexOf(start, at + 4);
        const qsizetype end = next < 0 ? stream.size() : next;
        // The cut begins at from, which is 0 the first time, so leading headers join packet one.
        // Later, bytes between two pictures stay with the earlier one. A stream with no start code
        // gives no packets.
        packets.push_back(stream.mid(from, end - from));
        from = end;
        at = next;
    }
    return packets;
}

// The picture's planes packed, as the ffmpeg tool writes raw yuv420p.
QByteArray packed_yuv420(const AVFrame &frame)
{
    QByteArray bytes;
    for (int p = 0; p < 3; ++p) {
        // Chroma planes have half the width and height, rounded up so that odd sizes keep their
        // last column and row.
        const int width = p == 0 ? frame.width : (frame.width + 1) / 2;
        const int height = p == 0 ? frame.height : (frame.height + 1) / 2;
        // Copied row by row, because linesize may be larger than the visible width and the padding
        // must not get into the comparison.
        for (int y = 0; y < height; ++y)
            bytes.append(reinterpret_cast<const char *>(frame.data[p] + y * frame.linesize[p]),
                         width);
    }
    return bytes;
}

TEST(VideoDecoder, EveryPictureEqualsTheToolsDecoding)
{
    // Key frames every third picture, so packets grow and shrink in turn.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"pictures.m4v"_s);
    // Without B-frames (-bf 0), pictures are stored in display order and each packet gives its
    // picture at once. The -g 3 here must agree with the i % 3 key marks below.
    const auto made = testing::run_tool(u"ffmpeg"_s, {u"-hide_banner"_s,
                                                      u"-loglevel"_s,
                                                      u"error"_s,
                                                      u"-f"_s,
                                                      u"lavfi"_s,
                                                      u"-i"_s,
                                                      u"testsrc2=s=176x144:r=10"_s,
                                                      u"-frames:v"_s,
                                                      u"12"_s,
                                                      u"-c:v"_s,
                                                      u"mpeg4"_s,
                                                      u"-g"_s,
                                                      u"3"_s,
                                                      u"-bf"_s,
                                                      u"0"_s,
                                                      u"-q:v"_s,
                                                      u"2"_s,
                                                      u"-f"_s,
                                                      u"m4v"_s,
                                                      path});
    ASSERT_EQ(made.exit_code, 0) << made.err.constData();
    const auto decoded = testing::run_tool(
        u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"m4v"_s, u"-i"_s,
                      path, u"-f"_s, u"rawvideo"_s, u"-pix_fmt"_s, u"yuv420p"_s, u"-"_s});
    ASSERT_EQ(decoded.exit_code, 0) << decoded.err.constData();
    // 25344 luma bytes and two chroma planes of 6336 make 38016 bytes per picture.
    const qsizetype picture_bytes = 176 * 144 * 3 / 2;
    ASSERT_EQ(decoded.out.size(), 12 * picture_bytes);

    const std::vector<QByteArray> packets = pictures_of(testing::read_bytes(path));
    ASSERT_EQ(packets.size(), 12u);
    VideoDecoder decoder("mp4v");
    for (std::size_t i = 0; i < packets.size(); ++i) {
        // Stops the test when no picture came out, since the next line dereferences the decoder's
        // frame.
        ASSERT_EQ(decoder.decode(video_header("mp4v", i % 3 == 0), packets[i]), 1) << i;
        EXPECT_EQ(packed_yuv420(*decoder.frame()),
                  decoded.out.mid(qsizetype(i) * picture_bytes, picture_bytes))
            << "picture " << i;
    }
}

TEST(VideoDecoder, UnknownCodecIsNotOpen)
{
    // A tag the decoder does not know leaves it closed but still callable: decode() returns 0 and
    // frame() stays null.
    VideoDecoder decoder("avc1");
    EXPECT_FALSE(decoder.is_open());
    EXPECT_FALSE(decoder.error().isEmpty());
    EXPECT_EQ(decoder.decode(video_header("avc1", true), "data"), 0);
    EXPECT_EQ(decoder.frame(), nullptr);
}

} // namespace
} // namespace vestra
