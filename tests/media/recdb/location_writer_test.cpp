#include "media/clip/clip_reader.h"
#include "media/recdb/database_layout.h"
#include "media/recdb/location_writer.h"
#include "media/recdb/recording_database.h"
#include "tests/media/recdb/recording_fixtures.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vestra {
namespace {

using testing::clip_header;
using testing::clip_packet;
using testing::read_bytes;
using testing::wall_seconds;

class LocationWriterTest : public ::testing::Test
{
protected:
    QString db() const { return dir.path() + u"/db"_qs; }

    std::unique_ptr<LocationWriter> open_writer(qint64 capacity = 0)
    {
        QString error;
        auto writer = LocationWriter::open(db(), u"Gate"_qs, capacity, &error);
        EXPECT_TRUE(writer) << error.toStdString();
        return writer;
    }

    // A video and an audio packet every second from first to last; returns
    // what went to the clip for each second.
    static QList<QByteArray> record(LocationWriter &writer, std::uint32_t first, std::uint32_t last)
    {
        QList<QByteArray> seconds;
        EXPECT_TRUE(writer.start(clip_header()));
        for (std::uint32_t t = first; t <= last; ++t) {
            seconds.append(clip_packet("mp4v", t, 12) + clip_packet("729A", t, 4));
            QString error;
            EXPECT_TRUE(writer.add_packet(clip_packet("mp4v", t, 12), &error))
                << error.toStdString();
            EXPECT_TRUE(writer.add_packet(clip_packet("729A", t, 4), &error));
        }
        EXPECT_TRUE(writer.stop());
        return seconds;
    }

    RecordingLocation open_gate() const
    {
        QString error;
        const auto database = RecordingDatabase::open(db(), false, &error);
        auto gate = database ? database->open_location(u"Gate"_qs, &error) : std::nullopt;
        if (!gate)
            throw std::runtime_error(error.toStdString());
        return *gate;
    }

    QTemporaryDir dir;
};

TEST_F(LocationWriterTest, RotatesAtTenMinutesAndHoursAndReadsBackAsRecorded)
{
    const std::uint32_t t0 = wall_seconds(2026, 12, 13, 10, 55, 0);
    const std::uint32_t t1 = wall_seconds(2026, 12, 13, 11, 30, 0);
    QList<QByteArray> first;
    {
        auto writer = open_writer();
        first = record(*writer, t0, t0 + 22 * 60 - 1); // to 11:16:59
        record(*writer, t1, t1 + 59);
        EXPECT_EQ(writer->committed_count(), 4);
    }
    const RecordingLocation gate = open_gate();
    ASSERT_EQ(gate.segments().size(), 1);
    EXPECT_EQ(gate.segments().first().number, 1);
    EXPECT_EQ(segment_period(gate.segments().first()), (Period{t0, t1 + 59}));

    const auto entries = gate.entries(0, nullptr);
    ASSERT_TRUE(entries);
    struct Expected
    {
        std::uint32_t start, end;
        bool continues;
    };
    const QList<Expected> expected = {{t0, t0 + 299, false},
                                      {t0 + 300, t0 + 899, true},
                                      {t0 + 900, t0 + 1319, true},
                                      {t1, t1 + 59, false}};
    ASSERT_EQ(entries->size(), expected.size());
    for (qsizetype i = 0; i < entries->size(); ++i) {
        const DssEntry &e = (*entries)[i];
        EXPECT_EQ(entry_period(e), (Period{expected[i].start, expected[i].end})) << i;
        EXPECT_EQ(e.continues, expected[i].continues) << i;
        for (const char *extension : kRecordedExtensions)
            EXPECT_TRUE(
                QFileInfo::exists(recorded_file_path(gate.folder(), u"Gate"_qs, e.id, extension)))
                << i << extension;
    }
    const QString first_clip = gate.recorded_file(entries->first().id);
    EXPECT_EQ(first_clip, gate.folder() + u"0001/202612/130a/Gate0001202612130ace4.hgd");
    EXPECT_EQ(read_bytes(first_clip), clip_header() + first.mid(0, 300).join());
    ClipReader reader;
    ASSERT_TRUE(reader.open(first_clip)) << reader.error().toStdString();
    const ClipScan scan = reader.scan();
    EXPECT_EQ(scan.packets, 600);
    EXPECT_EQ(scan.start_ms, qint64(t0) * 1000);
    EXPECT_EQ(scan.end_ms, qint64(t0 + 299) * 1000);
    EXPECT_EQ(read_bytes(gate.recorded_file((*entries)[1].id)),
              clip_header() + first.mid(300, 600).join());
    EXPECT_TRUE(QDir(work_area_path(gate.folder())).isEmpty());

    EXPECT_EQ(gate.intervals(0, {0, 0xffffffff}, nullptr),
              (QList<TimeInterval>{{{t0, t0 + 1319}, 3, 4, 512}, {{t1, t1 + 59}, 3, 4, 512}}));
    EXPECT_EQ(gate.intervals(0, {t0 + 1320, t1}, nullptr),
              (QList<TimeInterval>{{{t1, t1 + 59}, 3, 4, 512}}));
}

TEST_F(LocationWriterTest, ChainsIndexFilesOfSeventeenAndContinuesAfterReopening)
{
    const std::uint32_t t0 = wall_seconds(2026, 1, 1, 0, 0, 0);
    {
        auto writer = open_writer();
        for (std::uint32_t i = 0; i < 20; ++i)
            record(*writer, t0 + 100 * i, t0 + 100 * i + 1);
    }
    {
        auto writer = open_writer();
        record(*writer, t0 + 5000, t0 + 5001);
        // A restart within the same second gets a name of its own.
        record(*writer, t0 + 5000, t0 + 5000);
    }
    const RecordingLocation gate = open_gate();
    ASSERT_EQ(gate.segments().size(), 1);
    EXPECT_EQ(gate.segments().first().dss_first, 1u);
    EXPECT_EQ(gate.segments().first().dss_count, 2u);
    ASSERT_EQ(gate.last_chain().size(), 2);
    EXPECT_EQ(gate.last_chain()[0].file.next, 2u);
    EXPECT_EQ(gate.last_chain()[0].file.entries.size(), 17);
    EXPECT_EQ(gate.last_chain()[1].file.entries.size(), 5);
    const auto entries = gate.entries(0, nullptr);
    ASSERT_TRUE(entries);
    EXPECT_NE(entries->at(20).id, entries->at(21).id);
    EXPECT_EQ(gate.intervals(0, {0, 0xffffffff}, nullptr)->size(), 22);
}

TEST_F(LocationWriterTest, CapacityDropsTheOldestRecordingsWithTheirEntriesAndFolders)
{
    const std::uint32_t t0 = wall_seconds(2026, 1, 1, 0, 0, 0);
    const qint64 clip_bytes =
        clip_header().size()
        + 2 * (clip_packet("mp4v", 0, 12).size() + clip_packet("729A", 0, 4).size());
    {
        auto writer = open_writer();
        for (std::uint32_t i = 0; i < 20; ++i)
            record(*writer, t0 + 3600 * i, t0 + 3600 * i + 1);
    }
    {
        // Reopened with a limit, the writer measures what is there and trims
        // it to three clips after its first commit, dropping a whole index file.
        auto writer = open_writer(3 * clip_bytes);
        EXPECT_EQ(writer->recorded_bytes(), 20 * clip_bytes);
        record(*writer, t0 + 3600 * 20, t0 + 3600 * 20 + 1);
        EXPECT_EQ(writer->recorded_bytes(), 3 * clip_bytes);
    }
    const RecordingLocation gate = open_gate();
    const SegmentRecord &segment = gate.segments().first();
    EXPECT_EQ(segment.dss_first, 2u);
    EXPECT_EQ(segment.dss_count, 1u);
    EXPECT_EQ(segment_period(segment), (Period{t0 + 3600 * 18, t0 + 3600 * 20 + 1}));
    EXPECT_FALSE(QFileInfo::exists(segment_index_path(gate.folder(), u"Gate"_qs, 1, 1)));
    const auto entries = gate.entries(0, nullptr);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3);
    EXPECT_EQ(entries->first().video_start, t0 + 3600 * 18);
    // Only the three kept hours remain in the tree.
    EXPECT_EQ(QDir(gate.folder() + u"0001/202601"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{u"0112"_qs, u"0113"_qs, u"0114"_qs}));
}

