/*
 * Exports recorded video to AVI files and checks the results with ffprobe, which reads them
 * independently of the exporter. The fixture records a simulator clip, moves its packet stamps so
 * that the recording crosses an hour, and writes it to a database location. Tests then export from
 * that database with the recdb tool, or from the clip itself with hgdtool or AviExport driven in
 * process. The clip on disk keeps its first stamps; just the database copy is moved. The encoder
 * list is checked without the fixture.
 */
#include "media/clip/clip_format.h"
#include "media/export/avi_encoders.h"
#include "media/export/avi_export.h"
#include "media/recdb/location_writer.h"
#include "media/recdb/period_files.h"
#include "tests/media/playback/test_clips.h"
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::ToolRun;

// Pictures a second. One picture lasts 0.1 s, a hundred times the 0.001 s tolerance on durations
// below, so a single lost or extra one shows.
constexpr int kRate = 10;
constexpr int kPictures = 300; // 30 s
// The recording runs from 06:59:50 to 07:00:20 on its wall clock, so the
// writer starts a second file at the hour and an export has two files to join.
const QDateTime kWallStart(QDate(2024, 3, 7), QTime(6, 59, 50), Qt::UTC);

// What ffprobe reads back from the file's video stream.
struct Probe
{
    QString codec;
    // Starts at -1, like the duration, so that a failed probe cannot match an expected value.
    int frames = -1;
    double duration = -1;
};

// Returns the defaults when the tool fails or the file does not have exactly one video stream.
// With -count_frames ffprobe decodes the stream, so the count is of frames really read and not one
// taken from a header.
Probe ffprobe(const QString &path)
{
    const ToolRun run = testing::run_tool(
        u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-count_frames"_s, u"-select_streams"_s, u"v:0"_s,
                       u"-show_entries"_s, u"stream=codec_name,nb_read_frames,duration"_s, u"-of"_s,
                       u"json"_s, path});
    Probe probe;
    const QJsonArray streams = QJsonDocument::fromJson(run.out)[u"streams"_s].toArray();
    if (run.exit_code != 0 || streams.size() != 1)
        return probe;
    const QJsonObject stream = streams[0].toObject();
    probe.codec = stream[u"codec_name"_s].toString();
    // ffprobe writes this count and the duration as JSON strings; toInt() straight on such a value
    // would give 0.
    probe.frames = stream[u"nb_read_frames"_s].toString().toInt();
    probe.duration = stream[u"duration"_s].toString().toDouble();
    return probe;
}

// The stream's packets with every stamp moved by shift_s seconds: the bytes
// at 13..16 of each packet, big-endian.
QList<QByteArray> restamped_packets(const QByteArray &clip, qint64 first_packet, qint64 shift_s)
{
    QList<QByteArray> packets;
    for (qint64 at = first_packet; at + 20 <= clip.size();) {
        // The length field leaves out its own four bytes: a field of 100 means a packet of 104.
        const qint64 length = qFromBigEndian<quint32>(clip.constData() + at) + 4;
        QByteArray packet = clip.mid(at, length);
        const quint32 stamp = qFromBigEndian<quint32>(packet.constData() + 13);
        // The shift may be negative, so the sum is made in 64 bits and then cut to the 32 of the
        // field. The packet keeps its length.
        qToBigEndian<quint32>(quint32(stamp + shift_s), packet.data() + 13);
        packets.append(packet);
        at += length;
    }
    return packets;
}

class AviExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString recorded = dir.filePath(u"sim.hgd"_s);
        const QString why = testing::record_simulator_clip(recorded, kPictures, kRate);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        const QByteArray clip = testing::read_bytes(recorded);
        const auto header = parse_clip_header(clip);
        ASSERT_TRUE(header);
        // The simulator stamps in UTC; a reader moves them by the zone's standard offset.
        const qint64 shift =
            testing::simulator_start().secsTo(kWallStart) - local_standard_offset_s();
        QString error;
        auto writer = LocationWriter::open(db(), u"Door"_s, 0, &error);
        ASSERT_TRUE(writer) << error.toStdString();
        // The writer takes the bytes before the first packet as the clip's header, then the
        // packets one by one, then stop().
        ASSERT_TRUE(writer->start(clip.first(header->first_packet_offset())));
        for (const QByteArray &packet :
             restamped_packets(clip, header->first_packet_offset(), shift))
            ASSERT_TRUE(writer->add_packet(packet));
        ASSERT_TRUE(writer->stop());
        // Still the unshifted clip. A failed assertion above ends SetUp early, and GoogleTest then
        // skips the test body.
        clip_path = recorded;
    }

    QString db() const { return dir.filePath(u"db"_s); }
    QString wall(int seconds_after_start) const
    {
        return kWallStart.addSecs(seconds_after_start).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }
    // Runs the export of "Door" for a period given in wall clock text; the options in more follow
    // the output path.
    ToolRun recdb_export(const QString &from, const QString &to, const QString &out,
                         const QStringList &more = {}) const
    {
        return testing::run_tool(u"" RECDB_TOOL_PATH ""_s,
                                 QStringList{u"export"_s, db(), u"Door"_s, from, to, out} + more);
    }

    // Each test gets its own fixture object, so its own directory and database, deleted with it.
    QTemporaryDir dir;
    QString clip_path;
};

TEST_F(AviExportTest, PeriodAcrossTwoRecordedFilesCopiesOrReencodesEveryFrame)
{
    // Independently of the export: the index holds two files for the whole period.
    QString error;
    const auto database = RecordingDatabase::open(db(), false, &error);
    ASSERT_TRUE(database);
    const auto location = database->open_location(u"Door"_s, &error);
    ASSERT_TRUE(location);
    // kWallStart is held as UTC, so its epoch seconds are the wall clock seconds that the index is
    // asked for.
    const auto start = quint32(kWallStart.toSecsSinceEpoch());
    const auto files = files_in_period(*location, Period{start, start + 60}, &error);
    ASSERT_TRUE(files);
    // One file for the 10 s before the hour and one for the 20 s after it.
    ASSERT_EQ(files->size(), 2);

    struct Case
    {
        QStringList codec_option;
        const char *codec;
    };
    for (const Case &c : {Case{{}, "mpeg4"}, Case{{u"--video-codec"_s, u"mjpeg"_s}, "mjpeg"}}) {
        SCOPED_TRACE(c.codec);
        const QString out = dir.filePath(QString::fromLatin1(c.codec) + u".avi"_s);
        // From a minute before the recording to 90 s after its end, so the period cuts nothing
        // off.
        const ToolRun run = recdb_export(wall(-60), wall(120), out, c.codec_option);
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
        const Probe probe = ffprobe(out);
        EXPECT_EQ(probe.codec, QString::fromLatin1(c.codec));
        EXPECT_EQ(probe.frames, kPictures);
        EXPECT_NEAR(probe.duration, double(kPictures) / kRate, 0.001);
        const QJsonObject told = QJsonDocument::fromJson(run.out).object();
        EXPECT_EQ(told[u"frames"_s].toInt(), kPictures);
        // The size is rounded up to whole KB: 2049 bytes are told as 3.
        EXPECT_EQ(told[u"size_kb"_s].toInt(), (QFileInfo(out).size() + 1023) / 1024);
        EXPECT_FALSE(told[u"interrupted"_s].toBool());
        EXPECT_FALSE(QFileInfo::exists(out + u".part"_s));
    }
}

TEST_F(AviExportTest, PartOfThePeriodStartsAtAKeyFrameAndEndsWithItsLastSecond)
{
    // Key frames come once a second; 5 s to 14 s (its whole last second) are 10 s.
    const QString out = dir.filePath(u"part.avi"_s);
    const ToolRun run = recdb_export(wall(5), wall(14), out);
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const Probe probe = ffprobe(out);
    // 100 frames. An end that left out second 14 would give 90.
    EXPECT_EQ(probe.frames, 10 * kRate);
    EXPECT_NEAR(probe.duration, 10.0, 0.001);
}

