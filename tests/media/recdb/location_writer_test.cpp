/*
 * Drives a LocationWriter against a real folder tree in a temporary directory, then checks the
 * outcome from outside by comparing clip bytes and by reading the index through a newly opened
 * RecordingDatabase. Recording goes start, add_packet, stop; stop or a rotation commits a clip,
 * which moves it from the work area into the tree and gives it an index entry. A killed recorder
 * is imitated by writing or damaging files by hand while no writer is open, because recovery and
 * repair run inside LocationWriter::open. Clips and index entries are the only state carried from
 * one writer to the next, so tests close and reopen writers to prove that nothing depends on
 * memory.
 */
#include "media/clip/clip_reader.h"
#include "media/recdb/database_layout.h"
#include "media/recdb/location_writer.h"
#include "media/recdb/recording_database.h"
#include "tests/media/clip/clip_bytes.h"
#include "tests/media/recdb/recording_fixtures.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::clip_header;
using testing::clip_packet;
using testing::read_bytes;
using testing::wall_seconds;

// Gives each test a temporary directory of its own, with the database in a subfolder that does not
// exist until a writer creates it. Tests that loop over cases can therefore delete the whole
// database and begin again without touching the directory itself.
class LocationWriterTest : public ::testing::Test
{
protected:
    QString db() const { return dir.path() + u"/db"_s; }

    // A capacity of 0 sets no limit. A failed open is reported with its error text but still
    // returns null, since a function that returns a value cannot use ASSERT.
    std::unique_ptr<LocationWriter> open_writer(qint64 capacity = 0,
                                                const QString &location = u"Gate"_s)
    {
        QString error;
        auto writer = LocationWriter::open(db(), location, capacity, &error);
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
            // Both packets of a second are joined into one element, so an index into the result is
            // a number of seconds: mid(0, 300) stands for 300 seconds and 600 packets. The packets
            // are built again from the same arguments for the writer, which gives the same bytes.
            seconds.append(clip_packet("mp4v", t, 12) + clip_packet("729A", t, 4));
            QString error;
            EXPECT_TRUE(writer.add_packet(clip_packet("mp4v", t, 12), &error))
                << error.toStdString();
            EXPECT_TRUE(writer.add_packet(clip_packet("729A", t, 4), &error));
        }
        // stop commits the file still being written, so each call ends with at least one clip in
        // the tree.
        EXPECT_TRUE(writer.stop());
        return seconds;
    }

    // Opens the database anew on every call, so the caller sees what is on disk at that moment and
    // not what a writer holds in memory. It throws instead of asserting because it must return a
    // value; the test framework reports the exception as a failure of the test.
    RecordingLocation open_gate(const QString &location = u"Gate"_s) const
    {
        QString error;
        const auto database = RecordingDatabase::open(db(), false, &error);
        auto gate = database ? database->open_location(location, &error) : std::nullopt;
        if (!gate)
            throw std::runtime_error(error.toStdString());
        return *gate;
    }

    // Removed with the fixture, after the locals of a test body are gone, so a writer declared in
    // a test is closed before its folder disappears.
    QTemporaryDir dir;
};

