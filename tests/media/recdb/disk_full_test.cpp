#include "media/clip/clip_reader.h"
#include "media/recdb/location_writer.h"
#include "media/recdb/recording_database.h"
#include "tests/media/recdb/recording_fixtures.h"
#include "tests/support/small_filesystem.h"

#include <QStorageInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::clip_header;
using testing::clip_packet;
using testing::SmallFilesystem;
using testing::wall_seconds;

constexpr int kPayload = 3000; // a small picture: a disk page holds about one

QList<QByteArray> recorded_packets(const QString &db)
{
    QString error;
    const auto database = RecordingDatabase::open(db, false, &error);
    const auto gate = database ? database->open_location(u"Gate"_s, &error) : std::nullopt;
    EXPECT_TRUE(gate) << error.toStdString();
    QList<QByteArray> packets;
    const auto entries = gate ? gate->entries(0, &error) : std::nullopt;
    for (const DssEntry &entry : entries.value_or(QList<DssEntry>{})) {
        ClipReader reader;
        EXPECT_TRUE(reader.open_recorded(gate->recorded_file(entry.id)));
        while (const auto packet = reader.next_packet())
            packets.append(packet->bytes);
    }
    return packets;
}

// Below the disk's size the capacity rules: the oldest recordings go and the
// disk never fills.
TEST(RecorderOnASmallDisk, KeepsToItsCapacityWithoutFillingTheDisk)
{
    SmallFilesystem disk(1024 * 1024);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    const qint64 capacity = 256 * 1024;
    QString error;
    auto writer = LocationWriter::open(disk.path(u"db"_s), u"Gate"_s, capacity, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    const std::uint32_t t0 = wall_seconds(2026, 12, 14, 8, 0, 0);
    // Forty recordings of 20 s, each about 60 KB: twice the disk in all.
    for (std::uint32_t n = 0; n < 40; ++n) {
        ASSERT_TRUE(writer->start(clip_header()));
        for (std::uint32_t s = 0; s < 20; ++s)
            ASSERT_TRUE(writer->add_packet(clip_packet("mp4v", t0 + n * 60 + s, kPayload), &error))
                << n << ' ' << error.toStdString();
        ASSERT_TRUE(writer->stop(&error)) << n << ' ' << error.toStdString();
        EXPECT_LE(writer->recorded_bytes(), capacity);
    }
    writer.reset();
    const QList<QByteArray> packets = recorded_packets(disk.path(u"db"_s));
    ASSERT_FALSE(packets.isEmpty());
    EXPECT_LT(packets.size(), 40 * 20 / 2) << "old recordings went";
    EXPECT_EQ(packets.last(), clip_packet("mp4v", t0 + 39 * 60 + 19, kPayload));
    EXPECT_GT(QStorageInfo(disk.path()).bytesAvailable(), 512 * 1024);
}

// A disk that fills before the capacity does: the write that fails loses its
// own piece only, the file keeps whole packets, and writing goes on in the
// same file once there is room again.
TEST(RecorderOnASmallDisk, AFullDiskLosesOnlyThePieceBeingWritten)
{
    SmallFilesystem disk(256 * 1024);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    QString error;
    auto writer = LocationWriter::open(disk.path(u"db"_s), u"Gate"_s, 0, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    ASSERT_TRUE(writer->start(clip_header()));
    const std::uint32_t t0 = wall_seconds(2026, 12, 14, 9, 0, 0);
    std::uint32_t t = t0;
    QList<QByteArray> fed;
    const auto add = [&] {
        fed.append(clip_packet("mp4v", t++, kPayload));
        return writer->add_packet(fed.last(), &error);
    };
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(add());
    disk.fill();
    int failed_at = -1;
    for (int i = 0; i < 20 && failed_at < 0; ++i) {
        if (!add())
            failed_at = int(fed.size()) - 1;
    }
    ASSERT_GE(failed_at, 0) << "the full disk took every write";
    EXPECT_TRUE(error.startsWith(u"cannot write ")) << error.toStdString();
    disk.free();
    const qsizetype resumed_at = fed.size();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(add()) << error.toStdString();
    ASSERT_TRUE(writer->stop(&error)) << error.toStdString();
    writer.reset();

    // Packets go to the disk a second's worth at a time: the failed write held
    // the packets since the last one, and no byte of it stayed.
    const QList<QByteArray> packets = recorded_packets(disk.path(u"db"_s));
    ASSERT_GE(packets.size(), 5);
    EXPECT_EQ(packets.mid(packets.size() - 5), fed.mid(resumed_at));
    const QList<QByteArray> before = packets.first(packets.size() - 5);
    EXPECT_EQ(before, fed.first(before.size()));
    EXPECT_GE(before.size(), failed_at - 1);
}

} // namespace
} // namespace vestra
