/*
 * Records a location from the simulator with LocationWriter, then browses and plays it through
 * PlaybackCtrl. Browsing goes in steps, database, location, segment, and calls made too early are
 * refused. Playback moves when the fake clock is advanced and tick() is called, so the tests can
 * predict each shown picture to the millisecond. The fixture's recordings are written once and
 * shared by its tests, which only read them, while the control and clock are new for each test.
 */
#include "common/clock.h"
#include "media/clip/clip_format.h"
#include "media/playback/playback_ctrl.h"
#include "media/present/silent_audio_output.h"
#include "media/recdb/location_writer.h"
#include "tests/media/playback/test_clips.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// The recorder turns UTC stamps into local time by the zone's standard offset.
QDateTime utc(int hour, int minute, int second)
{
    return QDateTime(QDate(2024, 3, 7), QTime(hour, minute, second), Qt::UTC);
}
// Shifts the UTC second by the standard offset and splits the result into parts. With an offset of
// 3600 s, 9:59:50 UTC gives the parts of 10:59:50.
TimeParts local_parts(int hour, int minute, int second)
{
    return time_parts(
        std::uint32_t(utc(hour, minute, second).toSecsSinceEpoch() + local_standard_offset_s()));
}
qint64 local_ms(int hour, int minute, int second)
{
    // The same shift as in local_parts, in milliseconds, to compare with the control's positions.
    return (utc(hour, minute, second).toSecsSinceEpoch() + local_standard_offset_s()) * 1000;
}

// A location "Gate" recorded by the database writer from the simulator: 20 s
// across an hour boundary (two files without a gap), then, in a recording of
// its own, 10 s five minutes later.
class DatabasePlayback : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        // At 5 pictures a second, 100 pictures last 20 s and 50 last 10 s.
        const auto stream =
            testing::record_simulator_stream({{utc(9, 59, 50), 100}, {utc(10, 5, 0), 50}}, 5);
        ASSERT_EQ(stream.error, QString());
        QString error;
        auto writer = LocationWriter::open(folder->path(), u"Gate"_s, 0, &error);
        ASSERT_TRUE(writer) << qPrintable(error);
        // The packets lie in one list: 0 to 99 are the first recording, 100 to 149 the second. A
        // start and stop around each part makes them separate recordings, though the writer stays
        // open.
        for (const auto &[first, count] : {std::pair{0, 100}, std::pair{100, 50}}) {
            ASSERT_TRUE(writer->start(stream.header, &error)) << qPrintable(error);
            for (const QByteArray &packet : stream.packets.mid(first, count))
                ASSERT_TRUE(writer->add_packet(packet, &error)) << qPrintable(error);
            ASSERT_TRUE(writer->stop(&error)) << qPrintable(error);
        }
    }
    static void TearDownTestSuite() { delete folder; }
    // The control must use the same offset as local_parts and local_ms, or the expected times
    // would be off by the difference.
    void SetUp() override { ctrl.set_zone_offset_s(local_standard_offset_s()); }

    // The steps in the order the control needs; selecting the segment also sets the limited period
    // to all of it. Call it through ASSERT-style checks or directly, as a failed step ends only
    // this function.
    void open_gate()
    {
        ASSERT_EQ(ctrl.SetDatabasePath(folder->path()), browse_result::ok);
        ASSERT_EQ(ctrl.SetLocation(u"Gate"_s), browse_result::ok);
        ASSERT_EQ(ctrl.CurrentSegment(0), browse_result::ok);
    }

    static QTemporaryDir *folder;
    // The date is far from the recordings' on purpose of no result: playback goes by the time that
    // passes. The clock is declared before the control and so outlives it.
    FakeClock clock{QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC)};
    ScopedClock use_clock{clock};
    PlaybackCtrl ctrl{std::make_unique<SilentAudioOutput>()};
};
QTemporaryDir *DatabasePlayback::folder = nullptr;