// Covers both rotation rules in one run. A recording from 10:55:00 to 11:16:59 is cut at 11:00:00
// by the hour and at 11:10:00 by the ten-minute limit, giving files of 300, 600 and 420 seconds.
TEST_F(LocationWriterTest, RotatesAtTenMinutesAndHoursAndReadsBackAsRecorded)
{
    const std::uint32_t t0 = wall_seconds(2026, 12, 13, 10, 55, 0);
    const std::uint32_t t1 = wall_seconds(2026, 12, 13, 11, 30, 0);
    QList<QByteArray> first;
    {
        auto writer = open_writer();
        first = record(*writer, t0, t0 + 22 * 60 - 1); // to 11:16:59
        record(*writer, t1, t1 + 59);
        // Three files from the first recording and one from the second; a rotation counts as a
        // commit just as a stop does.
        EXPECT_EQ(writer->committed_count(), 4);
    }
    const RecordingLocation gate = open_gate();
    ASSERT_EQ(gate.segments().size(), 1);
    EXPECT_EQ(gate.segments().first().number, 1);
    // The segment's period runs from the first start to the last end and includes the 13 minutes
    // in between when nothing was recorded.
    EXPECT_EQ(segment_period(gate.segments().first()), (Period{t0, t1 + 59}));

    const auto entries = gate.entries(0, nullptr);
    ASSERT_TRUE(entries);
    struct Expected
    {
        std::uint32_t start, end;
        bool continues;
    };
    // Ends are inclusive: 300 seconds from t0 end at t0 + 299. Only files made by a rotation
    // continue the one before; the clip at t1 comes from a new start long after, so it stands
    // alone.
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
                QFileInfo::exists(recorded_file_path(gate.folder(), u"Gate"_s, e.id, extension)))
                << i << extension;
    }
    const QString first_clip = gate.recorded_file(entries->first().id);
    // The path can be worked out from the start time: segment 0001, year and month 202612, day 13
    // and hour 10 in hex as 0a. The name repeats these and adds the second within the hour in hex,
    // 55 * 60 = 3300 = ce4.
    EXPECT_EQ(first_clip, gate.folder() + u"0001/202612/130a/Gate0001202612130ace4.hgd");
    EXPECT_EQ(read_bytes(first_clip), clip_header() + first.mid(0, 300).join());
    ClipReader reader;
    ASSERT_TRUE(reader.open(first_clip)) << reader.error().toStdString();
    const ClipScan scan = reader.scan();
    EXPECT_EQ(scan.packets, 600);
    EXPECT_EQ(scan.start_ms, qint64(t0) * 1000);
    EXPECT_EQ(scan.end_ms, qint64(t0 + 299) * 1000);
    // The second argument of mid is a length, so this takes seconds 300 to 899. Each rotated file
    // begins with a copy of the clip header and can be played alone.
    EXPECT_EQ(read_bytes(gate.recorded_file((*entries)[1].id)),
              clip_header() + first.mid(300, 600).join());
    EXPECT_TRUE(QDir(work_area_path(gate.folder())).isEmpty());

    // The three files linked by their continues flags come back as one interval of 1320 seconds,
    // while the fourth begins another.
    EXPECT_EQ(gate.intervals(0, {0, 0xffffffff}, nullptr),
              (QList<TimeInterval>{{{t0, t0 + 1319}, 3, 4, 512}, {{t1, t1 + 59}, 3, 4, 512}}));
    // The query starts one second past the first interval and ends on the first second of the
    // second one. Touching that single second is enough to match, and the interval is returned
    // whole, not cut to the query.
    EXPECT_EQ(gate.intervals(0, {t0 + 1320, t1}, nullptr),
              (QList<TimeInterval>{{{t1, t1 + 59}, 3, 4, 512}}));
}

// Packets reach the file in pieces: once they span a second of the stream or
// fill a piece, and all of them when the recording stops, byte for byte.
TEST_F(LocationWriterTest, PacketsReachTheFileOnceTheySpanASecondOrFillAPiece)
{
    const std::uint32_t t0 = wall_seconds(2026, 12, 13, 10, 55, 0);
    auto writer = open_writer();
    ASSERT_TRUE(writer->start(clip_header()));
    const QString work_area = work_area_path(open_gate().folder());
    // Anything but exactly one clip in the work area yields "none", which can never equal the
    // expected bytes, so a missing or extra file fails the comparison.
    const auto on_disk = [&] {
        const QFileInfoList clips = QDir(work_area).entryInfoList({u"*.hgd"_s}, QDir::Files);
        return clips.size() == 1 ? read_bytes(clips.first().filePath()) : QByteArray("none");
    };
    // The written counts are totals, not increments. The packet at t0 + 1 completes a second and
    // flushes three packets; the wait then begins anew, so the next packet at t0 + 1 stays in
    // memory. The big one fills a piece by its payload alone and takes the waiting packet with it,
    // making five. The last is left for stop to write.
    const struct
    {
        QByteArray packet;
        qsizetype written; // packets on disk after this one
    } steps[] = {
        {clip_packet("mp4v", t0, 12), 0},
        {clip_packet("729A", t0, 4), 0},
        {clip_packet("mp4v", t0 + 1, 12), 3}, // a second after the first waiting
        {clip_packet("mp4v", t0 + 1, 12), 3},
        {clip_packet("mp4v", t0 + 1, int(kWriteChunkBytes)), 5}, // a full piece
        {clip_packet("729A", t0 + 1, 4), 5},
    };
    QList<QByteArray> packets;
    for (const auto &step : steps) {
        QString error;
        ASSERT_TRUE(writer->add_packet(step.packet, &error)) << error.toStdString();
        packets.append(step.packet);
        // With a count of 0 the expected content is the header alone, so the header must already
        // be on disk while the first packets are still waiting.
        EXPECT_EQ(on_disk(), clip_header() + packets.mid(0, step.written).join()) << packets.size();
    }
    ASSERT_TRUE(writer->stop());
    const auto entries = open_gate().entries(0, nullptr);
    ASSERT_TRUE(entries && entries->size() == 1);
    // One packet was still waiting after the last step, so equality here shows that stop wrote it
    // before the commit.
    EXPECT_EQ(read_bytes(open_gate().recorded_file(entries->first().id)),
              clip_header() + packets.join());
}

