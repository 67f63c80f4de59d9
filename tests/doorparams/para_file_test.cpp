/*
 * Checks the 36-value door parameter file and the list of door files, mostly by comparing Big5
 * bytes on disk. fixture_lines supplies a known parameter file cut to a chosen length, para_read
 * fills a DoorParameters from it, and para_write is judged by its bytes or by reading them back.
 * The door list goes through write_door_list and read_door_list in the same way. Values are found
 * by position alone, so several tests guard against anything that would shift a slot.
 */
#include "doorparams/door_list.h"
#include "doorparams/para_file.h"
#include "tests/support/files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::read_bytes;
using testing::write_bytes;

// A door file as the editor writes it, spelled out byte by byte: location
// 大門 (A4 6A AA F9) and folders under 資料 (B8 EA AE C6).
QByteArray fixture_lines(int count)
{
    // The index in this list is the slot number, so inserting or moving an entry changes the
    // meaning of those after it. Quotes belong to the data: "22" is stored as text and 15 as a
    // plain number, and the byte comparison fails if a slot is written back in the other form.
    const QList<QByteArray> lines = {"\"\xa4\x6a\xaa\xf9\"",
                                     "\"192.168.0.20\"",
                                     "\"80\"",
                                     "\"1\"",
                                     "\"admin\"",
                                     "\"pw\"",
                                     "\"3\"",
                                     "\"192.168.0.30\"",
                                     "\"1621\"",
                                     "\"1234\"",
                                     "2",
                                     "\"bell\"",
                                     "\"4321\"",
                                     "1",
                                     "\"2580\"",
                                     "\"9999\"",
                                     "0",
                                     "\"D:\\\xb8\xea\xae\xc6\\card\"",
                                     "1",
                                     "\"D:\\\xb8\xea\xae\xc6\\swipe\"",
                                     "1",
                                     "\"D:\\\xb8\xea\xae\xc6\\event\"",
                                     "15",
                                     "1",
                                     "0",
                                     "1",
                                     "#TRUE#",
                                     "1",
                                     "\"22\"",
                                     "\"30\"",
                                     "1",
                                     "\"6\"",
                                     "\"5\"",
                                     "1",
                                     "\"D:\\\xb8\xea\xae\xc6\\full\"",
                                     "2048"};
    QByteArray bytes;
    // count may be at most 36, the length of the list. The last line gets its line end too, as in
    // a file para_write produces.
    for (int i = 0; i < count; ++i)
        bytes += lines[i] + "\r\n";
    return bytes;
}

class ParaFile : public ::testing::Test
{
protected:
    QString path(const char16_t *name) const { return dir.filePath(QString::fromUtf16(name)); }
    QTemporaryDir dir;
};

TEST_F(ParaFile, ReadsBig5FixtureAndWritesItBackByteForByte)
{
    write_bytes(path(u"door.zel"), fixture_lines(36));
    DoorParameters params;
    ASSERT_TRUE(para_read(path(u"door.zel"), params));
    EXPECT_EQ(params.location(), u"大門");
    EXPECT_EQ(params.swipe_folder(), u"D:\\資料\\swipe");
    EXPECT_EQ(params.reader_station(), u"3");
    EXPECT_EQ(params.output_mode(), 2);
    EXPECT_TRUE(params.door_password_enabled());
    EXPECT_DOUBLE_EQ(params.rec_seconds(), 15);
    EXPECT_TRUE(params.swipe_photo());
    // Slot 28 holds the quoted text "22"; the accessor turns it into a number.
    EXPECT_EQ(params.arm_start_hour(), 22);
    EXPECT_EQ(params.rec_capacity_mb(), 2048);

    ASSERT_TRUE(para_write(path(u"copy.zel"), params));
    EXPECT_EQ(read_bytes(path(u"copy.zel")), fixture_lines(36));
}

TEST_F(ParaFile, CountsDecideWhichFilesAreComplete)
{
    struct Case
    {
        int lines;
        int count;
        bool ok;
    };
    // count is a minimum: a read succeeds when the file has at least that many lines. So 35 lines
    // pass with count 35 or 26 but fail with 36.
    for (const Case c : {Case{36, 36, true}, Case{36, 35, true}, Case{36, 26, true},
                         Case{35, 36, false}, Case{35, 35, true}, Case{35, 26, true},
                         Case{26, 36, false}, Case{26, 35, false}, Case{26, 26, true}}) {
        write_bytes(path(u"door.zel"), fixture_lines(c.lines));
        DoorParameters params;
        EXPECT_EQ(para_read(path(u"door.zel"), params, c.count), c.ok)
            << c.lines << " lines read with count " << c.count;
    }
}

TEST_F(ParaFile, ExtraLinesAreIgnored)
{
    write_bytes(path(u"door.zel"), fixture_lines(36) + "\"extra\"\r\n\"more\"\r\n");
    DoorParameters params;
    ASSERT_TRUE(para_read(path(u"door.zel"), params));
    EXPECT_EQ(params.rec_capacity_mb(), 2048);
}

TEST_F(ParaFile, CutShortKeepsWhatWasReadAndLeavesTheRest)
{
    // Five lines fill slots 0 to 4, ending with the user name admin. The password in slot 5 and
    // the reader address in slot 7 are not reached, so they keep the values set beforehand. After
    // a false result the object can therefore hold a mix of new and earlier values.
    write_bytes(path(u"door.zel"), fixture_lines(5));
    DoorParameters params;
    params.set_text(DoorSlot::video_password, u"kept"_s);
    params.set_text(DoorSlot::reader_ip, u"kept too"_s);
    EXPECT_FALSE(para_read(path(u"door.zel"), params));
    EXPECT_EQ(params.location(), u"大門");
    EXPECT_EQ(params.video_user(), u"admin");
    EXPECT_EQ(params.video_password(), u"kept");
    EXPECT_EQ(params.reader_ip(), u"kept too");
    EXPECT_FALSE(para_read(path(u"absent.zel"), params));
}

