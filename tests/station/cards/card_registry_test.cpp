/*
 * Checks how the card table is read from its Big5 text file, searched, changed and written back.
 * Constructing a registry just names the file; card_load fills the slots and card_save writes them
 * out. Used slots stay packed from 0, so removing a card shifts the later ones down and lookups
 * must follow. Failed saves are provoked with an overlong name and with a full disk, and must
 * leave the old bytes in place.
 */
#include "station/cards/card_file.h"
#include "station/cards/card_registry.h"

#include "common/paths.h"
#include "common/site_folder.h"
#include "tests/support/files.h"
#include "tests/support/small_filesystem.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// 王,小明 in Big5, with the comma inside the quoted holder.
const QByteArray kBig5File = QByteArray("\"0004212345\",\"\xA4\xFD,\xA4\x70\xA9\xFA\",\"10101\","
                                        "\"1 0\",\"pw,1\"\r\n"
                                        "\"0000100000\",\"Amy\",\"0\",\"\",\"\"\r\n");

class CardRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path() const { return dir.filePath(CardRegistry::kFileName); }
    // Writes the bytes to the same path that a later card_save uses, so a test can load, save and
    // compare a single file.
    CardRegistry loaded(const QByteArray &bytes) const
    {
        testing::write_bytes(path(), bytes);
        CardRegistry registry(path());
        registry.card_load();
        return registry;
    }

    QTemporaryDir dir;
};

TEST_F(CardRegistryTest, TheStationsCardFileLivesInTheSiteFolder)
{
    set_site_folder(dir.path());
    EXPECT_EQ(from_native(CardRegistry::default_path()).toStdString(),
              dir.filePath(u"Card_Data.txt"_s).toStdString());
    // The site folder is set outside the fixture and would outlive this test, while the temporary
    // folder is deleted, so it is reset.
    set_site_folder({});
}

TEST_F(CardRegistryTest, Big5FileLoadsWithQuotedCommasAndSavesBackByteForByte)
{
    CardRegistry registry = loaded(kBig5File);
    ASSERT_EQ(registry.count(), 2);
    EXPECT_EQ(registry.card(0),
              (Card{u"0004212345"_s, u"王,小明"_s, u"10101"_s, u"1 0"_s, u"pw,1"_s}));
    EXPECT_EQ(registry.card(1), (Card{u"0000100000"_s, u"Amy"_s, u"0"_s, {}, {}}));
    // Reading an unused slot gives an empty card.
    EXPECT_EQ(registry.card(2), Card{});

    // With the file removed, the bytes compared below can come from nowhere but card_save.
    QFile::remove(path());
    ASSERT_TRUE(registry.card_save());
    EXPECT_EQ(testing::read_bytes(path()), kBig5File);
}

TEST_F(CardRegistryTest, LinesWithoutACardAreSkippedWithoutAGap)
{
    // Skipped here are a blank line, a line of two fields, one with an empty number and one with
    // no fields to split. The last line is accepted despite its unquoted number and bare line
    // feed, and it takes slot 1 directly after the first card.
    const CardRegistry registry = loaded("\"0000000001\",\"a\",\"1\",\"\",\"\"\r\n"
                                         "\r\n"
                                         "\"0000000002\",\"b\"\r\n"
                                         "\"\",\"nobody\",\"1\",\"\",\"\"\r\n"
                                         "garbage\r\n"
                                         "0000000003,\"c\",\"1\",\"\",\"\"\n");
    ASSERT_EQ(registry.count(), 2);
    EXPECT_EQ(registry.card(0).holder, u"a");
    EXPECT_EQ(registry.card(1).card_no, u"0000000003");
    EXPECT_EQ(registry.card(1).holder, u"c");
}

TEST_F(CardRegistryTest, MissingFileGivesAnEmptyTableAndLinesBeyondTheLastSlotAreIgnored)
{
    CardRegistry missing(dir.filePath(u"none.txt"_s));
    missing.card_load();
    EXPECT_EQ(missing.count(), 0);

    QByteArray bytes;
    // Line i carries number i, so the last card kept is 0000000999 in slot 999 and the five lines
    // after it are dropped.
    for (int i = 0; i < CardRegistry::kSlotCount + 5; ++i)
        bytes += QStringLiteral("\"%1\",\"h\",\"1\",\"\",\"\"\r\n")
                     .arg(i, 10, 10, QLatin1Char('0'))
                     .toLatin1();
    CardRegistry registry = loaded(bytes);
    EXPECT_EQ(registry.count(), CardRegistry::kSlotCount);
    EXPECT_TRUE(registry.full());
    EXPECT_EQ(registry.card(999).card_no, u"0000000999");
    // Append reports a full table by returning false.
    EXPECT_FALSE(registry.append({u"0000001000"_s, u"x"_s, {}, {}, {}}));
}