TEST_F(LocationWriterTest, ChainsIndexFilesOfSeventeenAndContinuesAfterReopening)
{
    const std::uint32_t t0 = wall_seconds(2026, 1, 1, 0, 0, 0);
    {
        auto writer = open_writer();
        // Twenty clips of two seconds, 100 seconds apart, so none continues another. They fill one
        // index file of 17 entries and put 3 in a second, which the reopened writer must extend to
        // 5 instead of starting a third.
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
    // Index files form a linked list: the first names file 2 as its successor.
    EXPECT_EQ(gate.last_chain()[0].file.next, 2u);
    EXPECT_EQ(gate.last_chain()[0].file.entries.size(), 17);
    EXPECT_EQ(gate.last_chain()[1].file.entries.size(), 5);
    const auto entries = gate.entries(0, nullptr);
    ASSERT_TRUE(entries);
    // Entries 20 and 21 are the two clips that start in the same second. With equal ids the later
    // clip would take the path of the earlier one.
    EXPECT_NE(entries->at(20).id, entries->at(21).id);
    // One interval per clip, even for the two that overlap, because intervals are joined only
    // where an entry continues the one before.
    EXPECT_EQ(gate.intervals(0, {0, 0xffffffff}, nullptr)->size(), 22);
}

TEST_F(LocationWriterTest, CapacityDropsTheOldestRecordingsWithTheirEntriesAndFolders)
{
    const std::uint32_t t0 = wall_seconds(2026, 1, 1, 0, 0, 0);
    // The size of one clip made by record over two seconds: a header and two video and audio
    // pairs. The time stamp does not change a packet's size, so 0 serves here.
    const qint64 clip_bytes =
        clip_header().size()
        + 2 * (clip_packet("mp4v", 0, 12).size() + clip_packet("729A", 0, 4).size());
    {
        auto writer = open_writer();
        // An hour apart, so that each clip has an hour folder to itself and dropping a clip must
        // also remove its folder. Hours 0 to 16 fill index file 1; hours 17 to 19 go to file 2.
        for (std::uint32_t i = 0; i < 20; ++i)
            record(*writer, t0 + 3600 * i, t0 + 3600 * i + 1);
    }
    {
        // Reopened with a limit, the writer measures what is there and trims
        // it to three clips after its first commit, dropping a whole index file.
        auto writer = open_writer(3 * clip_bytes);
        // Opening only measures. The 20 clips are over the limit of three, yet they stay until the
        // next commit.
        EXPECT_EQ(writer->recorded_bytes(), 20 * clip_bytes);
        record(*writer, t0 + 3600 * 20, t0 + 3600 * 20 + 1);
        EXPECT_EQ(writer->recorded_bytes(), 3 * clip_bytes);
    }
    const RecordingLocation gate = open_gate();
    // The segment's start must move forward with the trimming, or it would still promise the hours
    // that were dropped.
    const SegmentRecord &segment = gate.segments().first();
    // Of 21 clips, those of hours 18, 19 and 20 remain. That empties index file 1, which is
    // deleted, and takes hour 17 out of file 2. The chain now starts at number 2; the remaining
    // file is not renumbered.
    EXPECT_EQ(segment.dss_first, 2u);
    EXPECT_EQ(segment.dss_count, 1u);
    EXPECT_EQ(segment_period(segment), (Period{t0 + 3600 * 18, t0 + 3600 * 20 + 1}));
    EXPECT_FALSE(QFileInfo::exists(segment_index_path(gate.folder(), u"Gate"_s, 1, 1)));
    const auto entries = gate.entries(0, nullptr);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3);
    EXPECT_EQ(entries->first().video_start, t0 + 3600 * 18);
    // Only the three kept hours remain in the tree.
    EXPECT_EQ(QDir(gate.folder() + u"0001/202601"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{u"0112"_s, u"0113"_s, u"0114"_s}));
}

