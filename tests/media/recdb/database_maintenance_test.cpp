/*
 * Deletes locations from recording databases on disk and repairs a damaged one, checking the files
 * left behind as well as the results. The fixture keeps the database in a subfolder of a temporary
 * folder, which leaves room beside it for files that must survive. Locations are recorded through
 * the real writer or laid out by hand, then changed by delete_location() or repair_database(), and
 * read back through a newly opened database or as raw bytes.
 */
#include "media/recdb/database_layout.h"
#include "media/recdb/database_maintenance.h"
#include "media/recdb/location_list.h"
#include "media/recdb/location_writer.h"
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

class DatabaseMaintenance : public ::testing::Test
{
protected:
    QString db() const { return dir.path() + u"/db"_s; }
    QString at(const QString &relative) const { return db() + u'/' + relative; }

    // Each session holds one picture, a minute after the one before. A failed ASSERT ends this
    // helper but not the test that called it, so later checks in the test still run.
    void record_sessions(const QString &location, int count)
    {
        QString error;
        auto writer = LocationWriter::open(db(), location, 0, &error);
        ASSERT_TRUE(writer) << error.toStdString();
        for (int i = 0; i < count; ++i) {
            const std::uint32_t t = testing::wall_seconds(2026, 3, 1, 8, 0, 0) + 60 * i;
            ASSERT_TRUE(writer->start(testing::clip_header()));
            ASSERT_TRUE(writer->add_packet(testing::clip_packet("jpeg", t)));
            ASSERT_TRUE(writer->stop());
        }
    }

    // Opens the database anew on each call, so the answer reflects the files as they stand. The
    // range covers all 32-bit times; nullopt means that the database or location did not open or
    // that the query itself failed.
    std::optional<QList<TimeInterval>> intervals(const QString &location)
    {
        const auto database = RecordingDatabase::open(db(), false, nullptr);
        const auto opened = database ? database->open_location(location, nullptr) : std::nullopt;
        if (!opened)
            return std::nullopt;
        return opened->intervals(0, {0, 0xffffffff}, nullptr);
    }

    QTemporaryDir dir;
};

TEST_F(DatabaseMaintenance, DeletingLocationsRewritesTheListAndRemovesItWithTheLast)
{
    record_sessions(u"Gate"_s, 2);
    ASSERT_TRUE(add_location(db(), u"Lobby"_s, nullptr));
    // Recording has already listed Gate, and adding it again must not list it twice: the bytes
    // below still count two names.
    ASSERT_TRUE(add_location(db(), u"Gate"_s, nullptr));
    EXPECT_EQ(read_bytes(at(u"vndp.dbs"_s)),
              QByteArray("\xff\xff\x00\xff\x00\x00\x00\x02\x00\x02\x04Gate\x05Lobby", 21));

    QString error;
    // Names must match exactly, case included; a refused name leaves the location's files in
    // place.
    EXPECT_FALSE(delete_location(db(), u"gate"_s, &error));
    EXPECT_TRUE(QFileInfo::exists(at(u"Gate/Gate.dsk"_s)));

    EXPECT_EQ(delete_location(db(), u"Gate"_s, &error), QStringList{u"Lobby"_s});
    EXPECT_EQ(read_bytes(at(u"vndp.dbs"_s)),
              QByteArray("\xff\xff\x00\xff\x00\x00\x00\x02\x00\x01\x05Lobby", 16));
    EXPECT_FALSE(QFileInfo::exists(at(u"Gate"_s)));
    EXPECT_FALSE(QFileInfo::exists(at(u"vndp_dbs.tmp"_s)));

    // An empty list is a success with no locations left, unlike the nullopt of a refusal. The list
    // file goes with the last location, after which the database no longer opens.
    EXPECT_EQ(delete_location(db(), u"Lobby"_s, &error), QStringList());
    EXPECT_FALSE(QFileInfo::exists(at(u"vndp.dbs"_s)));
    EXPECT_FALSE(RecordingDatabase::open(db(), false, &error));
    EXPECT_FALSE(delete_location(db(), u"Lobby"_s, &error));
}