TEST_F(DatabasePlayback, ListsLocationsSegmentsIntervalsAndPeriods)
{
    QStringList locations;
    EXPECT_EQ(ctrl.GetLocationList(locations), browse_result::no_database);
    EXPECT_EQ(ctrl.SetDatabasePath(folder->filePath(u"none"_s)), browse_result::database_failed);
    ASSERT_EQ(ctrl.SetDatabasePath(folder->path()), browse_result::ok);
    ASSERT_EQ(ctrl.GetLocationList(locations), browse_result::ok);
    EXPECT_EQ(locations, QStringList{u"Gate"_s});
    EXPECT_EQ(ctrl.SetLocation(u"Lobby"_s), browse_result::location_failed);
    QList<IntervalRow> rows;
    // The failed SetLocation left no location chosen.
    EXPECT_EQ(ctrl.GetTimeIntervalList(rows), browse_result::nothing_chosen);

    ASSERT_EQ(ctrl.SetLocation(u"Gate"_s), browse_result::ok);
    QList<PeriodParts> segments;
    ASSERT_EQ(ctrl.GetSegmentList(segments), browse_result::ok);
    // The last picture is number 49 of the second recording, 49 * 200 ms = 9.8 s after 10:05:00;
    // periods are in whole seconds, hence 10:05:09.
    const PeriodParts whole{local_parts(9, 59, 50), local_parts(10, 5, 9)};
    EXPECT_EQ(segments, QList<PeriodParts>{whole});
    // A location alone is not enough for the interval list; a segment has to be selected too.
    EXPECT_EQ(ctrl.GetTimeIntervalList(rows), browse_result::nothing_chosen);
    ASSERT_EQ(ctrl.CurrentSegment(0), browse_result::ok);
    PeriodParts period;
    ASSERT_EQ(ctrl.GetCurrentSegmentPeriod(period), browse_result::ok);
    EXPECT_EQ(period, whole);
    ASSERT_EQ(ctrl.GetLimitedPeriod(period), browse_result::ok);
    EXPECT_EQ(period, whole);

    ASSERT_EQ(ctrl.GetTimeIntervalList(rows), browse_result::ok);
    ASSERT_EQ(rows.size(), 2);
    // One row although the hour changes within it: the list joins recordings that follow on
    // without a gap, whatever files they lie in.
    EXPECT_EQ(rows[0].period, (PeriodParts{local_parts(9, 59, 50), local_parts(10, 0, 9)}));
    EXPECT_EQ(rows[1].period, (PeriodParts{local_parts(10, 5, 0), local_parts(10, 5, 9)}));
    EXPECT_EQ(rows[0].kind, kVideoOnly);
    EXPECT_NE(rows[0].video_flags, 0u);

    // A limited period narrows the list; a quiet one lists nothing.
    const PeriodParts later{local_parts(10, 5, 2), local_parts(10, 5, 4)};
    ASSERT_EQ(ctrl.SetLimitedPeriod(later), browse_result::ok);
    ASSERT_EQ(ctrl.GetLimitedPeriod(period), browse_result::ok);
    EXPECT_EQ(period, later);
    ASSERT_EQ(ctrl.GetTimeIntervalList(rows), browse_result::ok);
    EXPECT_EQ(rows.size(), 1);
    // A period inside the segment is accepted even if nothing was recorded in it; it is the list
    // and Playback that report this. An end before the start, as in the last case, is refused at
    // once.
    EXPECT_EQ(ctrl.SetLimitedPeriod({local_parts(10, 2, 0), local_parts(10, 3, 0)}),
              browse_result::ok);
    EXPECT_EQ(ctrl.GetTimeIntervalList(rows), browse_result::nothing_recorded);
    EXPECT_EQ(ctrl.Playback(), browse_result::nothing_recorded);
    EXPECT_EQ(ctrl.SetLimitedPeriod({local_parts(10, 3, 0), local_parts(10, 2, 59)}),
              browse_result::bad_period);

    EXPECT_EQ(ctrl.CloseLocation(), browse_result::ok);
    EXPECT_EQ(ctrl.GetSegmentList(segments), browse_result::nothing_chosen);
    EXPECT_EQ(ctrl.CloseDatabase(), browse_result::ok);
    EXPECT_EQ(ctrl.GetLocationList(locations), browse_result::no_database);
}

TEST_F(DatabasePlayback, PlaysAPeriodAcrossRecordedFilesWithoutAGap)
{
    // The recording around the hour lies in two files.
    int files = 0;
    for (QDirIterator it(folder->path(), {u"*.hgd"_s}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext(); it.next())
        ++files;
    // At least two files for the recording across the hour and one for the later recording.
    ASSERT_GE(files, 3);

    open_gate();
    ASSERT_EQ(ctrl.SetLimitedPeriod({local_parts(9, 59, 55), local_parts(10, 0, 5)}),
              browse_result::ok);
    std::vector<qint64> shown;
    // The signal can also come while there is no picture, so those calls are not counted.
    QObject::connect(&ctrl, &PlaybackCtrl::picture_changed, [&] {
        if (!ctrl.picture().isNull())
            shown.push_back(ctrl.picture_time_ms());
    });
    ASSERT_EQ(ctrl.Playback(), playback_result::ok);
    // Steps of 50 ms are shorter than the 200 ms between pictures, so none is jumped over. 400
    // steps allow 20 s for a period of 11 s.
    for (int i = 0; i < 400 && ctrl.playing(); ++i) {
        clock.advance_ms(50);
        ctrl.tick();
    }
    EXPECT_FALSE(ctrl.playing());
    // 9:59:55.0 to 10:00:05.8, a picture every 200 ms.
    ASSERT_EQ(shown.size(), 55u);
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], local_ms(9, 59, 55) + qint64(i) * 200) << i;
    // The last picture is at 10:00:05.8, and the time in seconds drops the fraction.
    EXPECT_EQ(ctrl.CurrentTimeSec(), local_ms(10, 0, 5) / 1000);
}