TEST_F(LocationWriterTest, IndexesWhatAKilledRecorderLeftInTheWorkArea)
{
    const std::uint32_t t0 = wall_seconds(2026, 2, 1, 7, 0, 0);
    {
        auto writer = open_writer();
        record(*writer, t0, t0 + 9);
    }
    // The writer above is closed by now, so the files placed here are found by the next open as
    // leftovers. Hex e10 is 3600, while a start at t0 + 60 would give 03c; the entry's times must
    // therefore come from the packets, not from the name.
    const QString work_area = work_area_path(open_gate().folder());
    // One clip cut off in the middle of its last packet, one with only its header.
    const QByteArray cut = clip_header() + clip_packet("mp4v", t0 + 60)
                           + clip_packet("7221", t0 + 61) + clip_packet("mp4v", t0 + 62)
                           + clip_packet("mp4v", t0 + 99).left(9);
    testing::write_bytes(work_area + u"Gate0001202602010700e10.hgd"_s, cut);
    testing::write_bytes(work_area + u"Gate0001202602010700e11.hgd"_s, clip_header());

    auto writer = open_writer();
    // Recovered clips get an entry but are not counted as commits of this writer.
    EXPECT_EQ(writer->committed_count(), 0);
    EXPECT_TRUE(QDir(work_area).entryList(QDir::Files).isEmpty());
    const RecordingLocation gate = open_gate();
    const auto entries = gate.entries(0, nullptr);
    ASSERT_TRUE(entries);
    // One clip recorded normally and one recovered. The clip with only a header has no time to
    // index, so it leaves the work area without an entry.
    ASSERT_EQ(entries->size(), 2);
    const DssEntry &recovered = entries->last();
    EXPECT_FALSE(recovered.continues);
    // The end is that of the last whole packet. Had the torn one been counted, the period would
    // end at t0 + 99.
    EXPECT_EQ(entry_period(recovered), (Period{t0 + 60, t0 + 62}));
    EXPECT_TRUE(recovered.has_audio);
    // The torn nine bytes stay in the file: recovery indexes the clip as it is and does not trim
    // it.
    EXPECT_EQ(read_bytes(gate.recorded_file(recovered.id)), cut);
}

