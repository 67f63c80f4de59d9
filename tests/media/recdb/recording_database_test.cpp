/*
 * Checks how RecordingDatabase reads a database from disk, using files written byte by byte so
 * that the reader is tested without the writer. Opening goes in two steps: the database reads its
 * location list, then open_location reads the segment records and follows the chain of index files
 * of that location. Either step can fail and leaves its reason in the shared error string. The
 * remaining tests cover creating a database, the limit on path length and listed names that must
 * not be used as folders.
 */
#include "media/recdb/database_layout.h"
#include "media/recdb/location_list.h"
#include "media/recdb/recording_database.h"
#include "tests/media/recdb/recording_fixtures.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::read_bytes;
using testing::write_bytes;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

class RecordingDatabaseTest : public ::testing::Test
{
protected:
    QString db() const { return dir.path() + u"/db"_s; }
    QString at(const QString &relative) const { return db() + u'/' + relative; }

    // Gate, one segment whose chain runs from file 2 to file 5: a video entry
    // at 2008-05-01 09:00:26 for a minute, continued by an audio one.
    void write_known_database()
    {
        // This also creates the database folder itself, which the location list written next
        // needs.
        QDir().mkpath(at(u"Gate"_s));
        write_bytes(at(u"vndp.dbs"_s), hex("ffff00ff00000002000104") + "Gate");
        write_bytes(at(u"Gate/Gate.dsk"_s), hex("ffff01ff000000020001"
                                                "00010000000200000002481986aa481986e5"
                                                "481986e648198721"));
        write_bytes(at(u"Gate/Gate00010002.dss"_s),
                    hex("ffff03ff000000020001000000050000000042000000"
                        "481986aa481986e50000000000000000"
                        "0f000107d805010009001a")
                        + QByteArray(25, '\0'));
        write_bytes(at(u"Gate/Gate00010005.dss"_s),
                    hex("ffff03ff0000000200010000000000000000a0000000"
                        "0000000000000000481986e648198721"
                        "0f000107d805010009005a")
                        + QByteArray(25, '\0'));
    }

    QTemporaryDir dir;
};

TEST_F(RecordingDatabaseTest, KnownBytesReadAsLocationsSegmentsIntervalsAndFiles)
{
    write_known_database();
    QString error;
    const auto database = RecordingDatabase::open(db(), false, &error);
    ASSERT_TRUE(database) << error.toStdString();
    EXPECT_EQ(database->locations(), QStringList{u"Gate"_s});
    const auto gate = database->open_location(u"Gate"_s, &error);
    ASSERT_TRUE(gate) << error.toStdString();
    // The known database has no such folder on disk, so opening the location must have created it.
    EXPECT_TRUE(QFileInfo(at(u"Gate/workarea"_s)).isDir());

    const std::uint32_t start = testing::wall_seconds(2008, 5, 1, 9, 0, 26);
    ASSERT_EQ(gate->segments().size(), 1);
    // The two entries run from 09:00:26 to 09:01:25 and from 09:01:26 to 09:02:25. Ends are
    // inclusive, so 120 seconds end at start + 119.
    EXPECT_EQ(segment_period(gate->segments().first()), (Period{start, start + 119}));
    // The audio entry continues the video entry, so both come back as one interval of kind 3,
    // which stands for both media, with the flags of each.
    EXPECT_EQ(gate->intervals(0, {0, 0xffffffff}, &error),
              (QList<TimeInterval>{{{start, start + 119}, 3, 4, 256}}));

    const auto entries = gate->entries(0, &error);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2);
    // The file name follows the entry's id and not its times: the second entry starts 86 seconds
    // past the hour, but its file name ends in 05a, which is 90.
    EXPECT_EQ(gate->recorded_file(entries->first().id),
              at(u"Gate/0001/200805/0109/Gate0001200805010901a.hgd"_s));
    EXPECT_EQ(gate->recorded_file(entries->last().id),
              at(u"Gate/0001/200805/0109/Gate0001200805010905a.hgd"_s));
    // Segments are counted from 0, so 1 is already past the single segment.
    EXPECT_FALSE(gate->intervals(1, {0, 1}, &error));

    // Bytes behind the entries, up to the 1024 an index file is read into,
    // are passed over.
    const QString first_index = at(u"Gate/Gate00010002.dss"_s);
    // The file has 74 bytes, so 950 filler bytes bring it to exactly 1024. The filler is not zero,
    // so it would show up in the entries if it were read as one.
    write_bytes(first_index, read_bytes(first_index).leftJustified(1024, '\x55'));
    const auto padded = database->open_location(u"Gate"_s, &error);
    ASSERT_TRUE(padded) << error.toStdString();
    EXPECT_EQ(padded->entries(0, &error), entries);
}

