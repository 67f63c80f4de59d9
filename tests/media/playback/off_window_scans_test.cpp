// Scans that run off the window's thread: the window's event loop turns while
// they run, and what is shown at the end is what a scan on the spot shows.
#include "media/playback/clip_scan_job.h"
#include "media/playback/event_loop_wait.h"
#include "media/playback/map_event_scan.h"
#include "media/playback/playback_ctrl.h"
#include "media/present/silent_audio_output.h"
#include "media/recdb/database_layout.h"
#include "tests/media/clip/clip_bytes.h"
#include "tests/media/playback/test_clips.h"
#include "tests/media/playback/yard_database.h"
#include "tests/support/files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

constexpr quint32 ramp_start_s = 1700000000;

// Turns the event loop until done() or five seconds have passed.
template <typename Done> bool turn_until(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

TEST(RunWhileEventsTurn, TheCallersTimersFireWhileTheWorkRuns)
{
    // Work that cannot end before the caller's event loop has turned: a
    // caller that merely waited would see it give up after five seconds.
    std::atomic<bool> timer_fired{false};
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&timer_fired] { timer_fired = true; });
    timer.start(20);
    bool seen_by_work = false;
    const auto caller = std::this_thread::get_id();
    bool ran_elsewhere = false;
    run_while_events_turn([&] {
        ran_elsewhere = std::this_thread::get_id() != caller;
        for (int n = 0; n < 500 && !timer_fired; ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen_by_work = timer_fired;
    });
    EXPECT_TRUE(ran_elsewhere);
    EXPECT_TRUE(seen_by_work);

    // Work that ends at once still returns (its end may come before the loop starts).
    int runs = 0;
    run_while_events_turn([&runs] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(MapEventScan, ListsItsFilesOnItsOwnThread)
{
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> listed_elsewhere{false};
    MapEventScan scan(
        [&] {
            listed_elsewhere = std::this_thread::get_id() != caller;
            return QStringList{u"/nonexistent/a.hgd"_s, u"/nonexistent/b.hgd"_s};
        },
        0, 100, 0, {});
    EXPECT_EQ(scan.left(), 2);
    ASSERT_TRUE(scan.take(true));
    ASSERT_TRUE(scan.take(true));
    EXPECT_FALSE(scan.take(true)); // every file taken: no wait
    EXPECT_EQ(scan.left(), 0);
    EXPECT_TRUE(listed_elsewhere);

    MapEventScan empty([] { return QStringList(); }, 0, 100, 0, {});
    EXPECT_FALSE(empty.take(true));
    EXPECT_EQ(empty.left(), 0);
}

// A location's index read while the window turns. The index file to be read
// is replaced by a pipe that only the window's timer fills: a read on the
// window's thread would wait on it for good, so after five seconds a
// watchdog fills it instead and the test fails.
class IndexOnAPipe : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifndef Q_OS_UNIX
        GTEST_SKIP() << "named pipes are a POSIX test device";
#endif
        const auto stream = testing::record_simulator_stream({{testing::simulator_start(), 5}}, 5);
        ASSERT_EQ(stream.error, QString());
        ASSERT_EQ(testing::write_location(dir.path(), u"Gate"_s, stream.header, stream.packets),
                  QString());
        const auto database = RecordingDatabase::open(dir.path(), false, nullptr);
        ASSERT_TRUE(database);
        location = database->open_location(u"Gate"_s, nullptr);
        ASSERT_TRUE(location);
    }
    void TearDown() override
    {
        if (watchdog.joinable())
            watchdog.join();
    }

    // Makes the index file of the segment at this position a pipe that the
    // window's timer or, too late, the watchdog fills with its bytes.
    void pipe_index_of(int segment)
    {
        const SegmentRecord &record = location->segments()[segment];
        path = segment_index_path(location->folder(), u"Gate"_s, record.number, record.dss_first);
        const QByteArray bytes = testing::read_bytes(path);
        ASSERT_FALSE(bytes.isEmpty());
        ASSERT_TRUE(QFile::remove(path));
#ifdef Q_OS_UNIX
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        const auto fill = [path = path, bytes] {
            QFile pipe(path);
            if (pipe.open(QIODevice::WriteOnly))
                pipe.write(bytes);
        };
        QTimer::singleShot(20, [this, fill] {
            if (!claimed.exchange(true)) {
                filled_by_window = true;
                fill();
            }
        });
        watchdog = std::thread([this, fill] {
            for (int n = 0; n < 500 && !claimed; ++n)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!claimed.exchange(true))
                fill();
        });
    }

    QTemporaryDir dir;
    // The location as written, read before any index file becomes a pipe.
    std::optional<RecordingLocation> location;
    PlaybackCtrl ctrl{std::make_unique<SilentAudioOutput>()};
    QString path;
    std::atomic<bool> claimed{false};
    bool filled_by_window = false;
    std::thread watchdog;
};