TEST_F(LocationWriterTest, RefusesPacketsOutsideARecordingOrWithoutAKnownCodec)
{
    auto writer = open_writer();
    QString error;
    // No start has been called yet, so there is no clip to take the packet.
    EXPECT_FALSE(writer->add_packet(clip_packet("mp4v", 1000), &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(writer->start(clip_header()));
    EXPECT_FALSE(writer->add_packet(clip_packet("xvid", 1000), &error));
    // The codec is known here, but the packet is cut to 19 bytes and must be refused by its
    // length.
    EXPECT_FALSE(writer->add_packet(clip_packet("mp4v", 1000).left(19), &error));
    // Stopping a recording that accepted no packet succeeds and leaves no trace: no commit, and
    // not even a segment.
    EXPECT_TRUE(writer->stop());
    EXPECT_EQ(writer->committed_count(), 0);
    EXPECT_TRUE(open_gate().segments().isEmpty());
}

// A packet as a camera sends it, laid out byte by byte: local-time stamp,
// frame type in the high nibble of byte 8.
QByteArray camera_packet(const char *tag, qint64 time_ms, bool key = true)
{
    const QByteArray extension =
        QByteArrayView(tag) == "729A" ? testing::be(0x80'01'000a, 4) : QByteArray();
    // The time is split into whole seconds and a remainder in milliseconds, so 2001 ms becomes 2
    // and 1. The rotation tests rely on both parts and on the key flag.
    return testing::packet(tag, key ? 0x00 : 0x10, 0x20, quint32(time_ms / 1000),
                           quint16(time_ms % 1000), extension, QByteArray(10, 'f'));
}

QByteArray camera_header()
{
    return testing::header_box(0, testing::layout_byte(2));
}

TEST_F(LocationWriterTest, ANewFileContinuesTheOldOnlyWhenItsFirstPacketFollowsWithinTwoSeconds)
{
    // 9:09:59, the last second before the ten-minute boundary. Every gap in the table therefore
    // crosses it and leads to a second file, and only the continues flag differs.
    const qint64 last_ms = qint64(wall_seconds(2026, 4, 1, 9, 0, 0) + 599) * 1000;
    const struct
    {
        // Gaps of 2000 and 2001 ms both land in the second 9:10:01, so the limit has to be
        // compared in milliseconds; whole seconds could not tell them apart.
        qint64 gap_ms;
        bool continues;
    } cases[] = {{1000, true}, {2000, true}, {2001, false}, {25 * 60 * 1000, false}};
    for (const auto &c : cases) {
        auto writer = open_writer();
        ASSERT_TRUE(writer->start(camera_header()));
        // The first packet lies at 9:00:00, and the next follows 599 seconds later in the same
        // file: a long silence alone does not start a new file, only the boundary does.
        ASSERT_TRUE(writer->add_packet(camera_packet("mp4v", last_ms - 599'000)));
        ASSERT_TRUE(writer->add_packet(camera_packet("mp4v", last_ms)));
        ASSERT_TRUE(writer->add_packet(camera_packet("mp4v", last_ms + c.gap_ms)));
        ASSERT_TRUE(writer->stop());
        writer.reset();
        const auto entries = open_gate().entries(0, nullptr);
        ASSERT_TRUE(entries && entries->size() == 2) << c.gap_ms;
        EXPECT_EQ(entries->last().continues, c.continues) << c.gap_ms;
        // Each case expects exactly two entries, so the database is deleted between cases, after
        // the writer has been closed.
        ASSERT_TRUE(QDir(db()).removeRecursively());
    }
}

// At 600 seconds a file is due to end, but video that cannot be decoded without earlier frames
// should not open the next one. The writer waits for a key frame up to second 605 and then cuts
// regardless; a stream with audio alone has nothing to wait for.
TEST_F(LocationWriterTest, VideoRotatesAtTheNextKeyFrameWithinFiveSecondsAudioOnTime)
{
    const std::uint32_t t0 = wall_seconds(2026, 4, 1, 9, 0, 0);
    const struct
    {
        const char *name;
        bool audio;
        bool video;
        std::uint32_t key_at; // seconds after t0; 0 for none but the first
        std::uint32_t new_file_at;
    } cases[] = {
        {"key two seconds late", false, true, 602, 602},
        {"no key in time", false, true, 0, 605},
        {"audio only", true, false, 0, 600},
        {"audio waits with the video", true, true, 603, 603},
    };
    for (const auto &c : cases) {
        auto writer = open_writer();
        ASSERT_TRUE(writer->start(camera_header()));
        // Runs past second 605 to see the wait expire, and stops well short of 1200, where a third
        // file would be due.
        for (std::uint32_t s = 0; s <= 610; ++s) {
            const qint64 ms = qint64(t0 + s) * 1000;
            if (c.video) {
                ASSERT_TRUE(writer->add_packet(camera_packet("mp4v", ms, s == 0 || s == c.key_at)));
            }
            if (c.audio) {
                // Audio follows half a second after the video of the same second. In the last case
                // the audio at 602.5 still belongs to the old file, which therefore ends at 602.
                ASSERT_TRUE(writer->add_packet(camera_packet("729A", ms + 500)));
            }
        }
        ASSERT_TRUE(writer->stop());
        writer.reset();
        const RecordingLocation gate = open_gate();
        const auto entries = gate.entries(0, nullptr);
        ASSERT_TRUE(entries && entries->size() == 2) << c.name;
        EXPECT_EQ(entry_period(entries->first()).end, t0 + c.new_file_at - 1) << c.name;
        EXPECT_EQ(entry_period(entries->last()).start, t0 + c.new_file_at) << c.name;
        EXPECT_TRUE(entries->last().continues) << c.name;
        // The new file opens with a packet that decodes by itself.
        ClipReader reader;
        ASSERT_TRUE(reader.open_recorded(gate.recorded_file(entries->last().id)));
        const auto first = reader.next_packet();
        ASSERT_TRUE(first);
        // Audio packets are built with the key flag set, so a file of audio alone passes as well.
        // The exception is the case with no key in time, where the cut at 605 has to open the file
        // with a dependent frame.
        EXPECT_EQ(first->header.key(), !c.video || c.key_at != 0) << c.name;
        ASSERT_TRUE(QDir(db()).removeRecursively());
    }
}

TEST_F(LocationWriterTest, RecoversLongLocationNamesAndSetsAsideWhatItCannotRead)
{
    const QString location = u"NorthGateLobby"_s; // recorded names of 31 characters
    const std::uint32_t t0 = wall_seconds(2026, 2, 1, 7, 0, 0);
    // Opened and closed at once, only to create the location and its folders for the leftovers.
    open_writer(0, location).reset();
    const QString work_area = work_area_path(open_gate(location).folder());
    const QByteArray cut = camera_header() + camera_packet("mp4v", qint64(t0 + 60) * 1000)
                           + camera_packet("729A", qint64(t0 + 61) * 1000)
                           + camera_packet("mp4v", qint64(t0 + 99) * 1000).left(9);
    // Long enough to get past the header, but what follows is not a packet. That sets it apart
    // from the e12 clip, which is too short even for a header.
    const QByteArray no_packet = camera_header() + QByteArray(40, '\xee');
    testing::write_bytes(work_area + location + u"0001202602010700e10.hgd"_s, cut);
    testing::write_bytes(work_area + location + u"0001202602010700e11.hgd"_s, no_packet);
    testing::write_bytes(work_area + location + u"0001202602010700e11.des"_s, "index");
    testing::write_bytes(work_area + location + u"0001202602010700e12.hgd"_s, "\x00\x00\x00");

    auto writer = open_writer(0, location);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(QDir(work_area).entryList(QDir::Files).isEmpty());
    const RecordingLocation gate = open_gate(location);
    const auto entries = gate.entries(0, nullptr);
    ASSERT_TRUE(entries);
    // Only the clip with whole packets is indexed. The one for e12 disappears from the work area
    // without an entry or a note.
    ASSERT_EQ(entries->size(), 1);
    EXPECT_EQ(entry_period(entries->first()), (Period{t0 + 60, t0 + 61}));
    const QString clip = gate.recorded_file(entries->first().id);
    EXPECT_EQ(read_bytes(clip), cut);
    // Recorded names are longer than a single clip's may be, and still open.
    ClipReader reader;
    EXPECT_FALSE(reader.open(clip));
    ASSERT_TRUE(reader.open_recorded(clip)) << reader.error().toStdString();
    // The nine torn bytes at the end neither count as a packet nor keep the clip from opening.
    EXPECT_EQ(reader.scan().packets, 2);

    const QString damaged = gate.folder() + u"damaged/"_s;
    EXPECT_EQ(read_bytes(damaged + location + u"0001202602010700e11.hgd"_s), no_packet);
    // A companion file goes to the damaged folder along with its clip, its bytes unchanged.
    EXPECT_EQ(read_bytes(damaged + location + u"0001202602010700e11.des"_s), "index");
    ASSERT_EQ(writer->notes().size(), 2);
    EXPECT_EQ(writer->notes()[0], u"indexed "_s + clip);
    EXPECT_TRUE(writer->notes()[1].startsWith(u"moved "_s + work_area + location
                                              + u"0001202602010700e11.hgd to "_s + damaged))
        << writer->notes()[1].toStdString();
}

TEST_F(LocationWriterTest, IndexesAClipMovedIntoTheTreeBeforeItsEntryWasWritten)
{
    const std::uint32_t t0 = wall_seconds(2026, 2, 1, 7, 0, 0);
    {
        auto writer = open_writer();
        record(*writer, t0, t0 + 9);
    }
    // The kill came after the clip and one companion were moved.
    const QString folder = open_gate().folder();
    // Day 01 and hour 07 form the folder name, and 12c in the clip names is 300, the second within
    // the hour, which matches the first packet at t0 + 300.
    const QString hour = folder + u"0001/202602/0107/"_s;
    const QByteArray moved = camera_header() + camera_packet("mp4v", qint64(t0 + 300) * 1000)
                             + camera_packet("mp4v", qint64(t0 + 301) * 1000);
    testing::write_bytes(hour + u"Gate0001202602010712c.hgd"_s, moved);
    testing::write_bytes(hour + u"Gate0001202602010712c.bmk"_s, "");
    // The companions are split on purpose: .bmk is in the tree, .dia is still in the work area and
    // .des is in neither place. Opening must finish the move and create what is absent.
    testing::write_bytes(work_area_path(folder) + u"Gate0001202602010712c.dia"_s, "dia");

    auto writer = open_writer();
    const auto entries = open_gate().entries(0, nullptr);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2);
    // The id is read back from the file name: segment 1, the date, hour 7 and second 0x12c.
    EXPECT_EQ(entries->last().id, (RecordId{15, 1, 2026, 2, 1, 7, 0x12c}));
    EXPECT_EQ(entry_period(entries->last()), (Period{t0 + 300, t0 + 301}));
    EXPECT_FALSE(entries->last().continues);
    EXPECT_EQ(read_bytes(hour + u"Gate0001202602010712c.hgd"_s), moved);
    EXPECT_EQ(read_bytes(hour + u"Gate0001202602010712c.dia"_s), "dia");
    EXPECT_TRUE(QFileInfo::exists(hour + u"Gate0001202602010712c.des"_s));
    EXPECT_TRUE(QDir(work_area_path(folder)).isEmpty());
    // A single note, for the clip; bringing its companions along is not reported separately.
    EXPECT_EQ(writer->notes(), QStringList{u"indexed "_s + hour + u"Gate0001202602010712c.hgd"_s});
}

TEST_F(LocationWriterTest, RepairsADamagedIndexOnOpenAndNumbersNewIndexFilesAboveAllOnDisk)
{
    const std::uint32_t t0 = wall_seconds(2026, 1, 1, 0, 0, 0);
    {
        auto writer = open_writer();
        // Eighteen clips put 17 entries in index file 1 and the last, at t0 + 1700, alone in file
        // 2, so damaging file 2 loses exactly one entry.
        for (std::uint32_t i = 0; i < 18; ++i)
            record(*writer, t0 + 100 * i, t0 + 100 * i + 1);
    }
    const QString folder = open_gate().folder();
    const QString second = segment_index_path(folder, u"Gate"_s, 1, 2);
    const QString list = db() + u"/vndp.dbs"_s;
    testing::write_bytes(second, "not an index");
    QFile::remove(segment_records_path(folder, u"Gate"_s));
    QFile::remove(list);

    // File 2 is damaged and the records and the list are gone: the location
    // is rebuilt from file 1, the recording file 2 named is found in the tree,
    // and nothing is written over file 2.
    auto writer = open_writer();
    ASSERT_TRUE(writer);
    // value(0) gives an empty string when there are no notes, so a missing repair fails the check
    // instead of reading past the list.
    EXPECT_TRUE(
        writer->notes().value(0).startsWith(u"repaired location Gate: missing segment records"_s))
        << writer->notes().join(u'\n').toStdString();
    record(*writer, t0 + 5000, t0 + 5001);
    writer.reset();

    EXPECT_EQ(read_bytes(second), "not an index");
    const RecordingLocation gate = open_gate();
    ASSERT_EQ(gate.last_chain().size(), 2);
    EXPECT_EQ(gate.last_chain()[0].number, 1u);
    // The new index file gets number 3 although the chain holds only file 1, because a damaged
    // file 2 still occupies its number on disk.
    EXPECT_EQ(gate.last_chain()[1].number, 3u);
    const auto entries = gate.entries(0, nullptr);
    ASSERT_TRUE(entries);
    // 17 entries from file 1, one rebuilt from the clip in the tree, and one recorded after the
    // repair. The rebuilt one sits at position 17, so time order is kept.
    ASSERT_EQ(entries->size(), 19);
    EXPECT_EQ(entry_period((*entries)[17]), (Period{t0 + 1700, t0 + 1701}));
    EXPECT_EQ(entry_period((*entries)[18]), (Period{t0 + 5000, t0 + 5001}));

    // A damaged index file in the chain itself: opening repairs and records on.
    testing::write_bytes(segment_index_path(folder, u"Gate"_s, 1, 3), "\xff\xff\x03");
    writer = open_writer();
    ASSERT_TRUE(writer);
    EXPECT_TRUE(
        writer->notes().value(0).startsWith(u"repaired location Gate: damaged segment index"_s))
        << writer->notes().join(u'\n').toStdString();
    record(*writer, t0 + 6000, t0 + 6001);
    writer.reset();
    const auto repaired = open_gate().entries(0, nullptr);
    ASSERT_TRUE(repaired);
    // The 19 recordings from before and the new one: damage to index file 3 costs no recording,
    // since the clips it named are still in the tree.
    EXPECT_EQ(repaired->size(), 20);
    EXPECT_EQ(gate.last_chain().size(), 2);
}

} // namespace
} // namespace vestra