TEST_F(RecordingDatabaseTest, DamagedOrMissingControlFilesAreRefusedWithAReason)
{
    struct Case
    {
        const char16_t *file;
        QByteArray bytes; // empty: the file is removed
        const char *reason;
    };
    // Several cases miss a valid file by very little: a name one byte short, 25 bytes where a
    // whole segment record has 26, an index header with no entry behind it, and an index of 1025
    // bytes, one more than is accepted.
    const QList<Case> cases = {
        {u"vndp.dbs", hex("ffff00ff00000001000104") + "Gate", "damaged location list"},
        {u"vndp.dbs", hex("ffff00ff00000002000104") + "Gat", "damaged location list"},
        {u"vndp.dbs", {}, "missing location list"},
        {u"Gate/Gate.dsk", hex("ffff01ff000000020001") + QByteArray(25, '\0'),
         "damaged segment records"},
        {u"Gate/Gate.dsk", {}, "missing segment records"},
        {u"Gate/Gate00010005.dss", hex("ffff03ff0000000200010000000000000000"),
         "damaged segment index"},
        {u"Gate/Gate00010005.dss", {}, "missing segment index"},
        {u"Gate/Gate00010005.dss",
         hex("ffff03ff0000000200010000000000000000a0000000").leftJustified(1025, '\0'),
         "damaged segment index"},
        // file 2 names itself as its successor
        {u"Gate/Gate00010002.dss", hex("ffff03ff0000000200000000000200000000"),
         "damaged segment chain"},
    };
    for (const Case &c : cases) {
        // Writing the whole database again undoes the damage of the case before, so a refusal can
        // come only from the file named in this case.
        write_known_database();
        const QString path = at(QString::fromUtf16(c.file));
        if (c.bytes.isEmpty())
            QFile::remove(path);
        else
            write_bytes(path, c.bytes);
        QString error;
        const auto database = RecordingDatabase::open(db(), false, &error);
        // A bad location list already fails in open, the other files fail in open_location. Both
        // leave their reason in error, so one check serves for the two steps.
        const auto gate = database ? database->open_location(u"Gate"_s, &error) : std::nullopt;
        EXPECT_FALSE(gate) << c.reason;
        // Only the beginning is compared, which leaves room for details behind the reason.
        EXPECT_TRUE(error.startsWith(QLatin1StringView(c.reason))) << error.toStdString();
    }
}

TEST_F(RecordingDatabaseTest, PathRuleCreationAndUnknownLocations)
{
    QString error;
    // Without the create flag a missing database is an error; with it, the next call makes the
    // folder and an empty list.
    EXPECT_FALSE(RecordingDatabase::open(db(), false, &error));
    const auto created = RecordingDatabase::open(db(), true, &error);
    ASSERT_TRUE(created) << error.toStdString();
    EXPECT_EQ(created->locations(), QStringList());
    EXPECT_EQ(read_bytes(at(u"vndp.dbs"_s)), hex("ffff00ff000000020000"));
    EXPECT_FALSE(created->open_location(u"Gate"_s, &error));

    // 245 characters with the final separator is the longest path accepted.
    const QString base = dir.path() + u'/';
    // With base of, say, 20 characters, 224 letters are added, which makes 244, and the separator
    // is the 245th.
    const QString fits = base + QString(244 - base.size(), u'd');
    EXPECT_TRUE(RecordingDatabase::open(fits, true, &error)) << error.toStdString();
    // A separator that is already there is not counted a second time, so the same folder opens in
    // both spellings.
    EXPECT_TRUE(RecordingDatabase::open(fits + u'/', false, &error));
    EXPECT_FALSE(RecordingDatabase::open(fits + u'e', true, &error));
    // The length is checked before anything is created, so a refused path leaves no folder behind.
    EXPECT_FALSE(QFileInfo::exists(fits + u'e'));
}

TEST_F(RecordingDatabaseTest, ListedNamesThatAreNotPlainFoldersNeverOpen)
{
    // Creates the database folder on the way, so that the list can be written into it.
    QDir().mkpath(at(u"inner"_s));
    write_bytes(at(u"vndp.dbs"_s), encode_location_list({"..", "a/b"}));
    QString error;
    const auto database = RecordingDatabase::open(db(), false, &error);
    ASSERT_TRUE(database);
    // The names are still listed as they stand; the refusal comes when one of them is opened.
    EXPECT_EQ(database->locations(), (QStringList{u".."_s, u"a/b"_s}));
    EXPECT_FALSE(database->open_location(u".."_s, &error));
    EXPECT_FALSE(database->open_location(u"a/b"_s, &error));
    // Opening a location creates its workarea folder. For the name ".." that would land here,
    // outside the database.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + u"/workarea"_s));
}

} // namespace
} // namespace vestra