TEST_F(CardRegistryTest, FailedSaveLeavesTheOldFileWhole)
{
    // A file name at the system's length limit leaves no room for the
    // temporary name beside it, so the replacement cannot be written.
    const QString long_path = dir.filePath(QString(255, u'c'));
    testing::write_bytes(long_path, kBig5File);
    CardRegistry registry(long_path);
    registry.card_load();
    ASSERT_EQ(registry.count(), 2);
    // Changes the table in memory, so a save that got through would write different bytes and the
    // comparison below would notice.
    registry.remove(0);

    QString error;
    EXPECT_FALSE(registry.card_save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testing::read_bytes(long_path), kBig5File);
}

TEST_F(CardRegistryTest, AFullDiskFailsTheSaveAndLeavesTheOldFileWhole)
{
    // A tiny separate filesystem can be filled without touching the machine's real disk. Where one
    // cannot be set up, the test is skipped, not failed.
    testing::SmallFilesystem disk(64 * 1024);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    const QString file = disk.path(CardRegistry::kFileName);
    testing::write_bytes(file, kBig5File);
    CardRegistry registry(file);
    registry.card_load();
    ASSERT_EQ(registry.count(), 2);
    // Gives the save something new to write. The disk is filled after the file is in place, so the
    // old contents are there to be lost.
    registry.set_in_out(1, u"0101"_s);
    disk.fill();

    QString error;
    EXPECT_FALSE(registry.card_save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testing::read_bytes(file), kBig5File);

    // The same registry object saves again once there is room, and the flags 0101 set before the
    // failure are written: a failed save keeps the change in memory.
    disk.free();
    EXPECT_TRUE(registry.card_save(&error)) << error.toStdString();
    EXPECT_EQ(
        testing::read_bytes(file),
        QByteArray("\"0004212345\",\"\xA4\xFD,\xA4\x70\xA9\xFA\",\"10101\",\"1 0\",\"pw,1\"\r\n"
                   "\"0000100000\",\"Amy\",\"0\",\"0101\",\"\"\r\n"));
}

TEST_F(CardRegistryTest, LookupsSearchUsedSlotsFromTheStart)
{
    CardRegistry registry(path());
    for (const Card &card :
         {Card{u"0004212345"_s, u"Ann"_s, {}, {}, {}}, Card{u"0000412345"_s, u"Bob"_s, {}, {}, {}},
          Card{u"0029812345"_s, u"Ann"_s, {}, {}, {}}})
        ASSERT_TRUE(registry.append(card));

    // 0004212345 has the code 002A3039 and 0029812345 has 012A3039. They differ in the top byte
    // alone, so slots 0 and 2 both match and the lower slot is returned.
    EXPECT_EQ(registry.find_by_code(u"002A3039"), 0);
    EXPECT_EQ(registry.find_by_code(u"FF2A3039"), 0); // the top byte takes no part
    EXPECT_EQ(registry.find_by_code(u"00043039"), 1);
    // Free slots never match, not even the all-zero code.
    EXPECT_EQ(registry.find_by_code(u"00000000"), std::nullopt);

    EXPECT_EQ(registry.find_by_number(u"0029812345"), 2);
    EXPECT_EQ(registry.find_by_number(u""), std::nullopt);
    // The second argument is the slot to start from: from 0 the first Ann is found, from 1 the one
    // in slot 2, and from 3 none is left. An empty name or number finds nothing, even though free
    // slots hold empty fields.
    EXPECT_EQ(registry.find_by_holder(u"Ann", 0), 0);
    EXPECT_EQ(registry.find_by_holder(u"Ann", 1), 2);
    EXPECT_EQ(registry.find_by_holder(u"Ann", 3), std::nullopt);
    EXPECT_EQ(registry.find_by_holder(u"", 0), std::nullopt);
}

