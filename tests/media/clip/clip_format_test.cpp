#include "media/clip/clip_format.h"
#include "tests/media/clip/clip_bytes.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::be;
using testing::bit_string;
using testing::packet;

TEST(ClipHeader, ReadsLayoutAndInputMask)
{
    // layout 2, presence bit set, mask bits 3-2 = 10 in byte 12, bits 1-0 = 01 in byte 13
    auto header = parse_clip_header(testing::header_box(7, 0b1'0010'1'10, 0b01'000000));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->layout, 2);
    EXPECT_EQ(header->di_mask, 0b1001);
    EXPECT_EQ(header->first_packet_offset(), 7 + 25);

    // Presence bit clear: input 1 only, whatever the mask bits hold.
    header = parse_clip_header(testing::header_box(0, 0b0'0001'0'11, 0xc0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->layout, 1);
    EXPECT_EQ(header->di_mask, 1);
    EXPECT_EQ(header->first_packet_offset(), 25);

    EXPECT_FALSE(parse_clip_header(testing::header_box(0, 0).left(16)));
}

TEST(PacketHeader, ReadsFixedFields)
{
    // Frame type 2, inputs 1 and 4 high; audio-input bit, local stamp, decoder bits 10.
    const auto header = parse_packet_header(
        packet("mp4v", 0x29, 0b10'1'1'0000, 1700000000, 999, {}, QByteArray(10, 'p')));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->valid());
    EXPECT_EQ(header->codec, "mp4v");
    EXPECT_EQ(header->stream, StreamKind::video);
    EXPECT_EQ(header->frame_type, 2);
    EXPECT_FALSE(header->key());
    EXPECT_EQ(header->di_levels, 0b1001);
    EXPECT_TRUE(header->audio_di_valid);
    EXPECT_TRUE(header->local_stamp);
    EXPECT_EQ(header->decoder_bits, 2);
    // H = 0: payload right after the fixed header, no motion windows.
    EXPECT_EQ(header->payload_offset(), 20);
    EXPECT_EQ(header->payload_length(), 10);
    for (const auto &window : header->motion)
        EXPECT_FALSE(window);
    // Local stamps are taken as they are.
    EXPECT_EQ(header->time_ms(8 * 3600), 1700000000999);
}

TEST(PacketHeader, JpegFramesAreKeyFramesWhateverTheirTypeBits)
{
    const struct
    {
        const char *tag;
        quint8 type_levels;
        bool key;
    } cases[] = {
        {"jpeg", 0x00, true}, {"jpeg", 0x10, true},  {"jpeg", 0xf3, true},
        {"mp4v", 0x00, true}, {"mp4v", 0x10, false}, {"h263", 0x21, false},
    };
    for (const auto &c : cases) {
        const auto header = parse_packet_header(packet(c.tag, c.type_levels, 0x20, 1, 0));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->key(), c.key) << c.tag << ' ' << int(c.type_levels);
    }
}

TEST(PacketHeader, ShiftsUtcStampsByTheZoneOffset)
{
    const auto header = parse_packet_header(packet("jpeg", 0, 0, 1000, 250));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->time_ms(8 * 3600), (1000 + 8 * 3600) * 1000LL + 250);
    EXPECT_EQ(header->time_ms(-5 * 3600), (1000 - 5 * 3600) * 1000LL + 250);
}

TEST(PacketHeader, InvalidPackets)
{
    EXPECT_FALSE(parse_packet_header(packet("mp4v", 0, 0, 0, 0).left(19)));
    QByteArray zero_size = packet("mp4v", 0, 0, 0, 0);
    zero_size.replace(0, 4, be(0, 4));
    EXPECT_FALSE(parse_packet_header(zero_size)->valid());
    EXPECT_FALSE(parse_packet_header(packet("MP4V", 0, 0, 0, 0))->valid());
    EXPECT_FALSE(parse_packet_header(packet("aac\0", 0, 0, 0, 0))->valid());
    // A size too small for the stated extension would put the payload before its start.
    QByteArray short_size = packet("jpeg", 0, 0, 0, 0, QByteArray(8, '\0'), {});
    short_size.replace(0, 4, be(16 + 4, 4));
    EXPECT_FALSE(parse_packet_header(short_size)->valid());
}

struct AudioCase
{
    const char *name;
    const char *tag;
    QByteArray extension;
    std::vector<int> frames;
    int rate;
    int channels;
    qint64 payload;
};

class AudioExtension : public ::testing::TestWithParam<AudioCase>
{};

TEST_P(AudioExtension, ReadsFramesAndFormat)
{
    const AudioCase &c = GetParam();
    const auto header =
        parse_packet_header(packet(c.tag, 0, 0, 0, 0, c.extension, QByteArray(c.payload, 'a')));
    ASSERT_TRUE(header);
    ASSERT_TRUE(header->audio);
    EXPECT_EQ(header->audio->frame_sizes, c.frames);
    EXPECT_EQ(header->audio->rate, c.rate);
    EXPECT_EQ(header->audio->channels, c.channels);
    EXPECT_EQ(header->payload_offset(), 20 + c.extension.size());
    EXPECT_EQ(header->payload_length(), c.payload);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AudioExtension,
    ::testing::Values(
        // Same-size bit, three frames of 32 bytes: 96 bytes, the codec's defaults.
        AudioCase{"SameSize", "GAMR", be(0x80'03'0020, 4), {32, 32, 32}, 8000, 1, 96},
        AudioCase{
            "Sizes", "729A", be(0x00'03'000a, 4) + be(0x000b'000c, 4), {10, 11, 12}, 8000, 1, 33},
        // No frames: the format still follows the first-size field.
        AudioCase{"NoFrames", "aac ", be(0x40'00'0000, 4) + be(0x00bb8001, 4), {}, 48000, 1, 0},
        AudioCase{"G7221Defaults", "7221", be(0x80'01'003c, 4), {60}, 16000, 1, 60},
        // Rate and channels after the sizes: 44100 Hz, 2 channels.
        AudioCase{
            "Format", "aac ", be(0xc0'02'0100, 4) + be(0x00ac4402, 4), {256, 256}, 44100, 2, 512},
        AudioCase{"SizesAndFormat",
                  "SAMR",
                  be(0x40'02'000d, 4) + be(0x000e'003e, 4) + be(0x80'01'00'00, 4),
                  {13, 14},
                  16000,
                  1,
                  27}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

TEST(PacketHeader, ReadsMotionWindowsAcrossByteBoundaries)
{
    // Window 1 absent; window 2 triggered, level 5, area 1, 2, 3, 1023;
    // window 3 present, not triggered, level 127, area 0, 512, 0, 1; then the flag.
    const QString bits = u"0"
                         "1"
                         "1"
                         "0000101"
                         "0000000001"
                         "0000000010"
                         "0000000011"
                         "1111111111"
                         "1"
                         "0"
                         "1111111"
                         "0000000000"
                         "1000000000"
                         "0000000000"
                         "0000000001"
                         "1"_s;
    const auto header = parse_packet_header(packet("mp4v", 0, 0, 0, 0, bit_string(bits)));
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->motion[0]);
    ASSERT_TRUE(header->motion[1]);
    EXPECT_EQ(*header->motion[1], (MotionWindow{true, 5, {1, 2, 3, 1023}}));
    ASSERT_TRUE(header->motion[2]);
    EXPECT_EQ(*header->motion[2], (MotionWindow{false, 127, {0, 512, 0, 1}}));
    EXPECT_TRUE(header->video_flag);
    EXPECT_EQ(header->payload_offset(), 20 + 16);

    // An extension that ends inside a window leaves that window out.
    const auto cut = parse_packet_header(packet("h263", 0, 0, 0, 0, bit_string(bits.left(30))));
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->motion[1]);
}

TEST(ClipWriter, LaysOutFieldsLikeHandBuiltBytes)
{
    ClipHeader clip;
    clip.layout = 1;
    clip.di_mask = 0b1001;
    clip.description = "door";
    QByteArray expected = testing::header_box(4, 0b0'0001'1'10, 0b01'000000);
    expected.replace(8, 4, be(0, 4)); // bytes 8-11 are ours to choose
    expected.replace(17, 4, "door");
    EXPECT_EQ(encode_clip_header(clip), expected);

    PacketHeader audio;
    audio.codec = "GAMR";
    audio.frame_type = 0;
    audio.di_levels = 0b0110;
    audio.audio_di_valid = true;
    audio.stamp = 1234567;
    audio.milliseconds = 89;
    audio.audio = AudioLayout{{32, 32, 32}, 0, 0, false};
    EXPECT_EQ(encode_packet(audio, QByteArray(96, 'a')),
              packet("GAMR", 0x06, 0x10, 1234567, 89, be(0x80'03'0020, 4), QByteArray(96, 'a')));

    audio.audio = AudioLayout{{10, 11}, 22050, 2, true};
    EXPECT_EQ(encode_packet(audio, "x"),
              packet("GAMR", 0x06, 0x10, 1234567, 89,
                     be(0x40'02'000a, 4) + be(0x000b'0056, 4) + be(0x2202'0000, 4), "x"));

    PacketHeader video;
    video.codec = "mp4v";
    video.frame_type = 1;
    video.local_stamp = true;
    video.stamp = 7;
    video.motion[1] = MotionWindow{true, 5, {1, 2, 3, 1023}};
    const QString bits = u"0"
                         "1"
                         "1"
                         "0000101"
                         "0000000001"
                         "0000000010"
                         "0000000011"
                         "1111111111"
                         "0"
                         "0"_s;
    EXPECT_EQ(encode_packet(video, "frame"),
              packet("mp4v", 0x10, 0x20, 7, 0, bit_string(bits), "frame"));
}

} // namespace
} // namespace vestra