TEST_F(IndexOnAPipe, OpeningTheLocationReadsItsLastSegment)
{
    pipe_index_of(0);

    ASSERT_EQ(ctrl.SetDatabasePath(dir.path()), browse_result::ok);
    EXPECT_EQ(ctrl.SetLocation(u"Gate"_s), browse_result::ok);
    EXPECT_TRUE(filled_by_window);
    ASSERT_EQ(ctrl.CurrentSegment(0), browse_result::ok);
    QList<IntervalRow> rows;
    EXPECT_EQ(ctrl.GetTimeIntervalList(rows), browse_result::ok);
    EXPECT_EQ(rows.size(), 1);
}

TEST_F(IndexOnAPipe, ChoosingAnEarlierSegmentReadsItOnce)
{
    // A later, empty segment makes the recorded one an earlier segment,
    // which opening the location does not read.
    QList<SegmentRecord> records = location->segments();
    records.append(SegmentRecord{.number = std::uint16_t(records.last().number + 1)});
    testing::write_bytes(segment_records_path(location->folder(), u"Gate"_s),
                         encode_segment_records(records));
    pipe_index_of(0);

    ASSERT_EQ(ctrl.SetDatabasePath(dir.path()), browse_result::ok);
    ASSERT_EQ(ctrl.SetLocation(u"Gate"_s), browse_result::ok);
    EXPECT_FALSE(claimed);
    ASSERT_EQ(ctrl.CurrentSegment(0), browse_result::ok);
    EXPECT_TRUE(filled_by_window);
    // The interval list and playback walk what was read, not the files.
    ASSERT_TRUE(QFile::remove(path));
    QList<IntervalRow> rows;
    EXPECT_EQ(ctrl.GetTimeIntervalList(rows), browse_result::ok);
    EXPECT_EQ(rows.size(), 1);
    EXPECT_EQ(ctrl.Playback(), playback_result::ok);
}

class LargeClip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(testing::ffmpeg_grey_ramp_clip(small, 12, 1, ramp_start_s), QString());
        // The same pictures followed by packets of filler past the size a
        // first seek scans on the spot.
        QByteArray bytes = testing::read_bytes(small);
        const QByteArray filler(1 << 20, '\x55');
        for (; bytes.size() <= ClipSource::inline_scan_size; ++fillers)
            bytes +=
                testing::packet("jpeg", 0x00, 0x20, ramp_start_s + 12 + fillers, 0, {}, filler);
        testing::write_bytes(large, bytes);
    }

    QTemporaryDir dir;
    quint32 fillers = 0;
    const QString small = dir.filePath(u"small.hgd"_s);
    const QString large = dir.filePath(u"large.hgd"_s);
};

TEST_F(LargeClip, ItsScanOnAThreadOfItsOwnFindsWhatTheReaderFinds)
{
    ClipReader reader;
    ASSERT_TRUE(reader.open(large, 0));
    const ClipScan here = reader.scan();
    ASSERT_EQ(here.packets, 12 + fillers);

    std::atomic<int> done{0};
    ClipScanJob job(large, 0, [&done] { ++done; });
    ASSERT_TRUE(turn_until([&] { return done == 1; }));
    ASSERT_NE(job.result(), nullptr);
    EXPECT_EQ(job.result()->seek_points, here.seek_points);
    EXPECT_EQ(job.result()->packets, here.packets);
    EXPECT_EQ(job.result()->end_ms, here.end_ms);
}

TEST_F(LargeClip, FirstSeekShowsTheSamePictureAsInTheSmallClip)
{
    const qint64 target = qint64(ramp_start_s + 7) * 1000 + 500;
    PlaybackCtrl on_the_spot(std::make_unique<SilentAudioOutput>());
    on_the_spot.set_zone_offset_s(0);
    ASSERT_EQ(on_the_spot.PlayFileName(small), playback_result::ok);
    ASSERT_EQ(on_the_spot.seek_to_ms(target), playback_result::ok);
    ASSERT_EQ(on_the_spot.picture_time_ms(), target - 500);

    PlaybackCtrl ctrl(std::make_unique<SilentAudioOutput>());
    ctrl.set_zone_offset_s(0);
    ASSERT_EQ(ctrl.PlayFileName(large), playback_result::ok);
    ASSERT_EQ(ctrl.seek_to_ms(target), playback_result::ok);
    // Shown at once when the scan was quicker than the call, else from the event loop.
    ASSERT_TRUE(turn_until([&] { return ctrl.picture_time_ms() == target - 500; }));
    EXPECT_EQ(ctrl.picture(), on_the_spot.picture());
    EXPECT_EQ(ctrl.CurrentTimeSec(), target / 1000);

    // Later seeks use the seek points found and show their picture at once.
    ASSERT_EQ(ctrl.seek_to_ms(target - 4000), playback_result::ok);
    EXPECT_EQ(ctrl.picture_time_ms(), target - 4500);
}

} // namespace
} // namespace vestra