TEST_F(DatabasePlayback, ANewPeriodWhilePlayingPlaysOnInIt)
{
    open_gate();
    ASSERT_EQ(ctrl.Playback(), playback_result::ok);
    clock.advance_ms(1000);
    ctrl.tick();
    // Playback began at the segment's start, 9:59:50, and one second has passed.
    EXPECT_EQ(ctrl.position_ms(), local_ms(9, 59, 51));

    ASSERT_EQ(ctrl.SetLimitedPeriod({local_parts(10, 5, 0), local_parts(10, 5, 9)}),
              browse_result::ok);
    EXPECT_TRUE(ctrl.playing());
    clock.advance_ms(400);
    ctrl.tick();
    // The new period plays from its own start without another call to Playback: 400 ms later the
    // picture at 10:05:00.4 is due.
    EXPECT_EQ(ctrl.picture_time_ms(), local_ms(10, 5, 0) + 400);
}

TEST_F(DatabasePlayback, AGapBetweenRecordingsIsCrossedAtOnce)
{
    open_gate();
    std::vector<qint64> shown;
    QObject::connect(&ctrl, &PlaybackCtrl::picture_changed, [&] {
        if (!ctrl.picture().isNull())
            shown.push_back(ctrl.picture_time_ms());
    });
    ASSERT_EQ(ctrl.Playback(), playback_result::ok);
    // The first recording's last picture is due 19.8 s in; the next recording
    // begins 5 minutes later.
    qint64 elapsed = 0;
    // Stops at the first picture of the second recording; the 60 s limit is far below the 5 minute
    // gap, so waiting the gap out would fail.
    while (elapsed < 60'000 && ctrl.picture_time_ms() < local_ms(10, 5, 0)) {
        clock.advance_ms(50);
        elapsed += 50;
        ctrl.tick();
    }
    EXPECT_TRUE(ctrl.playing());
    // Its last picture stays as long as a picture stays, then the next
    // recording shows at once, the play position with it.
    EXPECT_EQ(elapsed, 20'000);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], local_ms(10, 0, 9) + 800);
    EXPECT_EQ(shown.back(), local_ms(10, 5, 0));
    EXPECT_EQ(ctrl.position_ms(), local_ms(10, 5, 0));
    EXPECT_EQ(ctrl.CurrentTimeSec(), local_ms(10, 5, 0) / 1000);

    // And plays on from there at the speed chosen.
    clock.advance_ms(1000);
    ctrl.tick();
    // Both move on by exactly the second that passed, so the jump left no remainder in the timing.
    EXPECT_EQ(ctrl.picture_time_ms(), local_ms(10, 5, 1));
    EXPECT_EQ(ctrl.position_ms(), local_ms(10, 5, 1));
}

// A location's name goes into its file names, which then break the length
// rule for a single clip's name; the period still plays.
TEST(DatabasePlaybackLongName, PlaysALocationWhoseNameMakesLongFileNames)
{
    FakeClock clock(QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC));
    ScopedClock use_clock(clock);
    QTemporaryDir folder;
    // Ten pictures at 5 a second, 2 s in a single recording.
    const auto stream = testing::record_simulator_stream({{utc(10, 0, 0), 10}}, 5);
    ASSERT_EQ(stream.error, QString());
    const QString location = u"North loading bay gate"_s;
    QString error;
    auto writer = LocationWriter::open(folder.path(), location, 0, &error);
    ASSERT_TRUE(writer) << qPrintable(error);
    ASSERT_TRUE(writer->start(stream.header, &error)) << qPrintable(error);
    for (const QByteArray &packet : stream.packets)
        ASSERT_TRUE(writer->add_packet(packet, &error)) << qPrintable(error);
    ASSERT_TRUE(writer->stop(&error)) << qPrintable(error);

    PlaybackCtrl ctrl{std::make_unique<SilentAudioOutput>()};
    ctrl.set_zone_offset_s(local_standard_offset_s());
    ASSERT_EQ(ctrl.SetDatabasePath(folder.path()), browse_result::ok);
    ASSERT_EQ(ctrl.SetLocation(location), browse_result::ok);
    ASSERT_EQ(ctrl.CurrentSegment(0), browse_result::ok);
    int shown = 0;
    QObject::connect(&ctrl, &PlaybackCtrl::picture_changed,
                     [&] { shown += !ctrl.picture().isNull(); });
    ASSERT_EQ(ctrl.Playback(), playback_result::ok);
    // 100 steps of 50 ms give 5 s, more than the 2 s recorded, so playback has to end by itself.
    for (int i = 0; i < 100 && ctrl.playing(); ++i) {
        clock.advance_ms(50);
        ctrl.tick();
    }
    EXPECT_FALSE(ctrl.playing());
    EXPECT_EQ(shown, 10);
}

} // namespace
} // namespace vestra
