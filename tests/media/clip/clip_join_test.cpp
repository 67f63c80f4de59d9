#include "media/clip/clip_join.h"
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

TEST(JoinClips, TakesTheFirstHeaderAndEveryWholePacketInTheOrderGiven)
{
    QTemporaryDir dir;
    const QByteArray first_header = header_box(3, layout_byte(1));
    const QByteArray p1 = packet("jpeg", 0, 0x20, 1, 0);
    const QByteArray p2 = packet("jpeg", 0, 0x20, 2, 5, {}, "longer payload");
    const QByteArray p3 = packet("jpeg", 0, 0x20, 3, 0);
    // The first file ends in half a packet, as a cut recording does.
    testing::write_bytes(dir.filePath(u"a.hgd"_s), first_header + p1 + p2.left(10));
    testing::write_bytes(dir.filePath(u"b.hgd"_s), header_box(0, layout_byte(1)) + p2 + p3);
    testing::write_bytes(dir.filePath(u"short.hgd"_s), "short");
    const QStringList files = {dir.filePath(u"missing.hgd"_s), dir.filePath(u"a.hgd"_s),
                               dir.filePath(u"short.hgd"_s), dir.filePath(u"b.hgd"_s)};

    QByteArray joined;
    ASSERT_TRUE(join_clips(files, joined));
    const QByteArray expected = first_header + p1 + p2 + p3;
    EXPECT_EQ(joined.toHex(), expected.toHex());
}

TEST(JoinClips, FilesWithoutPacketsGiveNothing)
{
    QTemporaryDir dir;
    testing::write_bytes(dir.filePath(u"empty.hgd"_s), header_box(0, layout_byte(1)));
    QByteArray joined = "untouched";
    EXPECT_FALSE(join_clips({dir.filePath(u"empty.hgd"_s), dir.filePath(u"none.hgd"_s)}, joined));
    EXPECT_FALSE(join_clips({}, joined));
    EXPECT_EQ(joined, "untouched");
}

} // namespace
} // namespace vestra
