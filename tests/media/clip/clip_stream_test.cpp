/*
 * Exercises ClipStreamReader, which takes a clip as raw bytes through feed() and gives back whole
 * packets through next_packet(). The tests cover bytes arriving one at a time, audio packets that
 * are dropped while the stream goes on, and malformed input that ends the reader for good. Their
 * streams are a header box followed by packets, joined in memory.
 */
#include "media/clip/clip_stream.h"
#include "tests/media/clip/clip_bytes.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

using testing::be;
using testing::header_box;
using testing::packet;

TEST(ClipStream, TakesHeaderAndPacketsAsTheyArrive)
{
    const QByteArray head = header_box(5, testing::layout_byte(1));
    const QByteArray first = packet("mp4v", 0x03, 0, 50, 1, {}, QByteArray(300, 'k'));
    const QByteArray second = packet("mp4v", 0x10, 0, 50, 41, {}, "d");
    const QByteArray stream = head + first + second;

    // Byte by byte: nothing is handed out before it is whole.
    ClipStreamReader reader;
    std::vector<ClipPacket> packets;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        ASSERT_TRUE(reader.feed(QByteArrayView(stream).sliced(i, 1)));
        while (auto packet_read = reader.next_packet())
            packets.push_back(*packet_read);
        // At this point i + 1 bytes have been fed, so the header must show up with its very last
        // byte, neither earlier nor later.
        EXPECT_EQ(reader.has_header(), i + 1 >= head.size()) << i;
        // One byte short of the end of the first packet; a packet handed out here would be
        // incomplete.
        if (i + 1 == head.size() + first.size() - 1) {
            EXPECT_TRUE(packets.empty());
        }
    }
    ASSERT_TRUE(reader.has_header());
    EXPECT_EQ(reader.header_bytes(), head);
    EXPECT_EQ(reader.header().layout, 1);
    EXPECT_EQ(reader.header().description, "xxxxx");
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].bytes, first);
    EXPECT_EQ(packets[0].header.di_levels, 3);
    // Offsets count from the first packet, not from the start of the stream, so the header's bytes
    // are not in this number.
    EXPECT_EQ(packets[1].offset, first.size());
    EXPECT_EQ(packets[1].payload(), "d");
}

TEST(ClipStream, PassesOverAudioPacketsWithARateOrChannelsTheirCodecCannotHave)
{
    // Bit 7: frames of one size, bit 6: rate and channels follow; 255 frames of
    // 1 byte at 16777215 Hz with 255 channels would ask for 43 GB of silence.
    const QByteArray huge =
        packet("7221", 0, 0x20, 60, 0, QByteArray("\xc0\xff\x00\x01\xff\xff\xff\xff", 8),
               QByteArray(255, 'a'));
    // One frame of 10 bytes at 0x001f40 = 8000 Hz; only the channel count of 2 makes this packet
    // unacceptable.
    const QByteArray stereo_g729 =
        packet("729A", 0, 0x20, 60, 0, QByteArray("\xc0\x01\x00\x0a\x00\x1f\x40\x02", 8),
               QByteArray(10, 'a'));
    // One frame of 80 bytes at 0x007d00 = 32000 Hz, mono. It differs from the codec's default rate
    // but is allowed, so it must come through.
    const QByteArray wide_g7221 =
        packet("7221", 0, 0x20, 61, 0, QByteArray("\xc0\x01\x00\x50\x00\x7d\x00\x01", 8),
               QByteArray(80, 'a'));
    // Only bit 7 is set: one frame of 13 bytes with no rate or channels stored, so there is
    // nothing to refuse.
    const QByteArray plain_amr =
        packet("GAMR", 0, 0x20, 62, 0, be(0x80'01'000d, 4), QByteArray(13, 'a'));
    ClipStreamReader reader;
    const QByteArray stream =
        header_box(0, testing::layout_byte(1)) + huge + stereo_g729 + wide_g7221 + plain_amr;
    ASSERT_TRUE(reader.feed(stream));
    const auto first = reader.next_packet();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bytes, wide_g7221);
    EXPECT_EQ(first->header.audio->rate, 32000);
    const auto second = reader.next_packet();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->bytes, plain_amr);
    EXPECT_FALSE(reader.next_packet());
    // Refused packets are counted and stepped over. They are not a stream failure, or the two good
    // packets behind them would be lost.
    EXPECT_EQ(reader.refused_packets(), 2);
    EXPECT_FALSE(reader.failed());
}

TEST(ClipStream, BreaksOnBadInput)
{
    const QByteArray head = header_box(0, testing::layout_byte(1));
    // The first four bytes of a packet are its big-endian size. A size of 0 would never move the
    // reader forward.
    QByteArray zero_size = packet("jpeg", 0, 0, 0, 0);
    zero_size.replace(0, 4, be(0, 4));
    QByteArray not_dbhd = head;
    not_dbhd.replace(4, 4, "moov");
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"no dbhd box", not_dbhd + packet("jpeg", 0, 0, 0, 0)},
        {"header box too small", be(12, 4) + "dbhd" + QByteArray(20, '\0')},
        {"size 0", head + zero_size},
        {"unknown codec", head + packet("avc1", 0, 0, 0, 0)},
        {"shorter than a header", head + be(8, 4) + "jpeg" + QByteArray(16, '\0')},
        {"oversized packet", head + be(0x7fffffff, 4) + "jpeg"},
    };
    for (const auto &c : cases) {
        ClipStreamReader reader;
        // Failure may come up in feed() or only while packets are taken out, so this result is not
        // checked and the loop below drains the reader first.
        reader.feed(c.bytes);
        while (reader.next_packet()) {
        }
        EXPECT_TRUE(reader.failed()) << c.what;
        EXPECT_FALSE(reader.error().isEmpty()) << c.what;
        // A failed reader stays failed: it has lost its place in the stream and must turn further
        // bytes away.
        EXPECT_FALSE(reader.feed("more")) << c.what;
    }
}

} // namespace
} // namespace vestra
