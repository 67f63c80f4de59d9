/*
 * Checks encode_mulaw byte for byte against the ffmpeg tool. The same generated sound is written
 * twice, as signed 16-bit little-endian samples and as mu-law; the first file is the encoder's
 * input, the second the expected output. Where ffmpeg is not found the test is skipped.
 */
#include "media/live/mulaw.h"
#include "tests/support/tool_run.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

TEST(Mulaw, EncodesAsFfmpegDoes)
{
    const QString ffmpeg = QStandardPaths::findExecutable(u"ffmpeg"_s);
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "no ffmpeg tool";
    QTemporaryDir dir;
    const QString pcm = dir.filePath(u"tone.s16"_s);
    const QString mulaw = dir.filePath(u"tone.ul"_s);
    // A rising chirp reaches every segment of the curve, loud and quiet.
    const QStringList source = {u"-hide_banner"_s,
                                u"-loglevel"_s,
                                u"error"_s,
                                u"-f"_s,
                                u"lavfi"_s,
                                u"-i"_s,
                                u"aevalsrc=0.9*sin(2*PI*(100+400*t)*t)*(t/2):s=8000:d=2"_s};
    ASSERT_EQ(testing::run_tool(ffmpeg, source + QStringList{u"-f"_s, u"s16le"_s, pcm}).exit_code,
              0);
    ASSERT_EQ(testing::run_tool(ffmpeg, source + QStringList{u"-f"_s, u"mulaw"_s, mulaw}).exit_code,
              0);
    QFile pcm_file(pcm);
    QFile mulaw_file(mulaw);
    ASSERT_TRUE(pcm_file.open(QIODevice::ReadOnly) && mulaw_file.open(QIODevice::ReadOnly));
    const QByteArray samples = pcm_file.readAll();
    const QByteArray expected = mulaw_file.readAll();
    // 2 s at 8000 samples a second and one byte a sample make 16000 bytes. Checking the size first
    // keeps an empty file from passing as the expected output.
    ASSERT_EQ(expected.size(), 16000);
    EXPECT_EQ(encode_mulaw(samples), expected);
}

} // namespace
} // namespace vestra
