/*
 * Checks small platform helpers one by one: path joining, reads at an offset, twips, the
 * replaceable clock and the start of sibling programs. The tests share no data, and the fake clock
 * is in force only within an inner scope.
 */
#include "common/clock.h"
#include "common/paths.h"
#include "common/positional_read.h"
#include "common/program_starter.h"
#include "common/twips.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

TEST(Paths, JoinsWithOneNativeSeparator)
{
    const QString sep = QDir::separator();
    EXPECT_EQ(join_path(u"a"_s, u"b.zel"_s), u"a" + sep + u"b.zel");
    EXPECT_EQ(join_path(u"a"_s + sep, u"b"_s), u"a" + sep + u"b");
    EXPECT_EQ(join_path(QString(), u"b"_s), u"b");
}

TEST(PositionalRead, ReadsAtAnOffsetAndLeavesThePositionAlone)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"bytes.bin"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write("0123456789");
    // Moves the bytes from QFile's buffer into the file, where a read that bypasses the buffer can
    // see them.
    ASSERT_TRUE(file.flush());
    // Position 2 differs from where any read below starts or ends, so the last check would notice
    // a moved position.
    file.seek(2);
    char bytes[4] = {};
    EXPECT_EQ(read_at_offset(file, 5, bytes, 4), 4);
    EXPECT_EQ(QByteArrayView(bytes, 4), "5678");
    EXPECT_EQ(read_at_offset(file, 8, bytes, 4), 2); // short at the end
    EXPECT_EQ(QByteArrayView(bytes, 2), "89");
    EXPECT_EQ(read_at_offset(file, 10, bytes, 4), 0);
    EXPECT_EQ(file.pos(), 2);
}

TEST(Twips, ConvertAt96Dpi)
{
    // A pixel at 96 dpi is 1440 / 96 = 15 twips, and 3210 / 15 = 214.
    static_assert(twips_to_pixels(3210) == 214);
    static_assert(twips_to_pixels(3975) == 265);
    // 7 / 15 is just under half a pixel and 8 / 15 just over, which pins the rounding.
    static_assert(twips_to_pixels(7) == 0 && twips_to_pixels(8) == 1);
    EXPECT_EQ(twips_rect(150, 300, 1500, 15), QRect(10, 20, 100, 1));
}

TEST(Clock, ScopedFakeClockIsRestored)
{
    const QDateTime noon(QDate(2024, 2, 29), QTime(12, 0));
    {
        FakeClock fake(noon);
        ScopedClock scope(fake);
        fake.advance_ms(1500);
        EXPECT_EQ(current_time(), noon.addMSecs(1500));
    }
    EXPECT_NE(current_time(), noon.addMSecs(1500));
}

TEST(ProgramStarter, MissingProgramIsReportedNotStarted)
{
    QString error;
    EXPECT_FALSE(start_sibling_program(u"no-such-program"_s, &error));
    EXPECT_TRUE(error.contains(u"no-such-program"));
}

} // namespace
} // namespace vestra