TEST_F(DatabaseMaintenance, ListedNamesOutsideTheDatabaseAreNeverDeleted)
{
    QDir().mkpath(at(u"Gate"_s));
    write_bytes(dir.path() + u"/keep"_s, "precious");
    // Being listed is not enough to be deleted: the name .. would lead from the database to the
    // temporary folder that holds keep. The refusal also leaves both names in the list.
    write_bytes(at(u"vndp.dbs"_s), encode_location_list({"..", "Gate"}));
    QString error;
    EXPECT_FALSE(delete_location(db(), u".."_s, &error));
    EXPECT_EQ(read_bytes(dir.path() + u"/keep"_s), "precious");
    EXPECT_EQ(parse_location_list(read_bytes(at(u"vndp.dbs"_s)))->size(), 2);
}

TEST_F(DatabaseMaintenance, DeletingALinkedLocationRemovesTheLinkOnly)
{
    const QString elsewhere = dir.path() + u"/elsewhere"_s;
    QDir().mkpath(elsewhere + u"/Gate/workarea"_s);
    // A segment records header with count 0, which is a valid file without records.
    write_bytes(elsewhere + u"/Gate/Gate.dsk"_s, QByteArray::fromHex("ffff01ff000000020000"));
    write_bytes(elsewhere + u"/keep.txt"_s, "precious");
    QDir().mkpath(db());
    write_bytes(at(u"vndp.dbs"_s), encode_location_list({"Gate", "Lobby"}));
    QDir().mkpath(at(u"Lobby"_s));
    ASSERT_TRUE(QFile::link(elsewhere, at(u"Gate"_s)));

    QString error;
    EXPECT_EQ(delete_location(db(), u"Gate"_s, &error), QStringList{u"Lobby"_s})
        << error.toStdString();
    // The link is checked by itself because exists() follows links and would also be false for a
    // link left behind with its target gone.
    EXPECT_FALSE(QFileInfo(at(u"Gate"_s)).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(at(u"Gate"_s)));
    EXPECT_EQ(read_bytes(elsewhere + u"/keep.txt"_s), "precious");
    EXPECT_TRUE(QFileInfo::exists(elsewhere + u"/Gate/Gate.dsk"_s));
}

TEST_F(DatabaseMaintenance, RepairListsEveryFolderAndRebuildsDamagedRecords)
{
    record_sessions(u"Gate"_s, 20);
    record_sessions(u"Lobby"_s, 3);
    // Taken before the damage, to compare with what the repair brings back.
    const auto gate_before = intervals(u"Gate"_s);
    const auto lobby_before = intervals(u"Lobby"_s);
    ASSERT_TRUE(gate_before && lobby_before);

    write_bytes(at(u"vndp.dbs"_s), "garbage");
    QFile::remove(at(u"Gate/Gate.dsk"_s));
    // Lobby's only index file loses its end: its entries are gone from the index.
    const QString lobby_index = segment_index_path(at(u"Lobby/"_s), u"Lobby"_s, 1, 1);
    write_bytes(lobby_index, read_bytes(lobby_index).chopped(3));
    QDir().mkpath(at(u"Atrium"_s));

    QString error;
    // The names come from the folders, as the list is unreadable by now. Atrium was made last and
    // never listed, yet it stands first in the sorted result.
    EXPECT_EQ(repair_database(db(), &error), (QStringList{u"Atrium"_s, u"Gate"_s, u"Lobby"_s}))
        << error.toStdString();
    // Gate lost its segment records but kept its index files, so the same intervals must come
    // back.
    EXPECT_EQ(intervals(u"Gate"_s), gate_before);
    EXPECT_EQ(intervals(u"Atrium"_s), std::nullopt); // no segment yet
    const auto database = RecordingDatabase::open(db(), false, &error);
    ASSERT_TRUE(database);
    // Both locations open, but without segments: Lobby's cut index file is refused as a whole, so
    // its three sessions are not found, and Atrium has no recordings.
    EXPECT_EQ(database->open_location(u"Lobby"_s, &error)->segments().size(), 0);
    EXPECT_EQ(database->open_location(u"Atrium"_s, &error)->segments().size(), 0);
    EXPECT_FALSE(repair_database(dir.path() + u"/absent"_s, &error));
}

} // namespace
} // namespace vestra
