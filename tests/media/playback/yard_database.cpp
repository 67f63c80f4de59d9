/*
 * Writes test recordings through LocationWriter and opens them for the playback tests. The suite
 * records one simulator stream and stores it as the location Yard in a temporary folder that its
 * tests share; SetUp then points ctrl at it. The time helpers count minutes and seconds from 10:00
 * UTC on one day, the hour the bursts are recorded in.
 */
#include "tests/media/playback/yard_database.h"

#include "media/recdb/location_writer.h"
#include "tests/media/playback/test_clips.h"

using namespace Qt::StringLiterals;

namespace vestra::testing {

QString write_location(const QString &database, const QString &location, const QByteArray &header,
                       const QList<QByteArray> &packets)
{
    QString error;
    auto writer = LocationWriter::open(database, location, 0, &error);
    if (!writer || !writer->start(header, &error))
        return error;
    for (const QByteArray &packet : packets) {
        if (!writer->add_packet(packet, &error))
            return error;
    }
    return writer->stop(&error) ? QString() : error;
}

QDateTime utc(int minute, int second)
{
    return QDateTime(QDate(2024, 3, 7), QTime(10, minute, second), Qt::UTC);
}
// The zone's standard offset is added because the tests compare local times; SetUp gives the
// control the same offset.
std::uint32_t local_s(int minute, int second)
{
    return std::uint32_t(utc(minute, second).toSecsSinceEpoch() + local_standard_offset_s());
}
TimeParts local_parts(int minute, int second)
{
    return time_parts(local_s(minute, second));
}

QTemporaryDir *YardDatabase::folder = nullptr;

void YardDatabase::SetUpTestSuite()
{
    folder = new QTemporaryDir;
    const auto stream = record_simulator_stream({{utc(0, 0), 10},
                                                 {utc(0, 2), 10, 0b0010},
                                                 {utc(0, 4), 10, 0, 3},
                                                 {utc(0, 6), 10, 0b1001},
                                                 {utc(1, 0), 10}},
                                                5);
    ASSERT_EQ(stream.error, QString());
    QString error;
    auto writer = LocationWriter::open(folder->path(), u"Yard"_s, 0, &error);
    ASSERT_TRUE(writer) << qPrintable(error);
    // The first four bursts, 40 pictures, become one recording and the last ten another, since the
    // writer is stopped and started in between.
    for (const auto &[first, count] : {std::pair{0, 40}, std::pair{40, 10}}) {
        ASSERT_TRUE(writer->start(stream.header, &error)) << qPrintable(error);
        for (const QByteArray &packet : stream.packets.mid(first, count))
            ASSERT_TRUE(writer->add_packet(packet, &error)) << qPrintable(error);
        ASSERT_TRUE(writer->stop(&error)) << qPrintable(error);
    }
}

void YardDatabase::TearDownTestSuite()
{
    // Deleting the QTemporaryDir also removes the recordings from disk.
    delete folder;
}

void YardDatabase::SetUp()
{
    ctrl.set_zone_offset_s(local_standard_offset_s());
    ASSERT_EQ(ctrl.SetDatabasePath(folder->path()), browse_result::ok);
    ASSERT_EQ(ctrl.SetLocation(u"Yard"_s), browse_result::ok);
    ASSERT_EQ(ctrl.CurrentSegment(0), browse_result::ok);
}

} // namespace vestra::testing