TEST_F(LocationWriterTest, IndexesWhatAKilledRecorderLeftInTheWorkArea)
{
    const std::uint32_t t0 = wall_seconds(2026, 2, 1, 7, 0, 0);
    {
        auto writer = open_writer();
        record(*writer, t0, t0 + 9);
    }
    const QString work_area = work_area_path(open_gate().folder());
    // One clip cut off in the middle of its last packet, one with only its header.
    const QByteArray cut = clip_header() + clip_packet("mp4v", t0 + 60)
                           + clip_packet("7221", t0 + 61) + clip_packet("mp4v", t0 + 62)
                           + clip_packet("mp4v", t0 + 99).left(9);
    testing::write_bytes(work_area + u"Gate0001202602010700e10.hgd"_qs, cut);
    testing::write_bytes(work_area + u"Gate0001202602010700e11.hgd"_qs, clip_header());

    auto writer = open_writer();
    EXPECT_EQ(writer->committed_count(), 0);
    EXPECT_TRUE(QDir(work_area).entryList(QDir::Files).isEmpty());
    const RecordingLocation gate = open_gate();
    const auto entries = gate.entries(0, nullptr);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2);
    const DssEntry &recovered = entries->last();
    EXPECT_FALSE(recovered.continues);
    EXPECT_EQ(entry_period(recovered), (Period{t0 + 60, t0 + 62}));
    EXPECT_TRUE(recovered.has_audio);
    EXPECT_EQ(read_bytes(gate.recorded_file(recovered.id)), cut);
}

TEST_F(LocationWriterTest, RefusesPacketsOutsideARecordingOrWithoutAKnownCodec)
{
    auto writer = open_writer();
    QString error;
    EXPECT_FALSE(writer->add_packet(clip_packet("mp4v", 1000), &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(writer->start(clip_header()));
    EXPECT_FALSE(writer->add_packet(clip_packet("xvid", 1000), &error));
    EXPECT_FALSE(writer->add_packet(clip_packet("mp4v", 1000).left(19), &error));
    EXPECT_TRUE(writer->stop());
    EXPECT_EQ(writer->committed_count(), 0);
    EXPECT_TRUE(open_gate().segments().isEmpty());
}

} // namespace
} // namespace vestra