TEST_F(ParaFile, CommaInTextAndUnsetCapacitySurviveARoundTrip)
{
    DoorParameters params = DoorParameters::new_file_defaults();
    params.set_text(DoorSlot::location, u"側門"_s);
    // The comma stays inside quotes in the file; unquoted, it would split the address in two and
    // push the later slots down by one.
    params.set_text(DoorSlot::video_ip, u"192.168.0,5"_s);
    ASSERT_TRUE(para_write(path(u"door.zel"), params));
    // These are the last ten slots, 26 to 35. An empty folder is written as a pair of quotes,
    // while an unset capacity is a bare line end, which is how the two kinds of empty stay apart.
    EXPECT_TRUE(
        read_bytes(path(u"door.zel"))
            .endsWith(
                "#FALSE#\r\n0\r\n\"0\"\r\n\"0\"\r\n0\r\n\"0\"\r\n\"0\"\r\n0\r\n\"\"\r\n\r\n"));

    DoorParameters back;
    ASSERT_TRUE(para_read(path(u"door.zel"), back));
    EXPECT_EQ(back, params);
    EXPECT_EQ(back.video_ip(), u"192.168.0,5");
    // The blank last line must come back as unset, not as a capacity of 0.
    EXPECT_FALSE(back.rec_capacity_mb().has_value());
    EXPECT_EQ(back.video_channel(), u"1");
    EXPECT_DOUBLE_EQ(back.rec_seconds(), 10);
}

TEST_F(ParaFile, QuotesAndLineBreaksInTextsAreDroppedSoNoSlotShifts)
{
    DoorParameters params = DoorParameters::new_file_defaults();
    params.set_text(DoorSlot::location, u"大\"門\r\nX"_s);
    params.set_text(DoorSlot::reader_password, u"p\"w\n"_s);
    params.set_text(DoorSlot::fulltime_folder, u"D:\\full"_s);
    ASSERT_TRUE(para_write(path(u"door.zel"), params));
    // One line end per slot. A line break kept from the location or the password would raise the
    // count above 36.
    EXPECT_EQ(read_bytes(path(u"door.zel")).count("\r\n"), 36);
    EXPECT_TRUE(read_bytes(path(u"door.zel")).startsWith("\"\xa4\x6a\xaa\xf9X\"\r\n"));

    DoorParameters back;
    ASSERT_TRUE(para_read(path(u"door.zel"), back));
    // The expected object gets the cleaned texts, then the whole of it is compared, which also
    // shows that no other slot moved.
    params.set_text(DoorSlot::location, u"大門X"_s);
    params.set_text(DoorSlot::reader_password, u"pw"_s);
    EXPECT_EQ(back, params);
}

TEST_F(ParaFile, DoorListDropsQuotesAndLineBreaksAndSkipsEmptyEntries)
{
    ASSERT_TRUE(
        write_door_list(path(u"Device_Data.ze0"), {u"C:\\a\"b.zel"_s, u"C:\\x\r\ny.zel"_s}));
    EXPECT_EQ(read_door_list(path(u"Device_Data.ze0")),
              QStringList({u"C:\\ab.zel"_s, u"C:\\xy.zel"_s}));
    // Four lines, of which one is a quoted empty text and one is blank; both are skipped, leaving
    // two paths.
    write_bytes(path(u"gaps.ze0"), "\"a.zel\"\r\n\"\"\r\n\r\n\"b.zel\"\r\n");
    EXPECT_EQ(read_door_list(path(u"gaps.ze0")), QStringList({u"a.zel"_s, u"b.zel"_s}));
}

TEST_F(ParaFile, DoorListWithAPathBig5CannotHoldIsRefusedAndTheOldListStays)
{
    const QByteArray old_list = "\"C:\\a.zel\"\r\n";
    write_bytes(path(u"Device_Data.ze0"), old_list);
    QString error;
    // The first path fits Big5 and the second does not, yet the list is refused as a whole. The
    // old bytes must survive, so the texts have to be checked before the file is replaced.
    EXPECT_FALSE(
        write_door_list(path(u"Device_Data.ze0"), {u"C:\\門.zel"_s, u"C:\\大门😀.zel"_s}, &error));
    EXPECT_EQ(error, u"含有無法以 Big5 儲存的字元：门😀"_s);
    EXPECT_EQ(read_bytes(path(u"Device_Data.ze0")), old_list);
}

TEST_F(ParaFile, DoorListReadsPathsInOrderAndWritesThemQuoted)
{
    const QStringList doors = {u"C:\\門\\a.zel"_s, u"C:\\b.zel"_s};
    ASSERT_TRUE(write_door_list(path(u"Device_Data.ze0"), doors));
    EXPECT_EQ(read_bytes(path(u"Device_Data.ze0")),
              QByteArray("\"C:\\\xaa\xf9\\a.zel\"\r\n\"C:\\b.zel\"\r\n"));
    EXPECT_EQ(read_door_list(path(u"Device_Data.ze0")), doors);
    write_bytes(path(u"empty.ze0"), {});
    // An empty file gives an empty list, while an absent one gives no value, so callers can tell
    // the two apart.
    EXPECT_EQ(read_door_list(path(u"empty.ze0")), QStringList());
    EXPECT_FALSE(read_door_list(path(u"absent.ze0")).has_value());
}

} // namespace
} // namespace vestra
