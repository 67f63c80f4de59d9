/*
 * Runs the hgdtool program on small clips built packet by packet and compares its exit code, JSON
 * lines and extracted files. The fixture's clip holds a frame before the first key frame, a key
 * frame with motion data, audio stamped in UTC, a later frame and a truncated end. The expected
 * offsets, sizes and times follow from that clip, so a change to it touches several tests at once.
 */
#include "tests/media/clip/clip_bytes.h"
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::ToolRun;

using testing::be;
using testing::bit_string;
using testing::packet;

// The tool is taken from the test program's own folder. The fixed time zone makes the UTC stamp
// convert to the same number whatever zone the machine is set to.
ToolRun run_hgdtool(const QStringList &args)
{
    // Taipei is eight hours east of UTC, without daylight saving.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TZ"_s, u"Asia/Taipei"_s);
    return testing::run_tool(QCoreApplication::applicationDirPath() + u"/hgdtool"_s, args,
                             environment);
}

class HgdTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Layout 2, input mask 0101, a 2-byte description: packets start at 27.
        QByteArray clip = testing::header_box(2, 0b0'0010'1'01, 0b01'000000);
        clip += packet("mp4v", 0x11, 0x20, 100, 0, {}, "early"); // before any key frame
        // The seven-bit group 0000011 is reported as level 3, and the four ten-bit groups as the
        // area 1, 2, 3, 4.
        clip += packet("mp4v", 0x02, 0x20, 100, 40,
                       bit_string(u"1"
                                  "1"
                                  "0000011"
                                  "0000000001"
                                  "0000000010"
                                  "0000000011"
                                  "0000000100"
                                  "0"
                                  "0"
                                  "0"_s),
                       "KEY");
        // A UTC stamp: eight hours later in local time, and a seek point of its own.
        clip += packet("GAMR", 0x00, 0x10, 100, 60, be(0x80'02'000d, 4), QByteArray(26, 'a'));
        clip += packet("mp4v", 0x15, 0x20, 104, 80, {}, "delta");
        clip += packet("mp4v", 0x00, 0x20, 105, 0, {}, "cut"); // truncated below
        // One byte less leaves the last packet incomplete; the tool then reports four packets and
        // still exits with 0.
        clip.chop(1);
        path_ = dir_.filePath(u"door.hgd"_s);
        testing::write_bytes(path_, clip);
    }
    QTemporaryDir dir_;
    QString path_;
};

TEST_F(HgdTool, InfoSummarisesTheClip)
{
    const ToolRun run = run_hgdtool({u"info"_s, path_});
    EXPECT_EQ(run.exit_code, 0) << run.err.constData();
    // The audio stamp is 100 s and 60 ms plus eight hours: 100060 + 28800000 = 28900060. end_ms
    // still comes from the last valid packet, 104 s and 80 ms, although that is the smaller
    // number.
    EXPECT_EQ(run.out.toStdString(),
              "{\"layout\": 2, \"di_mask\": 5, \"kind\": \"av\", \"first_packet\": 27, "
              "\"packets\": 4, \"start_ms\": 100000, \"end_ms\": 104080, "
              "\"seek_points\": [100040, 28900060]}\n");
}

TEST_F(HgdTool, PacketsListsEachValidPacket)
{
    const ToolRun run = run_hgdtool({u"packets"_s, path_});
    EXPECT_EQ(run.exit_code, 0) << run.err.constData();
    const QList<QByteArray> lines = run.out.split('\n');
    ASSERT_EQ(lines.size(), 5); // four packets and the final line end
    // Each packet takes four bytes more than its size: 27 + 21 + 4 = 52, then 52 + 27 + 4 = 83.
    // Payload offsets count from the packet's start, so 20 + 5 equals 21 + 4.
    EXPECT_EQ(lines[0].toStdString(),
              "{\"offset\": 27, \"size\": 21, \"codec\": \"mp4v\", \"key\": false, "
              "\"di\": 1, \"time_ms\": 100000, \"payload_offset\": 20, "
              "\"payload_len\": 5, \"motion\": []}");
    EXPECT_EQ(lines[1].toStdString(),
              "{\"offset\": 52, \"size\": 27, \"codec\": \"mp4v\", \"key\": true, "
              "\"di\": 2, \"time_ms\": 100040, \"payload_offset\": 28, "
              "\"payload_len\": 3, \"motion\": [{\"triggered\": true, \"level\": 3, "
              "\"area\": [1, 2, 3, 4]}]}");
    // The 26 payload bytes make the two frames of 13.
    EXPECT_EQ(lines[2].toStdString(),
              "{\"offset\": 83, \"size\": 46, \"codec\": \"GAMR\", \"key\": true, "
              "\"di\": 0, \"time_ms\": 28900060, \"payload_offset\": 24, "
              "\"payload_len\": 26, \"frames\": [13, 13], \"rate\": 8000, "
              "\"channels\": 1}");
    EXPECT_TRUE(lines[3].startsWith("{\"offset\": 133, \"size\": 21, \"codec\": \"mp4v\", "
                                    "\"key\": false, \"di\": 5, \"time_ms\": 104080"));
}

TEST_F(HgdTool, ExtractWritesVideoFromTheFirstKeyFrame)
{
    const QString out = dir_.filePath(u"video.m4v"_s);
    const ToolRun run = run_hgdtool({u"extract"_s, path_, out});
    EXPECT_EQ(run.exit_code, 0) << run.err.constData();
    // "early" comes before the key frame, "cut" is truncated and the GAMR packet is audio, so only
    // KEY and delta remain.
    EXPECT_EQ(testing::read_bytes(out), "KEYdelta");
}

TEST_F(HgdTool, JpegFramesAreKeyFramesWhateverTheirTypeBits)
{
    const QString clip = dir_.filePath(u"jpeg.hgd"_s);
    testing::write_bytes(clip, testing::header_box(0, testing::layout_byte(1))
                                   + packet("jpeg", 0x10, 0x20, 100, 0, {}, "one")
                                   + packet("jpeg", 0x20, 0x20, 100, 100, {}, "two"));
    const ToolRun packets = run_hgdtool({u"packets"_s, clip});
    EXPECT_EQ(packets.exit_code, 0) << packets.err.constData();
    // In the mp4v clip the packet made with 0x11 is no key frame; for jpeg, 0x10 and 0x20 both
    // give one, so extraction starts with the first packet.
    EXPECT_EQ(packets.out.count("\"key\": true"), 2) << packets.out.constData();
    const QString out = dir_.filePath(u"video.mjpeg"_s);
    const ToolRun extract = run_hgdtool({u"extract"_s, clip, out});
    EXPECT_EQ(extract.exit_code, 0) << extract.err.constData();
    EXPECT_EQ(testing::read_bytes(out), "onetwo");
}

TEST_F(HgdTool, ClipThatCannotBeOpenedExitsWithTwo)
{
    // The bytes are those that info accepts as door.hgd, so the upper-case name alone is what
    // turns this copy away.
    testing::write_bytes(dir_.filePath(u"DOOR.HGD"_s), testing::read_bytes(path_));
    for (const QString &name : {u"DOOR.HGD"_s, u"missing.hgd"_s}) {
        const ToolRun run = run_hgdtool({u"info"_s, dir_.filePath(name)});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
        EXPECT_TRUE(run.err.startsWith("hgdtool: ")) << run.err.constData();
    }
}

} // namespace
} // namespace vestra