TEST_F(CardRegistryTest, CodeLookupFollowsEveryKindOfChange)
{
    // Codes: 0000412345 is 00043039, 0029812345 is 012A3039, 0004212345 is
    // 002A3039 (the same card but for the top byte), 0000512345 is 00053039.
    const QByteArray file("\"0000412345\",\"Bob\",\"1\",\"\",\"\"\r\n"
                          "\"0029812345\",\"Ann\",\"1\",\"\",\"\"\r\n");
    CardRegistry registry = loaded(file);
    using Lookups = std::vector<std::pair<const char16_t *, std::optional<int>>>;
    // Each step works on the table the previous one left, so their order matters. The lookups are
    // repeated after every change because an index kept from before it would return stale slots.
    const struct
    {
        const char *change;
        std::function<void()> make;
        Lookups lookups;
    } steps[] = {
        {"load", [] {}, {{u"00043039", 0}, {u"002A3039", 1}, {u"00053039", std::nullopt}}},
        {"add",
         [&] {
             // The slots are now Bob, Ann, Cy, Dan. Cy shares Ann's key but sits later, so
             // 002A3039 still finds slot 1.
             ASSERT_TRUE(registry.append({u"0004212345"_s, u"Cy"_s, {}, {}, {}}));
             ASSERT_TRUE(registry.append({u"0000512345"_s, u"Dan"_s, {}, {}, {}}));
         },
         {{u"002A3039", 1}, {u"00053039", 3}, {u"FF053039", 3}}},
        {"edit",
         [&] {
             // These edits leave the card number alone, so the code must keep finding slot 3.
             registry.set_rights(3, u"0"_s);
             registry.set_holder_and_password(3, u"Dan"_s, u"pw"_s);
             registry.set_in_out(3, u"1"_s);
         },
         {{u"00053039", 3}}},
        {"delete",
         [&] { registry.remove(0); },
         {{u"00043039", std::nullopt}, {u"012A3039", 0}, {u"00053039", 2}}},
        {"delete the first of two with one code",
         [&] { registry.remove(0); },
         {{u"FF2A3039", 0}, {u"00053039", 1}}},
        {"load again",
         [&] { registry.card_load(); },
         {{u"00043039", 0}, {u"002a3039", 1}, {u"00053039", std::nullopt}}},
    };
    // After Bob is removed, Ann, Cy and Dan sit in slots 0 to 2. Removing Ann as well must let Cy
    // answer for the shared key from slot 0. Nothing was saved in between, so loading again brings
    // back Bob and Ann and drops Dan.
    for (const auto &step : steps) {
        step.make();
        for (const auto &[code, slot] : step.lookups)
            EXPECT_EQ(registry.find_by_code(code), slot)
                << step.change << " " << QString::fromUtf16(code).toStdString();
    }
}

TEST_F(CardRegistryTest, EmptyLastFieldsAndStrayQuotesKeepTheCardWhole)
{
    // 王小明 is A4 FD A4 70 A9 FA; the lines are as older programs wrote them.
    const QByteArray wang("\xA4\xFD\xA4\x70\xA9\xFA");
    // The quote sits between two whole two-byte characters, so dropping it leaves the name
    // readable.
    const QByteArray stray_quote("\xA4\xFD\"\xA4\x70\xA9\xFA");
    // The four lines have, in turn, an unquoted empty last field, no quotes at all, a quote inside
    // the name, and a quote after a comma inside the name. In the last one the quote is followed
    // by b rather than a comma, so it does not end the field and the holder becomes a,b.
    CardRegistry registry = loaded("\"0000012345\",\"" + wang
                                   + "\",\"1\",\"\",\r\n"
                                     "12346,"
                                   + wang
                                   + ",1101,,\r\n"
                                     "\"0000012347\",\""
                                   + stray_quote
                                   + "\",\"1\",\"\",\"\"\r\n"
                                     "\"0000012348\",\"a,\"b\",\"1\",\"\",\"pw\"\r\n");
    ASSERT_EQ(registry.count(), 4);
    EXPECT_EQ(registry.card(0), (Card{u"0000012345"_s, u"王小明"_s, u"1"_s, {}, {}}));
    // In memory the number keeps the five digits of the file.
    EXPECT_EQ(registry.card(1), (Card{u"12346"_s, u"王小明"_s, u"1101"_s, {}, {}}));
    EXPECT_EQ(registry.card(2), (Card{u"0000012347"_s, u"王小明"_s, u"1"_s, {}, {}}));
    EXPECT_EQ(registry.card(3), (Card{u"0000012348"_s, u"a,b"_s, u"1"_s, {}, u"pw"_s}));

    // Saving normalizes the lines: each field is quoted and 12346 is padded to 0000012346.
    ASSERT_TRUE(registry.card_save());
    EXPECT_EQ(testing::read_bytes(path()), "\"0000012345\",\"" + wang
                                               + "\",\"1\",\"\",\"\"\r\n"
                                                 "\"0000012346\",\""
                                               + wang
                                               + "\",\"1101\",\"\",\"\"\r\n"
                                                 "\"0000012347\",\""
                                               + wang
                                               + "\",\"1\",\"\",\"\"\r\n"
                                                 "\"0000012348\",\"a,b\",\"1\",\"\",\"pw\"\r\n");
}

TEST_F(CardRegistryTest, QuotesNeverReachTheFile)
{
    CardRegistry registry(path());
    // Quotes are passed in through both ways of setting text, the append and the later edit. The
    // edit replaces the holder and password, so the rights field is what shows the append's
    // handling in the end.
    ASSERT_TRUE(registry.append({u"0000000001"_s, u"a\"b"_s, u"1\""_s, {}, u"\"pw\""_s}));
    registry.set_holder_and_password(0, u"c\"d"_s, u"e\""_s);
    ASSERT_TRUE(registry.card_save());

    // A second registry reads the file back, so the check covers what was written and not just
    // what the first one holds.
    CardRegistry reread(path());
    reread.card_load();
    EXPECT_EQ(reread.card(0), (Card{u"0000000001"_s, u"cd"_s, u"1"_s, {}, u"e"_s}));
}

} // namespace
} // namespace vestra
