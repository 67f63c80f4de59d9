#include "media/decode/video_decoder.h"
#include "media/decode/video_encoder.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace vestra {
namespace {

// Left half red, right half blue, a white bar moving down with the picture number.
QImage test_picture(QSize size, int number)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
    painter.fillRect(0, (number * 4) % size.height(), size.width(), 4, Qt::white);
    return picture;
}

PacketHeader video_header(const char *tag, bool key)
{
    PacketHeader header;
    header.codec = tag;
    header.stream = StreamKind::video;
    header.frame_type = key ? 0 : 1;
    return header;
}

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
    VideoEncoder encoder(tag, size, 10, 10);
    ASSERT_TRUE(encoder.is_open()) << qPrintable(encoder.error());
    VideoDecoder decoder(tag);
    ASSERT_TRUE(decoder.is_open()) << qPrintable(decoder.error());

    // Start in the middle of the first second, as after joining a live stream.
    const int pictures = 25;
    const int start = QByteArrayView(tag) == "jpeg" ? 3 : 10;
    int decoded = 0;
    for (int i = 0; i < pictures; ++i) {
        const auto frame = encoder.encode(test_picture(size, i));
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->key, QByteArrayView(tag) == "jpeg" || i % 10 == 0) << i;
        if (i < 3)
            continue;
        const int out = decoder.decode(video_header(tag, frame->key), frame->data);
        decoded += out;
        EXPECT_EQ(out, i >= start ? 1 : 0) << i;
    }
    decoded += decoder.flush();
    EXPECT_EQ(decoded, pictures - start);
    EXPECT_EQ(decoder.pictures(), pictures - start);
    EXPECT_TRUE(decoder.error().isEmpty()) << qPrintable(decoder.error());

    const QImage image = decoder.image();
    ASSERT_EQ(image.size(), size);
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
    std::vector<VideoEncoder::Frame> frames;
    for (int i = 0; i < 8; ++i)
        frames.push_back(*encoder.encode(test_picture(QSize(160, 120), i)));
    EXPECT_EQ(decoder.decode(video_header("mp4v", true), frames[0].data), 1);
    EXPECT_EQ(decoder.decode(video_header("mp4v", false), frames[1].data), 1);
    decoder.reset();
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
    decoder.reset();
    EXPECT_EQ(decoder.decode(header, encoder.encode(test_picture(QSize(160, 120), 3))->data), 1);
}

TEST(VideoDecoder, UnknownCodecIsNotOpen)
{
    VideoDecoder decoder("avc1");
    EXPECT_FALSE(decoder.is_open());
    EXPECT_FALSE(decoder.error().isEmpty());
    EXPECT_EQ(decoder.decode(video_header("avc1", true), "data"), 0);
    EXPECT_TRUE(decoder.image().isNull());
}

} // namespace
} // namespace vestra
