/*
 * Checks that a ClipSequence reads the packets of several clip files as one run, with a position
 * that counts on across file borders. The fixture writes two readable clips into a temporary
 * directory and lists them with a missing file and a five-byte file in between. The tests drain
 * the sequence through read_all and compare packet time, file index and position with sums taken
 * from the sizes written.
 */
#include "media/clip/clip_sequence.h"
#include "tests/media/clip/clip_bytes.h"
#include "tests/support/files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::header_box;
using testing::layout_byte;
using testing::packet;

struct Read
{
    qint64 time_ms;
    qsizetype file;
    qint64 read_to;
    friend bool operator==(const Read &, const Read &) = default;
};

std::vector<Read> read_all(ClipSequence &sequence)
{
    std::vector<Read> reads;
    while (const auto read = sequence.next())
        reads.push_back({read->time_ms, read->file, read->read_to});
    return reads;
}

// Two clips with a missing file and one too short for a header between them.
class ClipSequenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing::write_bytes(dir_.filePath(u"a.hgd"_s), header_box(0, layout_byte(1)) + p1 + p2);
        testing::write_bytes(dir_.filePath(u"short.hgd"_s), "short");
        testing::write_bytes(dir_.filePath(u"c.hgd"_s), header_box(3, layout_byte(1)) + p3);
        files_ = {dir_.filePath(u"a.hgd"_s), dir_.filePath(u"missing.hgd"_s),
                  dir_.filePath(u"short.hgd"_s), dir_.filePath(u"c.hgd"_s)};
    }

    // The fourth and fifth arguments are seconds and milliseconds: p2, with 2 and 5, reads back as
    // 2005 ms.
    const QByteArray p1 = packet("jpeg", 0, 0x20, 1, 0);
    const QByteArray p2 = packet("jpeg", 0, 0x20, 2, 5, {}, "longer payload");
    const QByteArray p3 = packet("jpeg", 0, 0x20, 3, 0);
    // header_box(0, ...) takes 25 bytes; each byte of description adds one, so c.hgd's header
    // takes 28.
    const qint64 a_size = 25 + p1.size() + p2.size();
    const qint64 c_start = a_size + 5 + 28; // after a.hgd, short.hgd and c's header
    QTemporaryDir dir_;
    QStringList files_;
};

TEST_F(ClipSequenceTest, ReadsFilesInTurnPassingOverThoseThatDoNotOpen)
{
    ClipSequence sequence(files_, 0);
    // The file index is the place in the list, so c.hgd is 3. The missing file adds nothing to the
    // position, while short.hgd still adds its 5 bytes.
    const std::vector<Read> expected = {
        {1000, 0, 25 + p1.size()}, {2005, 0, a_size}, {3000, 3, c_start + p3.size()}};
    EXPECT_EQ(read_all(sequence), expected);
}

TEST_F(ClipSequenceTest, SeekGoesOnFromAFileAndOffset)
{
    ClipSequence sequence(files_, 0);
    const struct
    {
        qsizetype file;
        std::optional<qint64> offset;
        std::vector<Read> expected;
    } cases[] = {
        {0, 25 + p1.size(), {{2005, 0, a_size}, {3000, 3, c_start + p3.size()}}},
        {1, std::nullopt, {{3000, 3, c_start + p3.size()}}},
        {3, std::nullopt, {{3000, 3, c_start + p3.size()}}},
        {4, std::nullopt, {}},
    };
    // One sequence serves all cases, so each later seek starts from a drained sequence and must
    // bring it back to life.
    for (const auto &c : cases) {
        sequence.seek(c.file, c.offset);
        EXPECT_EQ(read_all(sequence), c.expected) << c.file;
    }
}

} // namespace
} // namespace vestra