TEST_F(AviExportTest, APauseBetweenRecordingsIsClosedUp)
{
    // A second recording of 5 s starts 2 minutes after the first began, 90 s after it ended.
    const auto later = testing::record_simulator_stream(
        {{kWallStart.addSecs(120 - local_standard_offset_s()), 5 * kRate}}, kRate);
    ASSERT_TRUE(later.error.isEmpty()) << later.error.toStdString();
    QString error;
    // Opens the same location again, so the new recording joins the one from SetUp.
    auto writer = LocationWriter::open(db(), u"Door"_s, 0, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    ASSERT_TRUE(writer->start(later.header));
    for (const QByteArray &packet : later.packets)
        ASSERT_TRUE(writer->add_packet(packet));
    ASSERT_TRUE(writer->stop());

    const QString out = dir.filePath(u"joined.avi"_s);
    const ToolRun run = recdb_export(wall(0), wall(200), out);
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const Probe probe = ffprobe(out);
    // 300 + 50 frames, 35 s in all. With the pause kept the file would last 125 s.
    EXPECT_EQ(probe.frames, kPictures + 5 * kRate);
    EXPECT_NEAR(probe.duration, 35.0, 0.001);
}

TEST_F(AviExportTest, NothingToExportExitsWithTwoAndOneLine)
{
    const QString out = dir.filePath(u"none.avi"_s);
    // In turn: an hour in which nothing was recorded, a location that does not exist, and a
    // database that does not exist.
    const QList<QStringList> cases = {
        {u"export"_s, db(), u"Door"_s, wall(3600), wall(7200), out},
        {u"export"_s, db(), u"Gate"_s, wall(0), wall(10), out},
        {u"export"_s, dir.filePath(u"nodb"_s), u"Door"_s, wall(0), wall(10), out},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const ToolRun run = testing::run_tool(u"" RECDB_TOOL_PATH ""_s, args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_FALSE(QFileInfo::exists(out + u".part"_s));
    }
}

TEST_F(AviExportTest, SingleClipExportsWithHgdtool)
{
    const QString out = dir.filePath(u"clip.avi"_s);
    // No period is given, so the whole clip is expected.
    const ToolRun run = testing::run_tool(u"" HGDTOOL_PATH ""_s, {u"export"_s, clip_path, out});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const Probe probe = ffprobe(out);
    EXPECT_EQ(probe.codec, u"mpeg4"_s);
    EXPECT_EQ(probe.frames, kPictures);
    EXPECT_NEAR(probe.duration, double(kPictures) / kRate, 0.001);
}

TEST_F(AviExportTest, StopKeepsAPlayableFileOfWhatWasWritten)
{
    const QString out = dir.filePath(u"stopped.avi"_s);
    // The extreme limits leave the period open at both ends. The job is driven here in process so
    // that it can be stopped between two steps.
    AviExport job({clip_path}, std::numeric_limits<qint64>::min(),
                  std::numeric_limits<qint64>::max());
    ASSERT_TRUE(job.start(out)) << job.error().toStdString();
    EXPECT_EQ(job.progress_per_mille(), 0);
    ASSERT_TRUE(job.step(40));
    // 40 of 300 frames: under half the bytes even with a larger key frame first.
    const int progress = job.progress_per_mille();
    EXPECT_GT(progress, 0);
    EXPECT_LT(progress, 500);
    // Finishing with 260 frames still to come counts as an interruption, not as a failure.
    ASSERT_TRUE(job.finish());
    EXPECT_TRUE(job.interrupted());
    EXPECT_EQ(job.frames(), 40);
    EXPECT_EQ(job.size_kb(), (QFileInfo(out).size() + 1023) / 1024);
    const Probe probe = ffprobe(out);
    EXPECT_EQ(probe.frames, 40);
    // 40 frames at 10 a second: the duration must tell what was written, not the 30 s of the clip.
    EXPECT_NEAR(probe.duration, 4.0, 0.001);
}

TEST(AviEncoders, ListsEncodersAnAviFileCarriesAndNoOthers)
{
    QStringList names;
    for (const AviEncoder &encoder : avi_video_encoders())
        names.append(encoder.name);
    // FFmpeg has its own encoders for these two, so they need no outside library.
    EXPECT_TRUE(names.contains(u"mpeg4"_s));
    EXPECT_TRUE(names.contains(u"mjpeg"_s));
    // AV1 and VP9 have no tag in an AVI file; audio encoders are not video.
    EXPECT_FALSE(names.contains(u"libaom-av1"_s));
    EXPECT_FALSE(names.contains(u"aac"_s));
}

} // namespace
} // namespace vestra
